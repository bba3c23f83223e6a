/*
 * Turns an island map into navigation mesh input: the heightmap as ground, with a box for each
 * rock and tree trunk, plus the build settings for the agents.
 */
#include "content/island/IslandNavigation.h"

#include "engine/math/Rotation.h"

#include <glm/gtc/matrix_transform.hpp>

namespace ew::content {

Vector3 IslandRockSize(float scale) { return Vector3(2.4f, 1.4f, 2.4f) * scale; }

Vector3 IslandTrunkSize(const IslandTree& tree) {
    return {0.6f * tree.widthScale, 4.f * tree.heightScale, 0.6f * tree.widthScale};
}

NavMeshBuildSettings IslandNavMeshSettings(const IslandMap& map) {
    NavMeshBuildSettings s;
    s.agentRadius = 0.5f;
    s.agentHeight = 1.8f;
    s.agentClimb = 0.5f;
    s.maxSlope = 40.f;
    s.cellSize = 0.35f;
    s.cellHeight = 0.2f;
    s.tileSize = 256;
    // With the map at height 0 and the sea at 8 m, ground below 8.2 m is left out.
    s.minWalkableHeight = map.position.y + map.seaLevel + 0.2f; // dry sand only
    return s;
}

void AddIslandGeometry(const IslandMap& map, NavMeshGeometry& geometry) {
    geometry.AddHeightmap(map.heights, map.heightmapResolution, map.size, map.position);
    for (const IslandRock& r : map.rocks) {
        Vector3 size = IslandRockSize(r.scale);
        // The rock turns about its own origin before it moves to its place.
        Matrix4 m = glm::translate(Matrix4(1.f), r.position) * glm::mat4_cast(Euler(0.f, r.yaw, 0.f));
        // Sunk a little so uneven ground meets the rock all round.
        geometry.AddBox({0.f, size.y * 0.5f - 0.3f, 0.f}, size, m);
    }
    for (const IslandTree& t : map.trees) {
        // Tree positions are fractions of the map's size, so they need scaling and the map's
        // offset; rock positions are already in world space.
        Vector3 at = map.position + t.normalizedPosition * map.size;
        Vector3 size = IslandTrunkSize(t);
        geometry.AddBox(at + Vector3(0.f, size.y * 0.5f - 0.3f, 0.f), size, Matrix4(1.f));
    }
}

} // namespace ew::content
