#pragma once
// The items a player starts the scene with: added to the "Inventory" and the "Hotbar" collections
// when the component starts. Names the database does not hold add nothing.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace ew::game {

class StartupItems : public Component {
public:
    struct ItemToAdd {
        std::string m_Name;
        int m_Count = 1;
    };

    std::vector<ItemToAdd> m_InventoryItems;
    std::vector<ItemToAdd> m_HotbarItems;

protected:
    void Start() override;
};

} // namespace ew::game
