/*
 * Turns what a station holds into record text, and record text back into items or slot numbers.
 * The piece's name picks its station component, and each kind uses its own texts: an anvil input
 * and loot, a campfire or furnace fuel, input and loot, a storage box loot alone. ContentsOf
 * writes from the live slots; Restore has ReadContents check the texts against the item database
 * and hands the result to the station. A slot that fails its check comes back empty while the
 * others still load.
 */
#include "game/persistence/StationRecords.h"

#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/core/App.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "game/building/BuildingPiece.h"
#include "game/core/GameController.h"
#include "game/items/ItemDatabase.h"
#include "game/items/SavableItem.h"
#include "game/persistence/SaveText.h"
#include "game/stations/Anvil.h"
#include "game/stations/ContainerProtocol.h"
#include "game/stations/LootObject.h"
#include "game/stations/SmeltingStation.h"

#include <cmath>

namespace ew::game::StationRecords {

namespace {

float DurabilityOf(const SavableItem& item) {
    const auto durability = item.GetPropertyValue("Durability");
    // An item without the property is written with -1, the same mark the readers use for no
    // durability.
    return durability ? durability->Float().m_Current : -1.f;
}

// A missing holder and an empty one both give null, so the writers below treat them alike. The
// item still belongs to the holder.
const SavableItem* ItemIn(const ItemHolder* holder) { return holder ? holder->CurrentItem().get() : nullptr; }

// The numbers of one "/" entry: whole ones first, the durability (a float) where it stands.
SavedSlot ReadEntry(std::string_view text, int amountAt, int durabilityAt) {
    const std::vector<std::string_view> parts = SaveText::Split(text, '/');
    // A position of -1 means the entry has no such number: the part comes back empty and the field
    // falls back to -1.
    auto part = [&](int i) { return i >= 0 && i < static_cast<int>(parts.size()) ? parts[static_cast<size_t>(i)] : std::string_view(); };
    SavedSlot slot;
    slot.id = SaveText::IntOr(part(0), -1);
    slot.amount = SaveText::IntOr(part(amountAt), -1);
    slot.durability = SaveText::FloatOr(part(durabilityAt), -1.f);
    return slot;
}

} // namespace

// ---- the texts

std::string SlotEntries(ItemHolderSpan holders) {
    std::string text;
    // Empty slots get an entry too, since an entry's place is its slot number. Three slots with an
    // empty middle one could read "4/10/-1|-1/-1/-1|7/1/55|".
    for (const auto& holder : holders) text += IdAmountDurability(holder.get()) + "|";
    return text;
}

std::string IdAmount(const ItemHolder* holder) {
    const SavableItem* item = ItemIn(holder);
    return item ? FormatInt(item->Id()) + "/" + FormatInt(item->CurrentInStack()) : "-1/-1";
}

std::string IdDurability(const ItemHolder* holder) {
    const SavableItem* item = ItemIn(holder);
    return item ? FormatInt(item->Id()) + "/" + FormatFloat(DurabilityOf(*item)) : "-1/-1";
}

std::string IdAmountDurability(const ItemHolder* holder) {
    const SavableItem* item = ItemIn(holder);
    if (!item) return "-1/-1/-1";
    return FormatInt(item->Id()) + "/" + FormatInt(item->CurrentInStack()) + "/" + FormatFloat(DurabilityOf(*item));
}

std::vector<SavedSlot> ReadSlotEntries(std::string_view text, std::string_view key, Log& log) {
    std::vector<std::string_view> parts = SaveText::Split(text, '|');
    // Split returns at least one part, so there is one to remove; an empty text leaves no slots.
    parts.pop_back(); // what follows the last "|" is no entry
    // Sized up front so that a skipped part keeps its place and later slots do not move forward.
    std::vector<SavedSlot> slots(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        // Nothing between two separators counts as an empty slot and is not reported.
        if (parts[i].empty()) continue;
        const std::vector<std::string_view> numbers = SaveText::Split(parts[i], '/');
        // Parsed into a local first: an entry that fails at its third number then leaves nothing
        // of the first two in the list.
        SavedSlot slot;
        // Stricter than ReadEntry, which fills the gaps with -1: here "4/10" is damaged and the
        // whole slot is dropped.
        if (numbers.size() != 3 || !ParseInt(numbers[0], slot.id) || !ParseInt(numbers[1], slot.amount) ||
            !ParseFloat(numbers[2], slot.durability)) {
            log.Warning("Skipped the damaged slot entry {} of {}: it is not three numbers", i, key);
            slots[i] = SavedSlot{};
            continue;
        }
        slots[i] = slot;
    }
    return slots;
}

// "12/5" gives id 12, amount 5 and durability -1.
SavedSlot ReadIdAmount(std::string_view text) { return ReadEntry(text, 1, -1); }
// "12/40.5" gives id 12, durability 40.5 and amount -1; ReadContents fills in the amount.
SavedSlot ReadIdDurability(std::string_view text) { return ReadEntry(text, -1, 1); }
SavedSlot ReadIdAmountDurability(std::string_view text) { return ReadEntry(text, 1, 2); }

// ---- the stations

namespace {

// The station a piece of that name carries, or none.
SharedContainer* StationOf(const BuildingPiece& piece) {
    // These names double as the record types that ReadContents and Restore compare, so they have
    // to change together, and a change cuts off records already saved. A piece with the right name
    // but without the component gives null and does not count as a station.
    const std::string& name = piece.m_PieceName;
    if (name == "Anvil") return piece.GetComponent<Anvil>();
    if (name == "Campfire" || name == "Furnace") return piece.GetComponent<SmeltingStation>();
    if (name == "Storage Box") return piece.GetComponent<LootObject>();
    return nullptr;
}

// A saved slot is outside input: it becomes an item only when the database has it as a stack of
// that size with a durability in range. Anything else is logged and the slot stays empty.
std::shared_ptr<SavableItem> ItemOf(const ItemDatabase& database, const SavedSlot& slot, std::string_view key, Log& log) {
    // The ordinary mark of an empty slot, so it passes without a warning.
    if (slot.id == -1) return nullptr;
    std::string why;
    auto item = ItemFromSlotState(database, SlotState{slot.id, slot.amount, slot.durability}, why);
    if (!item) log.Warning("Skipped a saved slot of {}: {}", key, why);
    return item;
}

SlotArrays ArraysOf(const ItemDatabase& database, std::string_view text, std::string_view key, Log& log) {
    SlotArrays arrays;
    for (const SavedSlot& slot : ReadSlotEntries(text, key, log)) {
        // The item is made only to test the numbers and is dropped at once; the station gets the
        // numbers themselves. A rejected slot still adds -1 to each array, which keeps the three
        // equally long and the slots in place.
        const bool kept = ItemOf(database, slot, key, log) != nullptr;
        arrays.ids.push_back(kept ? slot.id : -1);
        arrays.amounts.push_back(kept ? slot.amount : -1);
        // Durabilities change in whole steps; a fraction in the text goes to the nearest one.
        arrays.durabilities.push_back(kept && slot.durability != -1.f ? static_cast<int>(std::lround(slot.durability)) : -1);
    }
    return arrays;
}

// Fuel or furnace input: -1 for nothing the station could hold.
std::pair<int, int> PairOf(const ItemDatabase& database, std::string_view text, std::string_view key, Log& log) {
    const SavedSlot slot = ReadIdAmount(text);
    // The text carries no durability, so the check sees -1 for it. An empty slot and a rejected
    // one both give the same pair.
    if (!ItemOf(database, slot, key, log)) return {-1, -1};
    return {slot.id, slot.amount};
}

// The anvil holds one item to repair with what is left of its durability, and a repaired one: both
// come back whole, as ordinary slot changes once its slots exist.
Routine C_RestoreAnvil(Ref<Anvil> anvil, std::shared_ptr<SavableItem> input, std::shared_ptr<SavableItem> result) {
    while (anvil && !anvil->SlotsExist()) co_await NextFrame{};
    // The wait also ends when the anvil goes away, so the reference is looked up again. The
    // parameters are held by value because the routine can run on after Restore has returned.
    Anvil* target = anvil.Get();
    if (!target) co_return;
    // A null item leaves its holder untouched.
    if (input) target->InputHolder->SetItem(std::move(input));
    if (result) target->ResultHolder->SetItem(std::move(result));
}

} // namespace

bool IsStation(const BuildingPiece& piece) { return StationOf(piece) != nullptr; }

int StationId(const BuildingPiece& piece) {
    const SharedContainer* station = StationOf(piece);
    return station ? station->id : -1;
}

void SetStationId(BuildingPiece& piece, int id) {
    if (SharedContainer* station = StationOf(piece)) station->SetID(id);
}

std::optional<SceneSave::Contents> ContentsOf(const BuildingPiece& piece) {
    SharedContainer* station = StationOf(piece);
    // None has two meanings here, no station or slots not made yet; SaveObjectItems tells them
    // apart with IsStation.
    if (!station || !station->SlotsExist()) return std::nullopt;
    SceneSave::Contents contents{.type = piece.m_PieceName};
    // Texts a kind does not use stay empty, and ReadContents does not look at them for that type.
    if (const auto* anvil = dynamic_cast<const Anvil*>(station)) {
        contents.input = IdDurability(anvil->InputHolder.get());
        contents.loot = IdAmountDurability(anvil->ResultHolder.get());
    } else if (const auto* smelter = dynamic_cast<const SmeltingStation*>(station)) {
        contents.fuel = IdAmount(smelter->FuelSlot.get());
        contents.input = IdAmount(smelter->InputSlot.get());
        contents.loot = SlotEntries(smelter->LootSlots);
    } else if (const auto* box = dynamic_cast<const LootObject*>(station)) {
        contents.loot = SlotEntries(box->ItemHolders);
    }
    return contents;
}

std::optional<StationLoad> ReadContents(const ItemDatabase& database, const SceneSave::Contents& contents, Log& log) {
    const std::string& type = contents.type;
    StationLoad load;
    if (type == "Anvil") {
        SavedSlot input = ReadIdDurability(contents.input);
        // The anvil's input text has no amount, and the -1 it reads as would be checked as the
        // stack size. An empty slot stays empty, since ItemOf looks at the id first.
        input.amount = 1;
        load.anvilInput = ItemOf(database, input, SceneSave::kInputKey, log);
        load.anvilResult = ItemOf(database, ReadIdAmountDurability(contents.loot), SceneSave::kLootKey, log);
    } else if (type == "Campfire" || type == "Furnace") {
        load.fuel = PairOf(database, contents.fuel, SceneSave::kFuelKey, log);
        load.input = PairOf(database, contents.input, SceneSave::kInputKey, log);
        load.loot = ArraysOf(database, contents.loot, SceneSave::kLootKey, log);
    } else if (type == "Storage Box") {
        load.loot = ArraysOf(database, contents.loot, SceneSave::kLootKey, log);
    } else {
        return std::nullopt;
    }
    return load;
}

bool Restore(BuildingPiece& piece, const SceneSave::Contents& contents, Log& log) {
    const ItemDatabase* database = GameController::ItemDatabase(piece.GetApp());
    if (!database) return false;
    const std::string& type = contents.type;
    // The record is read only for a piece that can take it.
    auto read = [&] { return *ReadContents(*database, contents, log); };
    if (type == "Anvil") {
        auto* anvil = piece.GetComponent<Anvil>();
        if (!anvil) return false;
        StationLoad load = read();
        // True here means the routine has been started; the items follow once the anvil's slots
        // exist.
        anvil->StartRoutine(C_RestoreAnvil(Ref<Anvil>(*anvil), std::move(load.anvilInput), std::move(load.anvilResult)));
        return true;
    }
    if (type == "Campfire" || type == "Furnace") {
        auto* station = piece.GetComponent<SmeltingStation>();
        if (!station) return false;
        StationLoad load = read();
        // Unlike the anvil, these stations take plain numbers, and they get them at once without a
        // wait here.
        station->SetItems(load.fuel.first, load.fuel.second, load.input.first, load.input.second);
        station->SetLootItems(std::move(load.loot.ids), std::move(load.loot.amounts), std::move(load.loot.durabilities));
        return true;
    }
    if (type == "Storage Box") {
        auto* box = piece.GetComponent<LootObject>();
        if (!box) return false;
        StationLoad load = read();
        box->SetLootItems(std::move(load.loot.ids), std::move(load.loot.amounts), std::move(load.loot.durabilities));
        return true;
    }
    return false;
}

} // namespace ew::game::StationRecords
