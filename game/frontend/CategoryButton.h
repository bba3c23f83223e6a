#pragma once
// One button of a category menu, the crafting screen's and the shop's alike. Pressing the button
// on its object selects it; it stands for the item categories whose entries the menu then shows.
#include "engine/core/Component.h"
#include "game/core/Message.h"

#include <string>
#include <string_view>
#include <vector>

namespace ew::game {

class CategoryButton : public Component {
public:
    Message<CategoryButton&> Selected;

    std::string m_DisplayName = "None";
    // Names of the item categories this button shows.
    std::vector<std::string> m_CorrespondingCategories;

    // Exact, case-sensitive.
    bool HasCategory(std::string_view name) const;
    // What pressing the button does.
    void Select();

protected:
    void Awake() override;

private:
    int m_ClickListener = 0;
};

} // namespace ew::game
