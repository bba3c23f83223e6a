/*
 * Runs navigation agents on a small walled floor to see how avoidance changes their movement. Each
 * test builds the mesh through a shared device, places agents, sets goals and steps frames, then
 * measures spacing, arrival and how many agents the service holds in its crowd. Agents that avoid
 * take a place in that crowd, while the others walk without one.
 */
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshService.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ew {
namespace {

using testkit::TestDevice;

// A 40 m square floor with a 20 m wall across its middle (x from -10 to 10 at z = 0).
NavMeshGeometry WalledFloor() {
    NavMeshGeometry g;
    int a = g.AddVertex({-20.f, 0.f, -20.f}), b = g.AddVertex({20.f, 0.f, -20.f});
    int c = g.AddVertex({-20.f, 0.f, 20.f}), d = g.AddVertex({20.f, 0.f, 20.f});
    // Both triangles are wound so that their normals point up (+y).
    g.AddTriangle(a, c, b);
    g.AddTriangle(b, c, d);
    // Centre and full size: the wall stands from y = 0 to 3 and is 1 m thick, from z = -0.5 to
    // 0.5. The floor beyond x = -10 and 10 stays open as a way round.
    g.AddBox({0.f, 1.5f, 0.f}, {20.f, 3.f, 1.f}, Matrix4(1.f));
    return g;
}

// The mesh is built in the constructor, so it is there before any agent is added. The agent
// pointers are not owning and dangle once an agent is destroyed, so Closest must not be called
// after that.
struct CrowdDevice : TestDevice {
    CrowdDevice() { EXPECT_TRUE(NavMeshService::Of(app).Build(WalledFloor())); }
    NavMeshAgent& Agent(const Vector3& at, bool avoid) {
        auto& o = scene().CreateObject("Boar");
        o.GetTransform().SetPosition(at);
        auto& agent = o.AddComponent<NavMeshAgent>();
        agent.SetAvoidance(avoid);
        agent.SetRadius(0.5f);
        agents.push_back(&agent);
        return agent;
    }
    NavMeshService& nav() { return NavMeshService::Of(app); }
    // The closest two agents stand this far apart (across the ground).
    float Closest() const {
        // With fewer than two agents this largest float is returned unchanged.
        float best = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < agents.size(); ++i)
            for (std::size_t j = i + 1; j < agents.size(); ++j) {
                const Vector3 a = agents[i]->GetTransform().Position(), b = agents[j]->GetTransform().Position();
                best = std::min(best, glm::distance(Vector2(a.x, a.z), Vector2(b.x, b.z)));
            }
        return best;
    }
    std::vector<NavMeshAgent*> agents;
};

TEST(NavCrowd, AgentsSentToOnePointStandRoundItOnlyWhenTheyAvoid) {
    struct Case { bool avoid; const char* why; };
    for (const Case c : {Case{false, "without avoidance they stack"}, Case{true, "with it they stand apart"}}) {
        CrowdDevice d;
        for (int i = 0; i < 5; ++i) {
            // Five agents start in a row 2 m apart, from x = -4 to 4, all 6 m or more from the
            // shared goal.
            NavMeshAgent& agent = d.Agent({-4.f + 2.f * static_cast<float>(i), 0.f, -12.f}, c.avoid);
            agent.SetStoppingDistance(0.1f);
            ASSERT_TRUE(agent.SetDestination({0.f, 0.f, -6.f}));
        }
        // 50 frames of 0.02 s make a second, so this is 8 seconds.
        d.Frame(50 * 8);
        const float closest = d.Closest();
        if (c.avoid) {
            EXPECT_GT(closest, 0.8f) << c.why << ": two radii of 0.5 m, give or take the crowd's give";
            EXPECT_EQ(d.nav().CrowdCount(), 5);
        } else {
            EXPECT_LT(closest, 0.3f) << c.why;
            EXPECT_EQ(d.nav().CrowdCount(), 0);
        }
        for (NavMeshAgent* agent : d.agents)
            EXPECT_LT(glm::distance(agent->GetTransform().Position(), Vector3(0.f, 0.f, -6.f)), 3.f)
                << c.why << ": every one got to the point";
    }
}

TEST(NavCrowd, TwoAgentsWalkingHeadOnPassEachOtherAndBothArrive) {
    CrowdDevice d;
    NavMeshAgent& west = d.Agent({-8.f, 0.f, -10.f}, true);
    NavMeshAgent& east = d.Agent({8.f, 0.f, -10.f}, true);
    ASSERT_TRUE(west.SetDestination({8.f, 0.f, -10.f}));
    ASSERT_TRUE(east.SetDestination({-8.f, 0.f, -10.f}));
    float closest = std::numeric_limits<float>::max();
    for (int f = 0; f < 50 * 12; ++f) {
        d.Frame();
        // Sampled each frame, because the agents meet midway and are far apart again by the end.
        closest = std::min(closest, d.Closest());
    }
    EXPECT_GT(closest, 0.8f) << "they never walk into each other";
    EXPECT_LT(west.RemainingDistance(), 0.3f);
    EXPECT_LT(east.RemainingDistance(), 0.3f);
    EXPECT_LT(glm::distance(west.GetTransform().Position(), Vector3(8.f, 0.f, -10.f)), 0.5f);
    EXPECT_LT(glm::distance(east.GetTransform().Position(), Vector3(-8.f, 0.f, -10.f)), 0.5f);
}

TEST(NavCrowd, AnAvoidingAgentStillFollowsItsPathRoundTheWall) {
    CrowdDevice d;
    NavMeshAgent& agent = d.Agent({0.f, 0.f, -8.f}, true);
    agent.SetStoppingDistance(0.5f);
    // Start and goal face each other across the middle of the wall, so the straight line is
    // blocked and the path must go round an end.
    ASSERT_TRUE(agent.SetDestination({0.f, 0.f, 8.f}));
    bool throughWall = false;
    for (int f = 0; f < 50 * 20; ++f) {
        d.Frame();
        const Vector3 at = agent.GetTransform().Position();
        // The x limit stays half a metre inside the wall's ends, so cutting close round a corner
        // does not count as passing through.
        if (std::fabs(at.x) < 9.5f && std::fabs(at.z) < 0.5f) throughWall = true;
    }
    EXPECT_FALSE(throughWall);
    EXPECT_LE(agent.RemainingDistance(), agent.StoppingDistance() + 0.05f);
    EXPECT_LT(glm::distance(agent.GetTransform().Position(), Vector3(0.f, 0.f, 8.f)), 0.7f);
    EXPECT_EQ(agent.Velocity(), Vec3::zero) << "it stands once there";
}

TEST(NavCrowd, AnAgentThatGoesOrStopsAvoidingLeavesTheCrowd) {
    CrowdDevice d;
    NavMeshAgent& first = d.Agent({-2.f, 0.f, -10.f}, true);
    NavMeshAgent& second = d.Agent({2.f, 0.f, -10.f}, true);
    d.Frame();
    EXPECT_EQ(d.nav().CrowdCount(), 2);
    second.SetAvoidance(false);
    // The count is read after a frame has run, giving the agent's change time to reach the crowd.
    d.Frame();
    EXPECT_EQ(d.nav().CrowdCount(), 1);
    d.app.Destroy(first.GetObject());
    d.Frame(2);
    EXPECT_EQ(d.nav().CrowdCount(), 0);
    // A new mesh makes a new crowd; the agent that stayed takes a place in it.
    second.SetAvoidance(true);
    // The mesh is replaced while the second agent lives, so it has to join the new crowd without
    // being created again.
    ASSERT_TRUE(d.nav().Build(WalledFloor()));
    d.Frame(2);
    EXPECT_EQ(d.nav().CrowdCount(), 1);
}

} // namespace
} // namespace ew
