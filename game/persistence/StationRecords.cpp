#include "game/persistence/StationRecords.h"

#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "game/building/BuildingPiece.h"
#include "game/items/SavableItem.h"
#include "game/persistence/SaveText.h"

namespace ew::game::StationRecords {

namespace {

float DurabilityOf(const SavableItem& item) {
    const auto durability = item.GetPropertyValue("Durability");
    return durability ? durability->Float().m_Current : -1.f;
}

const SavableItem* ItemIn(const ItemHolder* holder) { return holder ? holder->CurrentItem().get() : nullptr; }

// The numbers of one "/" entry: whole ones first, the durability (a float) where it stands.
SavedSlot ReadEntry(std::string_view text, int amountAt, int durabilityAt) {
    const std::vector<std::string_view> parts = SaveText::Split(text, '/');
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
    parts.pop_back(); // what follows the last "|" is no entry
    std::vector<SavedSlot> slots(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty()) continue;
        const std::vector<std::string_view> numbers = SaveText::Split(parts[i], '/');
        SavedSlot slot;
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

SavedSlot ReadIdAmount(std::string_view text) { return ReadEntry(text, 1, -1); }
SavedSlot ReadIdDurability(std::string_view text) { return ReadEntry(text, -1, 1); }
SavedSlot ReadIdAmountDurability(std::string_view text) { return ReadEntry(text, 1, 2); }

// ---- the stations

bool IsStation(const BuildingPiece&) { return false; }
int StationId(const BuildingPiece&) { return -1; }
void SetStationId(BuildingPiece&, int) {}
std::optional<SceneSave::Contents> ContentsOf(const BuildingPiece&) { return std::nullopt; }
bool Restore(BuildingPiece&, const SceneSave::Contents&, Log&) { return false; }

} // namespace ew::game::StationRecords
