#include "game/items/LootItem.h"

#include "engine/core/App.h"
#include "game/core/MonoSingleton.h"
#include "game/items/InventoryController.h"

#include <cmath>

namespace ew::game {

bool LootItem::AddToInventory(App& app, int& added, float amountFactor) const {
    added = 0;
    const int n = app.GetRandom().Range(m_MinAmount, m_MaxAmount);
    const float scaled = std::ceil(static_cast<float>(n) * amountFactor);
    // A factor that is no number (or absurd) gives nothing rather than a wrapped count.
    if (!(scaled >= 1.f) || scaled > 1e6f) return false;
    InventoryController* inventory = MonoSingleton<InventoryController>::Instance(app);
    if (!inventory) return false;
    inventory->AddItemToCollection(m_ItemName, static_cast<int>(scaled), "Inventory", added);
    return added > 0;
}

} // namespace ew::game
