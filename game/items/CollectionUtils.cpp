/*
 * Spreads an amount over a row of holders from front to back: each is asked for the rest and
 * reports what it took, until the amount is met or the row ends. The versions for several slots
 * collect the slots' holders first and run the same loops, and RoomFor makes a similar count
 * without placing anything. The functions that add or remove return nothing, so a shortfall shows
 * only in the out count.
 */
#include "game/items/CollectionUtils.h"

#include "game/items/SavableItem.h"
#include "game/items/Slot.h"

#include <algorithm>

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
        // An amount of zero or less stops here at once, with a total of 0.
        if (added >= amount) break;
        if (!holder) continue;
        int placed = 0;
        // With 10 to place, holders that take 4 and then 5 leave 1 to offer to the third. The call
        // reports its own share in `placed`, which is then added to the running total.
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
        // The empty test must come before the name test, which reads the item.
        if (!holder || !holder->HasItem() || holder->CurrentItem()->Name() != itemName) continue;
        int taken = 0;
        holder->RemoveFromStack(amount - removed, taken);
        removed += taken;
    }
}

namespace {
// Keeps slot order, so the order of filling and emptying is the order of the slots.
ItemHolderList HoldersOf(std::span<const Ref<Slot>> slots) {
    ItemHolderList holders;
    holders.reserve(slots.size());
    for (const auto& slot : slots)
        if (slot && slot->ItemHolderPtr()) holders.push_back(slot->ItemHolderPtr());
    return holders;
}
} // namespace

void AddItem(const std::shared_ptr<const ItemData>& itemData, int amount, std::span<const Ref<Slot>> slots, int& added,
             const ItemProperty::PropertyValueList* customPropertyValues) {
    // The list is a temporary that lives until the end of this statement, so the span over it
    // holds for the whole call. Storing the span in a variable first would leave it dangling.
    AddItem(itemData, amount, ItemHolderSpan(HoldersOf(slots)), added, customPropertyValues);
}

void AddItem(const std::shared_ptr<const ItemData>& itemData, int amount, Slot& slot, int& added,
             const ItemProperty::PropertyValueList* customPropertyValues) {
    // Set here so that a slot without a holder reports 0 and not the caller's old number.
    added = 0;
    if (ItemHolder* holder = slot.GetItemHolder()) AddItem(itemData, amount, *holder, added, customPropertyValues);
}

int RoomFor(const ItemData& itemData, std::span<const Ref<Slot>> slots, int enough) {
    int room = 0;
    for (const auto& slot : slots) {
        if (room >= enough) break;
        // Each share is capped at what is still wanted, so the sum cannot pass `enough`: with 5
        // wanted and 3 found, a holder with room for 20 adds 2.
        if (const ItemHolder* holder = slot ? slot->GetItemHolder() : nullptr)
            room += std::min(holder->RoomFor(itemData), enough - room);
    }
    return room;
}

void RemoveItems(std::string_view itemName, int amount, std::span<const Ref<Slot>> slots, int& removed) {
    RemoveItems(itemName, amount, ItemHolderSpan(HoldersOf(slots)), removed);
}

} // namespace ew::game::CollectionUtils
