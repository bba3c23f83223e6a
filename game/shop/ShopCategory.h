#pragma once
// One category button of the shop: pressing it selects it, and it names the item database
// categories whose offers it shows.
#include "engine/ui/Selectable.h"
#include "game/core/Message.h"

#include <string>
#include <string_view>
#include <vector>

namespace ew::game {

class ShopCategory : public Button {
public:
    // Sent with the button when it is pressed.
    Message<ShopCategory*> Selected;

    std::string m_DisplayName = "None";
    std::vector<std::string> m_CorrespondingCategories;

    // Exact, case-sensitive.
    bool HasCategory(std::string_view name) const;

protected:
    void Awake() override;
};

} // namespace ew::game
