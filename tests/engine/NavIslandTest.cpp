/*
 * Walks agents across a generated island on a navigation mesh built from its geometry. One test
 * sends several walkers along crossing routes at the normal frame rate, and the other drives a
 * fast runner with very long steps. Both compare the final positions with the spawn points used as
 * goals.
 */
#include "content/island/IslandMap.h"
#include "content/island/IslandNavigation.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshService.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

namespace ew {
namespace {

using testkit::TestDevice;

TEST(NavIsland, AgentsCrossTheIslandBetweenSpawnPoints) {
    TestDevice d;
    const content::IslandMap map = content::GenerateIsland();
    NavMeshGeometry geometry;
    content::AddIslandGeometry(map, geometry);
    auto& nav = NavMeshService::Of(d.app);
    ASSERT_TRUE(nav.Build(geometry, content::IslandNavMeshSettings(map)));
    EXPECT_EQ(d.log.Count("[NavMesh] - Built the navigation mesh in "), 1);

    // Nothing walkable under the sea.
    NavMeshHit hit;
    // The search reaches 5 m round a point at sea level and must come back empty.
    EXPECT_FALSE(nav.SamplePosition({10.f, map.seaLevel, 10.f}, 5.f, hit));

    // East to west, north to south, and diagonally: four walkers at once.
    const std::pair<int, int> routes[] = {{0, 4}, {2, 6}, {1, 5}, {7, 3}};
    std::vector<NavMeshAgent*> agents;
    for (auto [from, to] : routes) {
        auto& o = d.scene().CreateObject("Walker");
        o.GetTransform().SetPosition(map.spawnPoints[from].position);
        auto& agent = o.AddComponent<NavMeshAgent>();
        agent.SetSpeed(8.f);
        agent.SetStoppingDistance(1.f);
        // Already true straight after AddComponent, before any frame, so a destination can be set
        // at once.
        ASSERT_TRUE(agent.IsOnNavMesh()) << "spawn point " << from;
        ASSERT_TRUE(agent.SetDestination(map.spawnPoints[to].position)) << from << " -> " << to;
        EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::Complete) << from << " -> " << to;
        Vector3 a = map.spawnPoints[from].position, b = map.spawnPoints[to].position;
        // A path cannot be shorter than the straight line across the ground. The factor 0.99
        // leaves one percent for goals and starts moved slightly onto the mesh.
        EXPECT_GT(agent.RemainingDistance(), glm::distance(Vector2(a.x, a.z), Vector2(b.x, b.z)) * 0.99f);
        agents.push_back(&agent);
    }
    // 4500 frames of 0.02 s are 90 seconds, enough for up to 720 m at 8 m/s.
    d.Frame(50 * 90);
    for (size_t i = 0; i < agents.size(); ++i) {
        Vector3 goal = map.spawnPoints[routes[i].second].position;
        Vector3 at = agents[i]->GetTransform().Position();
        // The stopping distance of 1 m plus a centimetre of slack.
        EXPECT_LE(agents[i]->RemainingDistance(), 1.01f) << "route " << i;
        EXPECT_LT(glm::distance(Vector2(at.x, at.z), Vector2(goal.x, goal.z)), 1.6f) << "route " << i;
        EXPECT_NEAR(at.y, map.GroundHeight(at.x, at.z), 0.6f) << "on the ground, route " << i;
    }
}

TEST(NavIsland, LongFramesStillFollowThePath) {
    TestDevice d;
    const content::IslandMap map = content::GenerateIsland();
    NavMeshGeometry geometry;
    content::AddIslandGeometry(map, geometry);
    ASSERT_TRUE(NavMeshService::Of(d.app).Build(geometry, content::IslandNavMeshSettings(map)));
    auto& o = d.scene().CreateObject("Runner");
    o.GetTransform().SetPosition(map.spawnPoints[1].position);
    auto& agent = o.AddComponent<NavMeshAgent>();
    agent.SetSpeed(12.f);
    agent.SetAcceleration(40.f);
    ASSERT_TRUE(agent.SetDestination(map.spawnPoints[5].position));
    // 200 steps make 60 seconds. A single step can be longer than a stretch between two path
    // corners, so the agent must carry on round them instead of overshooting.
    for (int i = 0; i < 200; ++i) d.app.Step(0.3f); // 3.6 m a step
    EXPECT_LT(agent.RemainingDistance(), 0.01f);
    Vector3 at = o.GetTransform().Position(), goal = map.spawnPoints[5].position;
    EXPECT_LT(glm::distance(Vector2(at.x, at.z), Vector2(goal.x, goal.z)), 1.1f);
}

} // namespace
} // namespace ew
