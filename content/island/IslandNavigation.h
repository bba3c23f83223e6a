#pragma once
// What the island's creatures walk on: the ground above the water, round rocks and tree trunks.
#include "content/island/IslandMap.h"
#include "engine/nav/NavMeshGeometry.h"

namespace ew::content {

// Footprint and height of a rock of the given scale, and of a tree trunk: the scene's colliders
// and the navigation mesh use the same sizes.
Vector3 IslandRockSize(float scale);
Vector3 IslandTrunkSize(const IslandTree& tree);

// Creature-sized agents on ground above the sea.
NavMeshBuildSettings IslandNavMeshSettings(const IslandMap& map);
void AddIslandGeometry(const IslandMap& map, NavMeshGeometry& geometry);

} // namespace ew::content
