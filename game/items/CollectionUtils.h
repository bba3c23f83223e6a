#pragma once
// Adding and removing items over a list of holders, in list order.
#include "engine/core/Object.h"
#include "game/items/ItemHolder.h"

#include <span>

#include <string_view>

namespace ew::game {
class Slot;
}

namespace ew::game::CollectionUtils {

// Offers the items to the holders in order, each getting what is still left to place; stops when
// nothing is left or the list ends. `added` is the total placed; what does not fit is not placed.
void AddItem(const std::shared_ptr<const ItemData>& itemData, int amount, ItemHolderSpan holders,
             const ItemProperty::PropertyValueList* customPropertyValues = nullptr);
void AddItem(const std::shared_ptr<const ItemData>& itemData, int amount, ItemHolderSpan holders, int& added,
             const ItemProperty::PropertyValueList* customPropertyValues = nullptr);
// The same for one holder (one slot's).
void AddItem(const std::shared_ptr<const ItemData>& itemData, int amount, ItemHolder& holder, int& added,
             const ItemProperty::PropertyValueList* customPropertyValues = nullptr);

// The same over the holders of slots (a slot without a holder is passed over).
void AddItem(const std::shared_ptr<const ItemData>& itemData, int amount, std::span<const Ref<Slot>> slots, int& added,
             const ItemProperty::PropertyValueList* customPropertyValues = nullptr);
void AddItem(const std::shared_ptr<const ItemData>& itemData, int amount, Slot& slot, int& added,
             const ItemProperty::PropertyValueList* customPropertyValues = nullptr);

// How many items of that definition AddItem would place in the slots' holders, at most `enough`.
int RoomFor(const ItemData& itemData, std::span<const Ref<Slot>> slots, int enough);

// Removes what is still missing from each holder whose item has exactly that name, in order, until
// `amount` is removed; `removed` may end smaller.
void RemoveItems(std::string_view itemName, int amount, ItemHolderSpan holders, int& removed);
void RemoveItems(std::string_view itemName, int amount, std::span<const Ref<Slot>> slots, int& removed);

} // namespace ew::game::CollectionUtils
