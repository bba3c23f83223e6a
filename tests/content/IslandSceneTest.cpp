/*
 * Checks the island once it is a loaded scene, with the generated map as the yardstick for what
 * the engine's services report. Each test generates a map, registers a scene whose builder reads
 * that map by reference, and loads it at once, so the map has to outlive the load. The first test
 * compares terrain data, solid ground and navigation with the map. The second drives walkers
 * outward and expects the border to hold them.
 */
#include "content/island/IslandMap.h"
#include "content/island/IslandScene.h"
#include "engine/nav/NavMeshService.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/terrain/Terrain.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

namespace ew::content {
namespace {

TEST(IslandScene, TerrainHoldsTheMapAndTheMeshIsBuiltAtLoad) {
    testkit::TestDevice d;
    const IslandMap map = GenerateIsland();
    d.app.Scenes().Register(1, "Island", [&map](Scene& s) { BuildIslandTerrain(s, map); });
    ASSERT_TRUE(d.app.Scenes().LoadSceneNow(1));

    auto* terrain = d.scene().FindFirstComponent<Terrain>();
    ASSERT_NE(terrain, nullptr);
    EXPECT_NE(terrain->GetComponent<TerrainCollider>(), nullptr);
    const TerrainData& data = terrain->Data();
    EXPECT_EQ(data.NormalizedHeights(), map.heights);
    EXPECT_EQ(data.TreeInstanceCount(), static_cast<int>(map.trees.size()));
    ASSERT_EQ(data.TreePrototypes().size(), map.treePrototypes.size());
    for (const IslandSpawnPoint& s : map.spawnPoints) {
        // Spawn points float 1 above the ground, so the surface is found 1 below them.
        Vector3 ground{s.position.x, s.position.y - 1.f, s.position.z};
        EXPECT_NEAR(terrain->SampleHeight(ground), map.GroundHeight(ground.x, ground.z), 0.01f);
        EXPECT_EQ(terrain->DominantLayerAt(ground), map.DominantLayer(ground.x, ground.z));
    }

    // The ground is solid where the map says it is.
    auto& physics = PhysicsWorld::Of(d.app);
    // The ray starts 21 above the ground and must meet the terrain collider first. Any other solid
    // thing over a spawn point would be hit instead and fail the test.
    for (const IslandSpawnPoint& s : map.spawnPoints) {
        RaycastHit hit;
        ASSERT_TRUE(physics.Raycast(Ray{s.position + Vector3(0.f, 20.f, 0.f), Vec3::down}, hit, 100.f));
        EXPECT_NEAR(hit.point.y, s.position.y - 1.f, 0.05f);
        EXPECT_EQ(hit.collider.Get(), terrain->GetComponent<TerrainCollider>());
    }

    auto& nav = NavMeshService::Of(d.app);
    EXPECT_TRUE(nav.HasMesh());
    // Counted before any path is asked for, so the one build must have happened during the load.
    EXPECT_EQ(d.log.Count("[NavMesh] - Built the navigation mesh in "), 1);
    NavMeshPath path;
    ASSERT_TRUE(nav.CalculatePath(map.spawnPoints[0].position, map.spawnPoints[4].position, path));
    // A path being returned is not enough: its status must also say that it goes the whole way.
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
}

// Walking out along the sea floor past the terrain's border: the walker is held at the border
// on every side instead of falling off the world.
TEST(IslandScene, NoOneWalksOffTheWorld) {
    testkit::TestDevice d;
    const IslandMap map = GenerateIsland();
    d.app.Scenes().Register(1, "Island", [&map](Scene& s) { BuildIslandTerrain(s, map); });
    ASSERT_TRUE(d.app.Scenes().LoadSceneNow(1));

    // The x size serves both axes, so these starting points rely on a square map with its corner
    // at the origin.
    const float mid = map.size.x * 0.5f;
    const float near = 6.f, far = map.size.x - 6.f;
    struct Case {
        const char* side;
        Vector3 start;
        Vector3 heading;
    };
    // The corner heading has unit length like the others, so that walker also covers 30 in all,
    // about 21 along each axis, with only 6 to the border.
    const Case cases[] = {
        {"west", {near, 0.f, mid}, {-1.f, 0.f, 0.f}},
        {"east", {far, 0.f, mid}, {1.f, 0.f, 0.f}},
        {"south", {mid, 0.f, near}, {0.f, 0.f, -1.f}},
        {"north", {mid, 0.f, far}, {0.f, 0.f, 1.f}},
        {"corner", {near, 0.f, near}, {-0.7071f, 0.f, -0.7071f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        SceneObject& walker = d.scene().CreateObject("Walker");
        const float ground = map.GroundHeight(c.start.x, c.start.z);
        walker.GetTransform().SetPosition({c.start.x, ground + 0.1f, c.start.z});
        CharacterController& cc = walker.AddComponent<CharacterController>();
        cc.SetCenter({0.f, 1.f, 0.f});
        for (int i = 0; i < 250; ++i) { // 5 s at 6 m/s: 30 m, well past the border
            // The downward part is a steady speed, not a growing one. It keeps the walker on the
            // sloping sea floor, and it would carry anyone who got past the border downward.
            cc.Move((c.heading * 6.f + Vector3(0.f, -9.8f, 0.f)) * testkit::TestDevice::kFrame);
            d.Frame(1);
        }
        const Vector3 at = walker.GetTransform().Position();
        EXPECT_GE(at.x, map.position.x - 0.01f);
        EXPECT_LE(at.x, map.position.x + map.size.x + 0.01f);
        EXPECT_GE(at.z, map.position.z - 0.01f);
        EXPECT_LE(at.z, map.position.z + map.size.z + 0.01f);
        // Staying inside the border is not enough, as a walker might also drop through. One that
        // lost its footing after the first second would fall for 4 s at 9.8, roughly 39, far more
        // than the 0.5 allowed.
        EXPECT_GT(at.y, map.GroundHeight(at.x, at.z) - 0.5f) << "still on the sea floor";
        // Each walker is removed and a frame run before the next case, so that no walker meets an
        // earlier one.
        d.app.Destroy(walker);
        d.Frame(1);
    }
}

} // namespace
} // namespace ew::content
