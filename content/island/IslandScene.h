#pragma once
// Puts the island into a scene: the terrain with its heights, layers and trees, its collider,
// and the navigation mesh built from it (and every static collider placed by the same scene
// builder) when the scene wakes up.
#include "content/island/IslandMap.h"

#include <memory>

namespace ew {
class Scene;
class SceneObject;
class TerrainData;
} // namespace ew

namespace ew::content {

std::shared_ptr<TerrainData> MakeIslandTerrainData(const IslandMap& map);
// The "Terrain" object (Terrain, TerrainCollider, NavMeshSurface) at the map's position, with
// invisible walls round its border as children.
SceneObject& BuildIslandTerrain(Scene& scene, const IslandMap& map);

} // namespace ew::content
