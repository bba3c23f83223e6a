/*
 * Listens to the inventory's equipment changes and writes the summed defense to the player's hub.
 * SetPlayer starts the listening and sets the first value; each change after that sums all holders
 * afresh, so no running total can drift.
 */
#include "game/player/PlayerStats.h"

#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/InventoryController.h"
#include "game/items/SavableItem.h"

namespace ew::game {

void PlayerStats::SetPlayer() {
    // Drops the earlier subscription first, so a repeated call does not leave two listeners
    // behind.
    StopListening();
    InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp());
    m_Inventory = Ref<InventoryController>(inventory);
    if (!inventory) return;
    inventory->EquipmentChanged.AddListener(Callback<ItemHolder&>(*this, &PlayerStats::On_EquipmentChanged));
    SetDefense(WornDefense());
}

void PlayerStats::StopListening() {
    if (InventoryController* inventory = m_Inventory.Get())
        inventory->EquipmentChanged.RemoveListener(Callback<ItemHolder&>(*this, &PlayerStats::On_EquipmentChanged));
    m_Inventory.Reset();
}

void PlayerStats::OnDestroy() { StopListening(); }

void PlayerStats::SetDefense(std::int32_t defense) {
    if (PlayerEventHandler* player = Player()) player->Defense.Set(defense);
}

std::int32_t PlayerStats::WornDefense() const {
    const InventoryController* inventory = m_Inventory.Get();
    if (!inventory) return 0;
    std::int32_t sum = 0;
    for (const auto& holder : inventory->GetEquipmentHolders()) {
        // Empty holders add nothing, and neither do items without a "Defense" property: pieces of
        // 5 and 20 beside a plain one give 25.
        if (!holder || !holder->HasItem()) continue;
        std::shared_ptr<ItemProperty::Value> defense;
        if (holder->CurrentItem()->FindPropertyValue("Defense", defense)) sum += defense->Int().m_Current;
    }
    return sum;
}

void PlayerStats::On_EquipmentChanged(ItemHolder&) { SetDefense(WornDefense()); }

} // namespace ew::game
