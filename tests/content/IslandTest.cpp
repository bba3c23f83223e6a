/*
 * Checks the generated island map as plain data, without loading a scene. The tests share one map,
 * built on first use by Island(), and only the repeat test generates more. Heights and tree
 * positions are stored as fractions from 0 to 1, so the tests multiply them by the map's size
 * before comparing them with sea level, ground height or distances. The last test also measures
 * the tree models, because the space a spawn point needs depends on how far each crown reaches.
 */
#include "content/island/IslandMap.h"
#include "content/player/PlayerTemplate.h"
#include "content/scenes/MapScene.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace ew::content {
namespace {

const IslandMap& Island() {
    static const IslandMap map = GenerateIsland(); // read-only test data
    return map;
}

TEST(Island, TwoBuildsAreIdenticalAndTheSeedMatters) {
    // Compared with the shared map, which was generated separately in the same process, so
    // anything one run left behind for the next would show up here.
    IslandMap again = GenerateIsland();
    EXPECT_TRUE(again == Island());
    // Field by field, so a difference says where it is.
    EXPECT_EQ(again.heights, Island().heights);
    EXPECT_EQ(again.alphamaps, Island().alphamaps);
    EXPECT_EQ(again.trees, Island().trees);
    EXPECT_EQ(again.rocks, Island().rocks);
    EXPECT_EQ(again.spawnPoints, Island().spawnPoints);

    // A seed just one higher must already change both the ground and the trees, so neither may
    // ignore it.
    IslandMap other = GenerateIsland(kIslandSeed + 1);
    EXPECT_NE(other.heights, Island().heights);
    EXPECT_NE(other.trees, Island().trees);
}

TEST(Island, SeaAllRoundBeachesAndHillsInside) {
    const IslandMap& m = Island();
    const int res = m.heightmapResolution;
    ASSERT_EQ(m.heights.size(), static_cast<size_t>(res) * res);
    float highest = 0.f;
    for (int i = 0; i < res; ++i) {
        // Using i once as column and once as row covers all four borders in one loop; the corners
        // are simply checked twice.
        for (int edge : {0, res - 1}) {
            EXPECT_LT(m.HeightSample(i, edge) * m.size.y, m.seaLevel) << "edge sample " << i;
            EXPECT_LT(m.HeightSample(edge, i) * m.size.y, m.seaLevel) << "edge sample " << i;
        }
    }
    for (float h : m.heights) {
        EXPECT_GE(h, 0.f);
        EXPECT_LE(h, 1.f);
        highest = std::max(highest, h * m.size.y);
    }
    EXPECT_GT(highest, 30.f) << "hills";
    EXPECT_GT(m.GroundHeight(m.size.x / 2, m.size.z / 2), m.seaLevel) << "the middle is land";

    // Every shoreline sample (land next to water) is low, sandy beach.
    int shore = 0, sandyShore = 0;
    // Starts at 1 and stops before the last sample so that each one has four neighbours to read.
    // The skipped border was shown to be under water above.
    for (int z = 1; z < res - 1; ++z) {
        for (int x = 1; x < res - 1; ++x) {
            float h = m.HeightSample(x, z) * m.size.y;
            if (h < m.seaLevel) continue;
            // Only the four direct neighbours count; land that touches water just at a corner is
            // not shore.
            bool byWater = m.HeightSample(x + 1, z) * m.size.y < m.seaLevel ||
                           m.HeightSample(x - 1, z) * m.size.y < m.seaLevel ||
                           m.HeightSample(x, z + 1) * m.size.y < m.seaLevel ||
                           m.HeightSample(x, z - 1) * m.size.y < m.seaLevel;
            if (!byWater) continue;
            ++shore;
            // A neighbour lies below the sea, so this also rules out cliffs that rise straight out
            // of the water.
            EXPECT_LT(h, m.seaLevel + 3.f);
            // There are res samples but only res - 1 gaps between them, so the last sample lands
            // exactly on the far edge. Dividing by res would read the layer slightly off the
            // sample.
            float wx = x * m.size.x / (res - 1), wz = z * m.size.z / (res - 1);
            if (m.DominantLayer(wx, wz) == IslandMap::kSand) ++sandyShore;
        }
    }
    EXPECT_GT(shore, 200) << "a shoreline all round";
    // Whole-number arithmetic rounds the limit down: with 205 shore samples it is 1845 / 10 = 184,
    // so at least 185 must be sandy.
    EXPECT_GT(sandyShore, shore * 9 / 10);
}

TEST(Island, LayerWeightsAreWholeAndEveryLayerIsUsed) {
    const IslandMap& m = Island();
    // The order matters as much as the names, because kSand, kGrass and kRock are used as indices
    // into the layers.
    ASSERT_EQ(m.layers, (std::vector<std::string>{"Sand", "Grass", "Rock"}));
    const int res = m.alphamapResolution;
    std::vector<int> dominant(3, 0);
    for (int z = 0; z < res; ++z) {
        for (int x = 0; x < res; ++x) {
            float sum = 0.f;
            int best = 0;
            for (int l = 0; l < 3; ++l) {
                float w = m.Weight(x, z, l);
                EXPECT_GE(w, 0.f);
                sum += w;
                // Only a strictly greater weight takes over, so in a tie the layer with the lower
                // index is counted.
                if (w > m.Weight(x, z, best)) best = l;
            }
            ASSERT_NEAR(sum, 1.f, 1e-5f) << x << "," << z;
            ++dominant[best];
        }
    }
    // Grass and sand are measured as shares of all samples, so those limits follow the resolution;
    // the rock limit is a fixed count.
    EXPECT_GT(dominant[IslandMap::kGrass], res * res / 10);
    EXPECT_GT(dominant[IslandMap::kRock], 50);
    EXPECT_GT(dominant[IslandMap::kSand], res * res / 3) << "sea floor and beaches";
}

TEST(Island, TreesRocksAndSpawnPointsStandOnLand) {
    const IslandMap& m = Island();
    ASSERT_EQ(m.treePrototypes.size(), 3u);
    std::set<int> used;
    for (const IslandTree& t : m.trees) {
        ASSERT_GE(t.prototype, 0);
        ASSERT_LT(t.prototype, 3);
        used.insert(t.prototype);
        EXPECT_GE(t.normalizedPosition.x, 0.f);
        EXPECT_LE(t.normalizedPosition.x, 1.f);
        EXPECT_GE(t.normalizedPosition.z, 0.f);
        EXPECT_LE(t.normalizedPosition.z, 1.f);
        float wx = t.normalizedPosition.x * m.size.x, wz = t.normalizedPosition.z * m.size.z;
        float ground = m.GroundHeight(wx, wz);
        EXPECT_GT(ground, m.seaLevel);
        // The height is a fraction of size.y, just as x and z are fractions of the map's width and
        // depth, and has to be scaled back before it can be compared with the ground.
        EXPECT_NEAR(t.normalizedPosition.y * m.size.y, ground, 5e-3f) << "within the fixed-point rounding";
        EXPECT_GE(t.widthScale, 0.79f);
        EXPECT_LE(t.heightScale, 1.21f);
    }
    EXPECT_GT(m.trees.size(), 300u);
    EXPECT_EQ(used.size(), 3u) << "every prototype is planted";

    ASSERT_GE(m.rocks.size(), 40u);
    for (size_t i = 0; i < m.rocks.size(); ++i) {
        const IslandRock& r = m.rocks[i];
        EXPECT_GT(r.position.y, m.seaLevel);
        EXPECT_NEAR(r.position.y, m.GroundHeight(r.position.x, r.position.z), 5e-3f);
        // Looks only at earlier rocks, so each pair is measured once. Height is left out of the
        // distance, so two rocks on a steep slope must still be about 12 apart as seen from above.
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(glm::distance(Vector2(r.position.x, r.position.z),
                                    Vector2(m.rocks[j].position.x, m.rocks[j].position.z)),
                      11.99f);
    }

    ASSERT_EQ(m.spawnPoints.size(), 8u);
    const Vector2 centre{m.size.x / 2, m.size.z / 2};
    for (const IslandSpawnPoint& s : m.spawnPoints) {
        float ground = m.GroundHeight(s.position.x, s.position.z);
        EXPECT_GT(ground, m.seaLevel);
        EXPECT_NEAR(s.position.y, ground + 1.f, 5e-3f);
        EXPECT_NE(m.DominantLayer(s.position.x, s.position.z), IslandMap::kRock) << "gentle ground, not a cliff";
        // Yaw 0 faces along +z and yaw 90 along +x, hence sine for x and cosine for z. Both
        // vectors have unit length, so a dot product above 0.99 means within about 8 degrees of
        // the island's middle.
        Vector2 facing{std::sin(s.yaw * kDeg2Rad), std::cos(s.yaw * kDeg2Rad)};
        Vector2 inland = glm::normalize(centre - Vector2(s.position.x, s.position.z));
        EXPECT_GT(glm::dot(facing, inland), 0.99f) << "yaw " << s.yaw;
    }
}

// How far a tree's model reaches out from its trunk's axis, at scale 1.
float ModelReach(const std::string& prototype) {
    MeshPtr mesh = MakeBuiltinMesh(TreeModelName(prototype));
    // Stays 0 when there is no mesh. The caller demands more than 1, so a missing model fails
    // there instead of passing as a tree that takes no room.
    float reach = 0.f;
    if (mesh)
        for (const MeshVertex& v : mesh->Vertices()) reach = std::max(reach, glm::length(Vector2(v.position.x, v.position.z)));
    return reach;
}

// A player appears anywhere within the spawn space of a point; there no trunk may stand and no
// crown may hang, wherever each model reaches at its own scale.
TEST(Island, EverySpawnPointIsClearOfTrunksAndCrowns) {
    const IslandMap& m = Island();
    std::vector<float> reach;
    for (const std::string& prototype : m.treePrototypes) {
        reach.push_back(ModelReach(prototype));
        ASSERT_GT(reach.back(), 1.f) << prototype << " has a model with a crown";
    }
    ASSERT_FALSE(m.spawnPoints.empty());
    for (size_t p = 0; p < m.spawnPoints.size(); ++p) {
        const Vector2 spawn{m.spawnPoints[p].position.x, m.spawnPoints[p].position.z};
        float nearest = 1e9f;
        for (const IslandTree& t : m.trees) {
            const Vector2 at{t.normalizedPosition.x * m.size.x, t.normalizedPosition.z * m.size.z};
            // The reach is horizontal, so only the width scale applies: a crown reaching 2 at
            // scale 1.2 needs 2.4. The player's radius is added because a body standing at the rim
            // of the spawn space sticks out past it.
            const float needed = kSpawnSpace + kPlayerRadius + reach[static_cast<size_t>(t.prototype)] * t.widthScale;
            const float distance = glm::distance(at, spawn);
            // Keeps the smallest margin left over, not the smallest distance, so trees with wide
            // and narrow crowns can be compared. It goes negative when a tree stands too close.
            nearest = std::min(nearest, distance - needed);
            EXPECT_GE(distance, needed) << "spawn point " << p << ": a " << m.treePrototypes[static_cast<size_t>(t.prototype)]
                                        << " at (" << at.x << ", " << at.y << ")";
        }
        EXPECT_LT(nearest, 6.f) << "spawn point " << p << " is cleared, not left in a bare field";
    }
}

} // namespace
} // namespace ew::content
