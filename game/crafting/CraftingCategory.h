#pragma once
// One button of the crafting screen's category menu. Pressing it selects it; it shows the recipes
// of the item categories it stands for.
#include "engine/core/Component.h"
#include "game/core/Message.h"

#include <string>
#include <string_view>
#include <vector>

namespace ew::game {

class CraftingCategory : public Component {
public:
    Message<CraftingCategory&> Selected;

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
