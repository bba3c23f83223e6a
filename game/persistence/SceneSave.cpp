/*
 * Writes the placed pieces to the preferences as five parallel lists, plus four numbered texts per
 * contents record, and rebuilds the world from them. Start leads to LoadObjectPlacing, which
 * places the pieces, gives the stations their ids and then loads their contents. Saving and
 * loading both count positions in RecordedPieces, so a station's id has to equal its position
 * there before a contents record is read or written through it.
 */
#include "game/persistence/SceneSave.h"

#include "engine/base/NumberText.h"
#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Preferences.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/BuildingPiece.h"
#include "game/building/PlayerBuilder.h"
#include "game/core/SleepingBag.h"
#include "game/persistence/SaveText.h"
#include "game/persistence/StationRecords.h"
#include "net/client/NetworkService.h"

#include <cmath>
#include <set>

namespace ew::game {

namespace {

// With id 3, the fuel key becomes "OBJFUEL3".
std::string Keyed(const char* key, int id) { return key + FormatInt(id); }

std::string JoinRotation(const Quaternion& q) {
    return FormatFloat(q.x) + "/" + FormatFloat(q.y) + "/" + FormatFloat(q.z) + "/" + FormatFloat(q.w);
}

// A saved rotation is only trusted as a direction: it is made unit length, and one that has no
// length or too few parts turns nothing.
Quaternion ReadRotation(std::string_view text) {
    const std::vector<std::string_view> parts = SaveText::Split(text, '/');
    if (parts.size() < 4) return Quaternion(1.f, 0.f, 0.f, 0.f);
    // The text holds x/y/z/w but the constructor takes w first, so the fourth part leads.
    Quaternion q(SaveText::FloatOr(parts[3], 0.f), SaveText::FloatOr(parts[0], 0.f), SaveText::FloatOr(parts[1], 0.f),
                 SaveText::FloatOr(parts[2], 0.f));
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // The finite check stops infinite and NaN parts; the lower limit keeps the divisions below
    // from blowing up. "0/0/0/2" has length 2 and becomes the unturned rotation.
    if (!std::isfinite(length) || length < 1e-6f) return Quaternion(1.f, 0.f, 0.f, 0.f);
    return Quaternion(q.w / length, q.x / length, q.y / length, q.z / length);
}

// The five lists can differ in length. A missing part comes back empty, which then reads as the
// origin or as no rotation.
std::string_view PartOr(const std::vector<std::string_view>& parts, size_t i) {
    return i < parts.size() ? parts[i] : std::string_view();
}

} // namespace

void SceneSave::Start() {
    const auto* network = GetApp().Service<net::NetworkService>();
    if (m_Restored || !network || !network->InRoom() || !network->IsMasterClient()) return;
    // Raised before the load, so Start places the saved world at most once, even if the load gives
    // up early.
    m_Restored = true;
    LoadObjectPlacing();
}

BuildingHelpers* SceneSave::Helpers() const {
    const PlayerBuilder* builder = playerBuilder.Get();
    return builder ? builder->m_BuildingHelpers.Get() : nullptr;
}

BuildingPiece* SceneSave::FindPrefab(const std::string& pieceName) const {
    // The first live template with the name wins, so the list's order decides between duplicates.
    for (const Ref<BuildingPiece>& ref : buildingPrefabs)
        if (BuildingPiece* piece = ref.Get(); piece && piece->m_PieceName == pieceName) return piece;
    return nullptr;
}

std::vector<BuildingPiece*> SceneSave::RecordedPieces(const BuildingPiece* leaving) const {
    std::vector<BuildingPiece*> pieces;
    const SceneObject* parent = buildings.Get();
    if (!parent) return pieces;
    for (const auto& child : parent->Children()) {
        // An object on its way out can still be listed as a child; counting it would shift the
        // index of the pieces after it.
        if (child->IsDestroyRequested()) continue;
        BuildingPiece* piece = child->GetComponent<BuildingPiece>();
        if (!piece) {
            GetLog().Warning("Component not found.");
            continue;
        }
        if (piece != leaving && !piece->IsDestroyRequested()) pieces.push_back(piece);
    }
    return pieces;
}

// ---- the placement record

SceneSave::Contents SceneSave::ContentsToMove(BuildingPiece& piece, int previous) const {
    if (auto now = StationRecords::ContentsOf(piece)) return *now;
    // Slots not made yet: what the record at its old index holds is still its contents.
    if (previous >= 0) return ReadContents(previous);
    // A new station with neither slots nor an old index gets its type and three empty texts, which
    // replace whatever an earlier piece left under the new index.
    return Contents{.type = piece.m_PieceName};
}

void SceneSave::SaveObjectPlacing(const BuildingPiece* leaving) {
    // Without a parent there are no pieces to list, and going on would overwrite the saved world
    // with empty lists.
    if (!buildings) return;
    std::string ids, types, positions, rotations, owners;
    // Moved contents wait here until the loop is done, because ContentsToMove may still read old
    // records. If the stations at positions 0 and 1 had ids 1 and 0, writing record 0 at once
    // would destroy what the second one has yet to read.
    std::vector<std::pair<int, Contents>> moved;
    int counter = 0;
    for (BuildingPiece* piece : RecordedPieces(leaving)) {
        const Transform& t = piece->GetTransform();
        ids += FormatInt(counter) + "/";
        types += piece->m_PieceName + "/";
        // Poses use "/" between their own numbers, so their entries end in "|", while ids and
        // types can end in "/".
        positions += SaveText::Join(t.Position()) + "|";
        rotations += JoinRotation(t.Rotation()) + "|";
        // Pieces that are no sleeping bag write this too, which keeps the owner list in step with
        // the other four.
        std::string owner = kNoOwner;
        if (const auto* bag = piece->GetComponent<SleepingBag>()) {
            owner = bag->OwnerID();
            // An id with the entry's own separator would shift every later owner.
            if (owner.find('|') != std::string::npos) {
                GetLog().Warning("The sleeping bag's owner id {} cannot be written; it is saved as nobody's", owner);
                owner = kNoOwner;
            }
        }
        owners += owner + "|";
        if (StationRecords::IsStation(*piece)) {
            const int previous = StationRecords::StationId(*piece);
            // A station without an index yet has -1, which also differs from the counter, so its
            // record is written on its first save.
            if (previous != counter) moved.emplace_back(counter, ContentsToMove(*piece, previous));
            StationRecords::SetStationId(*piece, counter);
        }
        // Counts pieces of every kind, not just stations, to match the positions SaveObjectItems
        // and LoadObjectItems use.
        ++counter;
    }
    Preferences& prefs = GetApp().Prefs();
    prefs.SetString(kIdKey, ids);
    prefs.SetString(kTypeKey, types);
    prefs.SetString(kPositionKey, positions);
    prefs.SetString(kRotationKey, rotations);
    prefs.SetString(kOwnerKey, owners);
    for (const auto& [id, contents] : moved) WriteContents(id, contents);
    prefs.Save();
}

// ---- contents records

SceneSave::Contents SceneSave::ReadContents(int id) const {
    const Preferences& prefs = GetApp().Prefs();
    // Filled by position, so the order here has to follow the fields of Contents: type, fuel,
    // input, loot.
    return Contents{prefs.GetString(Keyed(kItemTypeKey, id)), prefs.GetString(Keyed(kFuelKey, id)),
                    prefs.GetString(Keyed(kInputKey, id)), prefs.GetString(Keyed(kLootKey, id))};
}

// Leaves the call to Save to the caller, so that SaveObjectPlacing can write several records and
// save once.
void SceneSave::WriteContents(int id, const Contents& contents) {
    Preferences& prefs = GetApp().Prefs();
    prefs.SetString(Keyed(kItemTypeKey, id), contents.type);
    prefs.SetString(Keyed(kFuelKey, id), contents.fuel);
    prefs.SetString(Keyed(kInputKey, id), contents.input);
    prefs.SetString(Keyed(kLootKey, id), contents.loot);
}

void SceneSave::SaveObjectItems(int id) {
    if (id < 0) {
        GetLog().Warning("Save items error!");
        return;
    }
    const std::vector<BuildingPiece*> pieces = RecordedPieces();
    // With three pieces, ids 0 to 2 are valid; id 3 leaves the store as it was.
    if (id >= static_cast<int>(pieces.size())) return;
    BuildingPiece& piece = *pieces[static_cast<size_t>(id)];
    // This bare record is what gets written for a piece that is no station, after the warning
    // below.
    Contents contents{.type = piece.m_PieceName};
    if (auto now = StationRecords::ContentsOf(piece)) contents = *now;
    else if (StationRecords::IsStation(piece)) return; // its slots are not made yet: the record stands
    else GetLog().Warning("Unknown object type.");
    WriteContents(id, contents);
    GetApp().Prefs().Save();
}

// ---- restoring

std::vector<SceneSave::Placement> SceneSave::ReadPlacements(const Preferences& prefs) {
    // Copied into locals because the views split from them below point into these strings.
    const std::string idText = prefs.GetString(kIdKey), typeText = prefs.GetString(kTypeKey),
                      positionText = prefs.GetString(kPositionKey), rotationText = prefs.GetString(kRotationKey),
                      ownerText = prefs.GetString(kOwnerKey);
    const std::vector<std::string_view> ids = SaveText::Split(idText, '/'), types = SaveText::Split(typeText, '/'),
                                        positions = SaveText::Split(positionText, '|'),
                                        rotations = SaveText::Split(rotationText, '|'),
                                        owners = SaveText::Split(ownerText, '|');
    std::vector<Placement> placements;
    // The id list sets the number of entries and the other lists are matched by position. "0/1/"
    // splits into "0", "1" and an empty part, which gives two entries.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i].empty()) continue;
        Placement& entry = placements.emplace_back();
        // Copied out of the view, as the entry outlives the local texts.
        entry.type = std::string(PartOr(types, i));
        entry.position = SaveText::ReadVector3(PartOr(positions, i));
        entry.rotation = ReadRotation(PartOr(rotations, i));
        if (entry.type == "Sleeping Bag" && i < owners.size()) entry.owner = std::string(owners[i]);
        // An id that is no number still places its piece, only without a contents record.
        entry.index = SaveText::IntOr(ids[i], -1);
    }
    return placements;
}

void SceneSave::LoadObjectPlacing() {
    BuildingHelpers* helpers = Helpers();
    if (!helpers) {
        GetLog().Error("[SceneSave] - No building helpers to place the saved world with; nothing is restored");
        return;
    }
    std::vector<BuildingPiece*> stations;
    std::set<int> claimed;
    for (const Placement& entry : ReadPlacements(GetApp().Prefs())) {
        BuildingPiece* prefab = FindPrefab(entry.type);
        if (!prefab) {
            GetLog().Warning("Building type not found.");
            continue;
        }
        BuildingPiece* placed = helpers->PlacePiece(*prefab, entry.position, entry.rotation, entry.owner);
        if (!placed || !StationRecords::IsStation(*placed)) continue;
        // Two entries claiming one record would both get its items: only the first does.
        const int index = entry.index;
        // The insert reports whether the index was new: of two stations saved with index 2, the
        // first keeps 2 and the second gets -1. A negative index is not entered in the set.
        StationRecords::SetStationId(*placed, index >= 0 && claimed.insert(index).second ? index : -1);
        stations.push_back(placed);
    }
    if (stations.empty()) return;

    // A skipped entry moves the later pieces down: their records move with them before they load.
    const std::vector<BuildingPiece*> pieces = RecordedPieces();
    bool shifted = false;
    // If entries 0, 1 and 2 are saved and the type of 1 is unknown, the station from entry 2 now
    // stands at position 1 and differs. A station that was given -1 above differs as well.
    for (size_t i = 0; i < pieces.size(); ++i)
        if (StationRecords::IsStation(*pieces[i]) && StationRecords::StationId(*pieces[i]) != static_cast<int>(i))
            shifted = true;
    if (shifted) SaveObjectPlacing();
    // The ids are read after the save above, which has set each recorded station's id to its
    // position.
    for (BuildingPiece* station : stations) LoadObjectItems(StationRecords::StationId(*station));
}

void SceneSave::LoadObjectItems(int id) {
    if (id < 0) {
        GetLog().Warning("Load items error!");
        return;
    }
    const Contents contents = ReadContents(id);
    const std::vector<BuildingPiece*> pieces = RecordedPieces();
    if (id >= static_cast<int>(pieces.size())) {
        GetLog().Warning("Building not found.");
        return;
    }
    // The type in the record, not the piece's name, decides how the texts are read; Restore
    // refuses when the piece lacks the matching station.
    if (!StationRecords::Restore(*pieces[static_cast<size_t>(id)], contents, GetLog()))
        GetLog().Warning("Unknown object type. ({})", contents.type);
}

} // namespace ew::game
