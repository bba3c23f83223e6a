#pragma once
// The map of the game scene as data: the island's heightmap, its painted texture layers, tree,
// rock and spawn-point placements. It is generated from a fixed seed with integer arithmetic
// only, so every device, on any processor, builds exactly the same island.
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ew::content {

inline constexpr uint32_t kIslandSeed = 20240611u;
// No tree stands closer than this to a spawn point: room for the spawn space round the point (3 m),
// the widest crown (a large palm's fronds, 4.3 m) and a player's shoulders.
inline constexpr float kSpawnClearingMetres = 8.f;

// Tree instance in terrain terms: x and z normalized over the terrain's width and length, y the
// ground height normalized over the terrain's height.
struct IslandTree {
    Vector3 normalizedPosition{0.f};
    int prototype = 0;
    float widthScale = 1.f;
    float heightScale = 1.f;
    bool operator==(const IslandTree&) const = default;
};

struct IslandRock {
    Vector3 position{0.f}; // on the ground, world space
    float yaw = 0.f;       // degrees
    float scale = 1.f;
    bool operator==(const IslandRock&) const = default;
};

struct IslandSpawnPoint {
    Vector3 position{0.f}; // 1 m above the ground
    float yaw = 0.f;       // degrees, facing inland
    bool operator==(const IslandSpawnPoint&) const = default;
};

struct IslandMap {
    static constexpr int kSand = 0, kGrass = 1, kRock = 2;

    uint32_t seed = 0;
    // Heights: resolution x resolution samples, row-major from the terrain's corner
    // (index = z * resolution + x), each 0..1 of size.y.
    int heightmapResolution = 0;
    Vector3 size{0.f};     // width (x), height (y), length (z) in metres
    Vector3 position{0.f}; // world position of the sample (0, 0) at height 0
    float seaLevel = 0.f;  // world height of the water surface
    std::vector<float> heights;

    // Texture layers ("Sand", "Grass", "Rock") with per-cell weights summing to 1:
    // alphamapResolution^2 cells, index = (z * alphamapResolution + x) * layers + layer.
    int alphamapResolution = 0;
    std::vector<std::string> layers;
    std::vector<float> alphamaps;

    std::vector<std::string> treePrototypes; // "Pine", "Oak", "Palm"
    std::vector<IslandTree> trees;
    std::vector<IslandRock> rocks;
    std::vector<IslandSpawnPoint> spawnPoints;

    bool operator==(const IslandMap&) const = default;

    // Ground height (world) under a world point, bilinear between samples; clamped to the map.
    float GroundHeight(float worldX, float worldZ) const;
    float HeightSample(int x, int z) const { return heights[static_cast<size_t>(z) * heightmapResolution + x]; }
    float Weight(int cellX, int cellZ, int layer) const {
        return alphamaps[(static_cast<size_t>(cellZ) * alphamapResolution + cellX) * layers.size() + layer];
    }
    // The layer with the largest weight in the cell under a world point.
    int DominantLayer(float worldX, float worldZ) const;
};

IslandMap GenerateIsland(uint32_t seed = kIslandSeed);

} // namespace ew::content
