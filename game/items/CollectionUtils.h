#pragma once
// Adding and removing items over a list of holders, in list order.
#include "game/items/ItemHolder.h"

#include <string_view>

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

// Removes what is still missing from each holder whose item has exactly that name, in order, until
// `amount` is removed; `removed` may end smaller.
void RemoveItems(std::string_view itemName, int amount, ItemHolderSpan holders, int& removed);

} // namespace ew::game::CollectionUtils
