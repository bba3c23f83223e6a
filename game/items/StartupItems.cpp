#include "game/items/StartupItems.h"

#include "game/core/MonoSingleton.h"
#include "game/items/InventoryController.h"

namespace ew::game {

void StartupItems::Start() {
    InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp());
    if (!inventory) return;
    int added = 0;
    for (const ItemToAdd& item : m_InventoryItems) inventory->AddItemToCollection(item.m_Name, item.m_Count, "Inventory", added);
    for (const ItemToAdd& item : m_HotbarItems) inventory->AddItemToCollection(item.m_Name, item.m_Count, "Hotbar", added);
}

} // namespace ew::game
