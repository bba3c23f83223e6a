/*
 * Hands the authored starting items to the inventory controller, once from Start and again when
 * SetPlayer brings a later player.
 */
#include "game/items/StartupItems.h"

#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/InventoryController.h"

namespace ew::game {

void StartupItems::Start() { AddItems(); }

void StartupItems::SetPlayer(PlayerEventHandler& player) {
    // Being told of the same player twice must not add the items a second time.
    if (m_Player.Get() == &player) return;
    m_Player = Ref<PlayerEventHandler>(player);
    if (m_HadPlayer) AddItems();
    m_HadPlayer = true;
}

void StartupItems::AddItems() {
    InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp());
    if (!inventory) return;
    // The call needs somewhere to report its count; the total is not used here.
    int added = 0;
    for (const ItemToAdd& item : m_InventoryItems) inventory->AddItemToCollection(item.m_Name, item.m_Count, "Inventory", added);
    for (const ItemToAdd& item : m_HotbarItems) inventory->AddItemToCollection(item.m_Name, item.m_Count, "Hotbar", added);
}

} // namespace ew::game
