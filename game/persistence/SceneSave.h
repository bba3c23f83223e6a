#pragma once
// The world save of the hosting device: every placed piece (template, pose and, for sleeping bags,
// whose it is) and the contents of the storage boxes, campfires, furnaces and anvils among them, as
// text records under fixed keys of the preferences store. The keys name no room: a device keeps one
// world, and the master client restores it once, when its game scene starts.
//
// A piece's index is its place among the placed pieces under `buildings`; a station keeps it in
// its id and its contents record is keyed by it. Whenever the placement record is written, a
// station whose index changed has its contents written under the new one in the same save, so a
// record never follows the wrong piece after a piece before it went away.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "game/building/SceneSaveLink.h"
#include "game/stations/StationSaveLink.h"

#include <optional>
#include <string>
#include <vector>

namespace ew {
class Preferences;
}

namespace ew::game {

class BuildingHelpers;
class BuildingPiece;
class PlayerBuilder;

class SceneSave : public Component, public SceneSaveLink, public StationSaveLink {
public:
    static constexpr const char* kIdKey = "OBJID";
    static constexpr const char* kTypeKey = "OBJTYPE";
    static constexpr const char* kPositionKey = "OBJPOS";
    static constexpr const char* kRotationKey = "OBJROT";
    static constexpr const char* kOwnerKey = "OBJOWNER";
    static constexpr const char* kItemTypeKey = "OBJITMTYPE";
    static constexpr const char* kFuelKey = "OBJFUEL";
    static constexpr const char* kInputKey = "OBJINPUT";
    static constexpr const char* kLootKey = "OBJLOOT";
    static constexpr const char* kNoOwner = "null";

    // ---- authored
    Ref<SceneObject> buildings;  // the builder's buildingsParent
    Ref<PlayerBuilder> playerBuilder;
    std::vector<Ref<BuildingPiece>> buildingPrefabs;

    // The four texts of one object's contents record.
    struct Contents {
        std::string type, fuel, input, loot;
        bool operator==(const Contents&) const = default;
    };

    // One entry of the placement record as read: the piece to place, its pose, whose it is (read
    // for sleeping bags only) and the index of its contents record (-1 for none).
    struct Placement {
        std::string type;
        Vector3 position{0.f};
        Quaternion rotation{1.f, 0.f, 0.f, 0.f};
        std::optional<std::string> owner;
        int index = -1;
    };
    // The stored placement record entry by entry, without the empty ones. The store is outside
    // input: a pose that does not read places at the origin unturned.
    static std::vector<Placement> ReadPlacements(const Preferences& prefs);

    // SceneSaveLink: the placement record of every placed piece but `leaving`.
    void SaveObjectPlacing(const BuildingPiece* leaving = nullptr) override;
    // StationSaveLink: the contents record of the piece with that index.
    void SaveObjectItems(int id) override;
    void LoadObjectPlacing();
    void LoadObjectItems(int id);

    // The placed pieces in record order: children of `buildings` with a building piece that are
    // not going away, without `leaving`.
    std::vector<BuildingPiece*> RecordedPieces(const BuildingPiece* leaving = nullptr) const;
    Contents ReadContents(int id) const;

protected:
    void Start() override;

private:
    BuildingHelpers* Helpers() const;
    BuildingPiece* FindPrefab(const std::string& pieceName) const;
    void WriteContents(int id, const Contents& contents);
    // The contents to write for a piece now at `index` that was at `previous` (-1: nowhere yet).
    Contents ContentsToMove(BuildingPiece& piece, int previous) const;

    bool m_Restored = false;
};

} // namespace ew::game
