#pragma once
// One kind of loot that working a rock or a tree gives straight into the player's inventory: a
// random amount between a minimum (included) and a maximum (excluded), scaled by the tool.
#include <string>

namespace ew {
class App;
}

namespace ew::game {

class LootItem {
public:
    std::string m_ItemName;
    float m_SpawnChance = 1.f; // weight among the object's loot entries
    int m_MinAmount = 1;
    int m_MaxAmount = 2;

    // Adds n x amountFactor (rounded up) items named m_ItemName to the "Inventory" collection, n drawn
    // from [m_MinAmount, m_MaxAmount); `added` is what fitted. False when nothing was added.
    bool AddToInventory(App& app, int& added, float amountFactor) const;
};

} // namespace ew::game
