#include "game/items/CollectionUtils.h"

#include "game/items/SavableItem.h"

namespace ew::game::CollectionUtils {

void AddItem(const std::shared_ptr<const ItemData>& itemData, int amount, ItemHolderSpan holders,
             const ItemProperty::PropertyValueList* customPropertyValues) {
    int added = 0;
    AddItem(itemData, amount, holders, added, customPropertyValues);
}

void AddItem(const std::shared_ptr<const ItemData>& itemData, int amount, ItemHolderSpan holders, int& added,
             const ItemProperty::PropertyValueList* customPropertyValues) {
    added = 0;
    for (const auto& holder : holders) {
        if (added >= amount) break;
        if (!holder) continue;
        int placed = 0;
        holder->TryAddItem(itemData, amount - added, placed, customPropertyValues);
        added += placed;
    }
}

void AddItem(const std::shared_ptr<const ItemData>& itemData, int amount, ItemHolder& holder, int& added,
             const ItemProperty::PropertyValueList* customPropertyValues) {
    holder.TryAddItem(itemData, amount, added, customPropertyValues);
}

void RemoveItems(std::string_view itemName, int amount, ItemHolderSpan holders, int& removed) {
    removed = 0;
    for (const auto& holder : holders) {
        if (removed >= amount) break;
        if (!holder || !holder->HasItem() || holder->CurrentItem()->Name() != itemName) continue;
        int taken = 0;
        holder->RemoveFromStack(amount - removed, taken);
        removed += taken;
    }
}

} // namespace ew::game::CollectionUtils
