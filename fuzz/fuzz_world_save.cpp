// The world save as the hosting device reads it back from its store: the placement record, then
// the contents record of every station it names. Input: lines; the first five are the ids, types,
// positions, rotations and owners texts, and every four after them are one contents record (type,
// fuel, input, loot) under the next index. Every placement read has a finite position and a unit
// rotation, and every item a contents record gives is one of the game's, as a stack it can be.
#include "ItemsJson.h"
#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/prefs/Preferences.h"
#include "game/items/ItemDatabase.h"
#include "game/items/SavableItem.h"
#include "game/persistence/SceneSave.h"
#include "game/persistence/SaveText.h"
#include "game/persistence/StationRecords.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ew::game::ItemDatabase;
using ew::game::SceneSave;
namespace StationRecords = ew::game::StationRecords;

bool Finite(const ew::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckItem(const std::shared_ptr<ew::game::SavableItem>& item) {
    if (!item) return;
    if (!item->ItemData() || item->CurrentInStack() < 1 || item->CurrentInStack() > item->ItemData()->StackSize())
        std::abort();
}

// An id and amount the station keeps: nothing (-1 both) or a stack of one of the game's items.
void CheckStack(const ItemDatabase& database, int id, int amount) {
    if (id == -1 && amount == -1) return;
    const auto data = database.GetItemById(id);
    if (!data || amount < 1 || amount > data->StackSize()) std::abort();
}

void CheckLoad(const ItemDatabase& database, const StationRecords::StationLoad& load) {
    CheckItem(load.anvilInput);
    CheckItem(load.anvilResult);
    if (load.anvilInput && load.anvilInput->CurrentInStack() != 1) std::abort();
    CheckStack(database, load.fuel.first, load.fuel.second);
    CheckStack(database, load.input.first, load.input.second);
    const auto& loot = load.loot;
    if (loot.amounts.size() != loot.ids.size() || loot.durabilities.size() != loot.ids.size()) std::abort();
    for (std::size_t i = 0; i < loot.ids.size(); ++i) CheckStack(database, loot.ids[i], loot.amounts[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Parsed once: the fuzzer only reads it.
    static const std::shared_ptr<const ItemDatabase> database = ew::fuzz::LoadGameItems();
    ew::Log log("fuzz");
    log.SetConsole(false);
    const std::unique_ptr<ew::Preferences> prefs = ew::Preferences::InMemory(log);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = ew::game::SaveText::Split(input, '\n');
    const char* const placementKeys[] = {SceneSave::kIdKey, SceneSave::kTypeKey, SceneSave::kPositionKey,
                                         SceneSave::kRotationKey, SceneSave::kOwnerKey};
    const char* const contentsKeys[] = {SceneSave::kItemTypeKey, SceneSave::kFuelKey, SceneSave::kInputKey,
                                        SceneSave::kLootKey};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i < 5) prefs->SetString(placementKeys[i], lines[i]);
        else prefs->SetString(contentsKeys[(i - 5) % 4] + ew::FormatInt(static_cast<int>((i - 5) / 4)), lines[i]);
    }

    for (const SceneSave::Placement& entry : SceneSave::ReadPlacements(*prefs)) {
        if (!Finite(entry.position)) std::abort();
        const ew::Quaternion& q = entry.rotation;
        if (std::fabs(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) - 1.f) > 1e-3f) std::abort();
        if (entry.owner && entry.type != "Sleeping Bag") std::abort();
        if (entry.index < 0) continue;
        const std::string id = ew::FormatInt(entry.index);
        const SceneSave::Contents contents{
            prefs->GetString(SceneSave::kItemTypeKey + id), prefs->GetString(SceneSave::kFuelKey + id),
            prefs->GetString(SceneSave::kInputKey + id), prefs->GetString(SceneSave::kLootKey + id)};
        if (const auto load = StationRecords::ReadContents(*database, contents, log)) CheckLoad(*database, *load);
    }
    return 0;
}
