#pragma once
// The contents records of the placed stations: which pieces have one, the index each keeps, their
// slots as record text and back. Slot entries are "id/amount/durability|" (-1/-1/-1 when empty);
// fuel and furnace input are "id/amount", the anvil's input "id/durability" and its result
// "id/amount/durability" without a terminator, each -1 throughout when empty.
#include "game/items/ItemHolder.h"
#include "game/persistence/SceneSave.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ew {
class Log;
}

namespace ew::game {

class BuildingPiece;
class ItemDatabase;
class SavableItem;

namespace StationRecords {

// Whether the piece is a storage box, campfire, furnace or anvil carrying its station.
bool IsStation(const BuildingPiece& piece);
// The station's index in the world save; -1 for none (and for pieces that are not stations).
int StationId(const BuildingPiece& piece);
void SetStationId(BuildingPiece& piece, int id);
// The record of what the station holds now; none when its slots are not made yet.
std::optional<SceneSave::Contents> ContentsOf(const BuildingPiece& piece);
// Hands the record to the station by the type it was saved as; false for a type the piece
// cannot take.
bool Restore(BuildingPiece& piece, const SceneSave::Contents& contents, Log& log);

// Result slots as a station restores them, -1 throughout for a slot that is no item.
struct SlotArrays {
    std::vector<int> ids, amounts, durabilities;
};

// What a contents record gives the station of its type. The record is outside input: a slot that
// is not an item of the database, as a stack of that size with a durability in range, is logged
// and stays empty.
struct StationLoad {
    std::shared_ptr<SavableItem> anvilInput, anvilResult;
    std::pair<int, int> fuel{-1, -1}, input{-1, -1}; // id and amount, campfire and furnace
    SlotArrays loot;                                 // their results, and the storage box
};
// None for a type that is no station.
std::optional<StationLoad> ReadContents(const ItemDatabase& database, const SceneSave::Contents& contents, Log& log);

// ---- the texts

struct SavedSlot {
    int id = -1;
    int amount = -1;
    float durability = -1.f;
};

std::string SlotEntries(ItemHolderSpan holders);
std::string IdAmount(const ItemHolder* holder);
std::string IdDurability(const ItemHolder* holder);
std::string IdAmountDurability(const ItemHolder* holder);

// One entry per "|"-ended part of a slot list. A part that is not three numbers stays an empty
// slot (-1) and is reported with the key it came from.
std::vector<SavedSlot> ReadSlotEntries(std::string_view text, std::string_view key, Log& log);
// The first numbers of a "/" entry; missing or unreadable ones stay -1.
SavedSlot ReadIdAmount(std::string_view text);
SavedSlot ReadIdDurability(std::string_view text);
SavedSlot ReadIdAmountDurability(std::string_view text);

} // namespace StationRecords

} // namespace ew::game
