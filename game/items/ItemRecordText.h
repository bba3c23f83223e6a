#pragma once
// The item record: the contents of one collection of holders (inventory, hotbar or equipment) as
// one line of text, holder 0 first:
//
//   id list "|" count list "|" durability list        e.g.  4,-1,12,|5,-1,1,|-1,-1,87,
//
// one field per holder in each list, every field followed by ","; "-1" for an empty holder (and
// for the durability of an item without "Durability"). A record is outside input: it is read
// defensively, and never makes more entries than there are holders to fill.
#include "game/items/ItemHolder.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ew {
class Log;
}

namespace ew::game {

class ItemDatabase;

namespace ItemRecordText {

// The record of these holders, in order.
std::string Write(ItemHolderSpan holders);

// Replaces the contents of the holders with the record (the inventory and hotbar reader): a text of
// fewer than three "|"-parts changes nothing and gives false. Otherwise every holder is emptied and
// entry i goes into holder i. With applyDurability, a saved durability becomes the current value
// of the item's "Durability" (its maximum stays).
bool ReadInto(std::string_view text, ItemHolderSpan holders, const ItemDatabase& itemDatabase, bool applyDurability,
              Log& log);

// Adds the record to the equipment holders, which are not emptied first, and calls holderChanged
// for every holder that received an item. Gives the summed "Defense" of the items put on, or none
// for a text of fewer than three parts (then nothing changes).
std::optional<int> ReadEquipInto(std::string_view text, ItemHolderSpan holders, const ItemDatabase& itemDatabase,
                                 const std::function<void(ItemHolder&)>& holderChanged, Log& log);

} // namespace ItemRecordText

} // namespace ew::game
