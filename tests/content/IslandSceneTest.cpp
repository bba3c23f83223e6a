#include "content/island/IslandMap.h"
#include "content/island/IslandScene.h"
#include "engine/nav/NavMeshService.h"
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
        Vector3 ground{s.position.x, s.position.y - 1.f, s.position.z};
        EXPECT_NEAR(terrain->SampleHeight(ground), map.GroundHeight(ground.x, ground.z), 0.01f);
        EXPECT_EQ(terrain->DominantLayerAt(ground), map.DominantLayer(ground.x, ground.z));
    }

    // The ground is solid where the map says it is.
    auto& physics = PhysicsWorld::Of(d.app);
    for (const IslandSpawnPoint& s : map.spawnPoints) {
        RaycastHit hit;
        ASSERT_TRUE(physics.Raycast(Ray{s.position + Vector3(0.f, 20.f, 0.f), Vec3::down}, hit, 100.f));
        EXPECT_NEAR(hit.point.y, s.position.y - 1.f, 0.05f);
        EXPECT_EQ(hit.collider.Get(), terrain->GetComponent<TerrainCollider>());
    }

    auto& nav = NavMeshService::Of(d.app);
    EXPECT_TRUE(nav.HasMesh());
    EXPECT_EQ(d.log.Count("[NavMesh] - Built the navigation mesh in "), 1);
    NavMeshPath path;
    ASSERT_TRUE(nav.CalculatePath(map.spawnPoints[0].position, map.spawnPoints[4].position, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
}

} // namespace
} // namespace ew::content
