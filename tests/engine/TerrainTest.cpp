/*
 * Covers terrain data (heights, normals, trees and layer weights) and the Terrain component that
 * places it in the world. The data is addressed by grid index when written and by normalized 0 to
 * 1 coordinates when sampled; Terrain turns a world point into those coordinates from its corner
 * position and the data's size. Sampling outside the map uses the nearest edge, while writing
 * outside the grid is ignored or refused.
 */
#include "engine/terrain/Terrain.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ew {
namespace {

using testkit::TestDevice;

TEST(TerrainData, HeightsAreBilinearBetweenSamplesAndClampedOutside) {
    TerrainData data;
    data.SetHeightmapResolution(3); // two cells of 50 m
    data.SetSize({100.f, 10.f, 100.f});
    data.SetHeight(0, 0, 0.f);
    data.SetHeight(1, 0, 4.f);
    data.SetHeight(0, 1, 2.f);
    data.SetHeight(1, 1, 8.f);
    EXPECT_FLOAT_EQ(data.GetHeight(1, 1), 8.f);
    // Centre of the first cell: the mean of its four corners.
    EXPECT_NEAR(data.GetInterpolatedHeight(0.25f, 0.25f), (0.f + 4.f + 2.f + 8.f) / 4.f, 1e-5f);
    // Along one edge only the two edge samples count.
    EXPECT_NEAR(data.GetInterpolatedHeight(0.125f, 0.f), 1.f, 1e-5f);
    EXPECT_NEAR(data.GetInterpolatedHeight(0.f, 0.25f), 1.f, 1e-5f);
    // Outside the map the edge holds.
    EXPECT_NEAR(data.GetInterpolatedHeight(-3.f, -3.f), 0.f, 1e-6f);
    // With two cells, x = 0.5 falls exactly on sample 1, and z = 7 is clamped to the last row, 2.
    EXPECT_NEAR(data.GetInterpolatedHeight(0.5f, 7.f), data.GetHeight(1, 2), 1e-6f);
    // Out-of-grid writes change nothing; heights above the top are clamped to it.
    data.SetHeight(5, 5, 3.f);
    data.SetHeight(2, 2, 25.f);
    EXPECT_FLOAT_EQ(data.GetHeight(2, 2), 10.f);
    // A 3 by 3 grid needs nine heights, so a list of two is refused.
    EXPECT_FALSE(data.SetNormalizedHeights({0.f, 1.f}));
}

TEST(TerrainData, NormalAndSteepnessFollowASlope) {
    TerrainData data;
    data.SetHeightmapResolution(5);
    data.SetSize({40.f, 40.f, 40.f});
    // Rises 1 m per metre along x: a 45 degree slope facing -x.
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x) data.SetHeight(x, z, static_cast<float>(x) * 10.f);
    // A slope of 1 along x gives the direction (-1, 1, 0), which has length 1 after dividing by
    // the square root of 2.
    Vector3 n = data.GetInterpolatedNormal(0.5f, 0.5f);
    EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(n.z, 0.f, 1e-5f);
    EXPECT_NEAR(data.GetSteepness(0.5f, 0.5f), 45.f, 0.01f);
    // The corner has a neighbour on one side only. Dividing that single-cell rise by a two-cell
    // span would halve the slope and give about 26.6 degrees.
    EXPECT_NEAR(data.GetSteepness(0.f, 0.f), 45.f, 0.01f) << "the edge uses the span it has";
}

TEST(TerrainData, TreesAreReadAndWrittenOneByOne) {
    TerrainData data;
    data.SetTreePrototypes({{"Pine"}, {"Oak"}});
    int a = data.AddTreeInstance({.position = {0.1f, 0.f, 0.2f}, .prototypeIndex = 0});
    int b = data.AddTreeInstance({.position = {0.5f, 0.f, 0.5f}, .prototypeIndex = 1, .widthScale = 1.5f, .heightScale = 2.f});
    EXPECT_EQ(data.TreeInstanceCount(), 2);
    uint64_t before = data.TreeVersion();
    // A felled tree: shrunk to nothing in place.
    TreeInstance felled = data.GetTreeInstance(b);
    felled.heightScale = 0.f;
    felled.widthScale = 0.f;
    EXPECT_TRUE(data.SetTreeInstance(b, felled));
    // An edit in place leaves the tree count unchanged, so the version is what shows that
    // something changed.
    EXPECT_GT(data.TreeVersion(), before);
    EXPECT_EQ(data.GetTreeInstance(b), felled);
    EXPECT_EQ(data.GetTreeInstance(a).prototypeIndex, 0);
    // With two trees the valid indices are 0 and 1; writes outside them return false, and a read
    // gives an instance whose prototype is -1.
    EXPECT_FALSE(data.SetTreeInstance(2, felled));
    EXPECT_FALSE(data.SetTreeInstance(-1, felled));
    EXPECT_EQ(data.GetTreeInstance(9).prototypeIndex, -1);
}

TEST(TerrainData, DominantLayerIsTheHeaviestWeightFirstOnTies) {
    TerrainData data;
    EXPECT_EQ(data.DominantLayerAt(0.5f, 0.5f), -1) << "no layers";
    data.SetLayers({{"Sand"}, {"Grass"}, {"Rock"}});
    data.SetAlphamapResolution(4);
    EXPECT_EQ(data.DominantLayer(2, 2), 0) << "new weights all belong to the first layer";
    data.SetAlpha(3, 3, 0, 0.2f);
    data.SetAlpha(3, 3, 1, 0.3f);
    data.SetAlpha(3, 3, 2, 0.5f);
    // Layers 0 and 1 now tie at 0.4 in this cell, and the lower index must win.
    data.SetAlpha(0, 0, 0, 0.4f);
    data.SetAlpha(0, 0, 1, 0.4f);
    // A coordinate picks the cell by multiplying with the resolution: 0.9 * 4 = 3.6 lies in cell
    // 3. 1.0 gives 4, one past the end, and is pulled back to 3. NaN must also end in a valid
    // cell.
    struct Case {
        float nx, nz;
        int layer;
    } cases[] = {
        {0.9f, 0.9f, 2},  {1.f, 1.f, 2}, // the far edge belongs to the last cell
        {5.f, 9.f, 2},                   // clamped into the map
        {0.1f, 0.1f, 0},                 // tie: the first layer
        {-4.f, -1.f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f, 0},
    };
    for (auto& c : cases) EXPECT_EQ(data.DominantLayerAt(c.nx, c.nz), c.layer) << c.nx << ", " << c.nz;
    EXPECT_FLOAT_EQ(data.GetAlpha(9, 9, 0), 0.f);
}

TEST(Terrain, WorldPointsMapOntoTheDataFromTheCorner) {
    TestDevice d;
    auto& o = d.scene().CreateObject("Terrain");
    // The position is the terrain's low x and z corner, not its centre, so it covers x from -50 to
    // 50 and z from 100 to 300.
    o.GetTransform().SetPosition({-50.f, 5.f, 100.f});
    auto& t = o.AddComponent<Terrain>();
    t.Data().SetHeightmapResolution(2);
    t.Data().SetSize({100.f, 20.f, 200.f});
    t.Data().SetHeight(1, 0, 10.f);
    t.Data().SetHeight(1, 1, 10.f);
    // x = 0 is halfway across, between heights 0 and 10, giving 5; the terrain's own y adds
    // another 5. The y of the query plays no part.
    EXPECT_NEAR(t.SampleHeight({0.f, 999.f, 150.f}), 5.f + 5.f, 1e-4f);
    EXPECT_NEAR(t.SampleHeight({-1000.f, 0.f, 150.f}), 5.f, 1e-4f);
    t.Data().SetLayers({{"Sand"}, {"Grass"}});
    t.Data().SetAlphamapResolution(2);
    // The new cell has weight 1 for the first layer, so 2 makes the second one dominant.
    t.Data().SetAlpha(1, 1, 1, 2.f);
    EXPECT_EQ(t.DominantLayerAt({40.f, 0.f, 290.f}), 1);
    EXPECT_EQ(t.DominantLayerAt({400.f, 0.f, 900.f}), 1);
    EXPECT_EQ(t.DominantLayerAt({-40.f, 0.f, 110.f}), 0);
    t.Data().AddTreeInstance({.position = {0.5f, 0.f, 0.25f}});
    // Tree positions are normalized: x is -50 + 0.5 * 100 = 0 and z is 100 + 0.25 * 200 = 150.
    EXPECT_NEAR(t.TreeWorldPosition(0).x, 0.f, 1e-4f);
    EXPECT_NEAR(t.TreeWorldPosition(0).z, 150.f, 1e-4f);
    t.SetTreeDistance(-5.f);
    EXPECT_EQ(t.TreeDistance(), 0.f);
    EXPECT_EQ(Terrain::Under(d.scene(), {0.f, 0.f, 0.f}), &t) << "the only terrain, even off its edge";
}

} // namespace
} // namespace ew
