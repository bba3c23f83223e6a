#pragma once
// The items a player starts with: added to the "Inventory" and the "Hotbar" collections when the
// component starts, and again for every player spawned after the first (a respawn comes back with
// empty hands). Names the database does not hold add nothing.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>
#include <vector>

namespace ew::game {

class PlayerEventHandler;

class StartupItems : public Component {
public:
    struct ItemToAdd {
        std::string m_Name;
        int m_Count = 1;
    };

    std::vector<ItemToAdd> m_InventoryItems;
    std::vector<ItemToAdd> m_HotbarItems;

    // Called by the game controller after every spawn with the local player.
    void SetPlayer(PlayerEventHandler& player);

protected:
    void Start() override;

private:
    void AddItems();

    Ref<PlayerEventHandler> m_Player;
    // The first player's items come from Start, whichever of the two runs first.
    bool m_HadPlayer = false;
};

} // namespace ew::game
