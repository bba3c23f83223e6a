#pragma once
// The island's shared world objects and their templates:
//
//   Rocks            RocksManager (scene view kRocksViewId)
//     Rock           one per map rock, in map order
//       Stone        MineableStone, its block collider
//         Model
//   Terrain          + TreeManager (scene view kTreesViewId), a creator per tree kind
//     Trees          a mineable copy ("Trees/<kind>") of every painted tree, made on creation
//   Lamps            a lamp post beside every spawn point (scene views from kFirstLampViewId)
//   Props            a crate beside every spawn point (scene views from kFirstPropViewId)
//
// Templates: "Pickups/<world object>" for every item that can lie in the world, "Trees/<kind>",
// "Objects/Felled Tree" and "Objects/Rubble" (remains holding wood or stone to take).
#include "content/island/IslandMap.h"

#include <cstdint>

namespace ew {
class App;
class Scene;
class SceneObject;
} // namespace ew

namespace ew::content {

inline constexpr std::int32_t kRocksViewId = 30;
inline constexpr std::int32_t kTreesViewId = 31;
inline constexpr std::int32_t kFirstLampViewId = 3000;
inline constexpr std::int32_t kFirstPropViewId = 3100;
inline constexpr const char* kRocksName = "Rocks";
inline constexpr const char* kFelledTree = "Felled Tree";
inline constexpr const char* kRubble = "Rubble";
// Felled trees and rubble stay this long before their owner clears them away.
inline constexpr float kRemainsSeconds = 240.f;

// The templates above; items whose pickup template exists already keep it.
void RegisterWorldObjectTemplates(App& app);

// Rocks, the tree manager on the terrain object, lamps and props.
void BuildWorldObjects(Scene& scene, const IslandMap& map, SceneObject& terrain);

// The leaf of a placed door piece: a hinged, shared door in the doorway.
void BuildDoorLeaf(SceneObject& piece);

} // namespace ew::content
