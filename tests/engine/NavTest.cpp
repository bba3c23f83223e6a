/*
 * Tests the navigation mesh and its agents on hand-made geometry, with no colliders involved. Yard
 * supplies the triangles, and NavDevice builds them into the app's NavMeshService before an agent
 * is created. The tests query the service directly for points and paths, or place an agent, give
 * it a destination and run frames to watch it walk, brake, warp and simulate apart from its
 * object. The expected numbers come from Yard's measurements and a frame of 0.02 s, so a change to
 * either shifts them.
 */
#include "engine/math/MathUtil.h"
#include "engine/math/Rotation.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshService.h"
#include "engine/nav/NavMeshSurface.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ew {
namespace {

using testkit::TestDevice;

// A 40 m square floor with a 20 m wall across its middle (x from -10 to 10 at z = 0) and a
// separate platform far off that nothing can reach.
NavMeshGeometry Yard() {
    NavMeshGeometry g;
    int a = g.AddVertex({-20.f, 0.f, -20.f}), b = g.AddVertex({20.f, 0.f, -20.f});
    int c = g.AddVertex({-20.f, 0.f, 20.f}), d = g.AddVertex({20.f, 0.f, 20.f});
    // Both triangles are wound so that their normals point up: for the first, (c - a) x (b - a) is
    // (0, 1600, 0). Swapping two corners would turn the floor face down.
    g.AddTriangle(a, c, b);
    g.AddTriangle(b, c, d);
    g.AddBox({0.f, 1.5f, 0.f}, {20.f, 3.f, 1.f}, Matrix4(1.f));
    // The top is level with the floor at y = 0, but the box starts at x = 55 and the floor ends at
    // x = 20, which leaves a gap of 35 m.
    g.AddBox({60.f, -0.5f, 0.f}, {10.f, 1.f, 10.f}, Matrix4(1.f));
    return g;
}

struct NavDevice : TestDevice {
    // The mesh must exist before Agent() adds a component, because an agent without one refuses
    // destinations. The check is an EXPECT since a fatal gtest assertion cannot be used in a
    // constructor.
    NavDevice() { EXPECT_TRUE(NavMeshService::Of(app).Build(Yard())); }
    NavMeshAgent& Agent(const Vector3& at, const char* name = "Wolf") {
        auto& o = scene().CreateObject(name);
        // The position is set before the component is added, so the agent starts from there and
        // not from the object's default place.
        o.GetTransform().SetPosition(at);
        return o.AddComponent<NavMeshAgent>();
    }
    NavMeshService& nav() { return NavMeshService::Of(app); }
};

TEST(NavMesh, BuildIsLoggedAndNearestPointsAreSampledWithinTheRadius) {
    NavDevice d;
    EXPECT_GT(d.nav().PolygonCount(), 0);
    EXPECT_EQ(d.log.Count("[NavMesh] - Built the navigation mesh in "), 1);

    NavMeshHit hit;
    ASSERT_TRUE(d.nav().SamplePosition({5.f, 1.f, 10.f}, 2.f, hit));
    // The height gets a wider tolerance than x because the built mesh need not lie exactly on the
    // source triangles.
    EXPECT_NEAR(hit.position.y, 0.f, 0.25f);
    EXPECT_NEAR(hit.position.x, 5.f, 0.05f);
    EXPECT_NEAR(hit.distance, 1.f, 0.25f);
    struct Case { Vector3 point; float radius; bool found; const char* why; };
    // Each row lies on one side of a limit. The wall is 0.5 m deep on either side of z = 0, so 0.4
    // m from its middle finds nothing, while z = 1.2 is already 0.7 m clear of its face. The
    // platform row shows that sampling does not ask whether a point can be reached from the floor.
    const Case cases[] = {
        {{5.f, 10.f, 10.f}, 2.f, false, "too high above the floor"},
        {{0.f, 1.f, 0.f}, 0.4f, false, "inside the wall, the floor is farther than 0.4 m"},
        {{0.f, 1.f, 1.2f}, 2.f, true, "beside the wall"},
        {{19.9f, 0.f, 19.9f}, 0.2f, false, "the agent radius is kept clear of the edge"},
        {{5.f, 0.f, 10.f}, -1.f, false, "negative radius"},
        {{std::nanf(""), 0.f, 0.f}, 2.f, false, "not a number"},
        {{60.f, 0.f, 0.f}, 1.f, true, "the far platform"},
    };
    for (const Case& c : cases) EXPECT_EQ(d.nav().SamplePosition(c.point, c.radius, hit), c.found) << c.why;
}

TEST(NavMesh, PathsGoRoundTheWallAndAreLongerThanTheStraightLine) {
    NavDevice d;
    NavMeshPath path;
    ASSERT_TRUE(d.nav().CalculatePath({0.f, 0.f, -8.f}, {0.f, 0.f, 8.f}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u) << "a bend round the wall's end";
    // The shortest line hugging the wall's corners is 12.5 + 1 + 12.5 = 26 m, from (0, -8) to (10,
    // -0.5), across, and on to (0, 8). The clearance kept for the agent makes the real path longer
    // than that.
    EXPECT_GT(path.Length(), 16.f + 10.f);
    for (const Vector3& c : path.corners) EXPECT_TRUE(std::fabs(c.x) > 10.f || std::fabs(c.z) > 0.5f);

    // An unreachable goal still returns true with a path; the status alone tells it from a
    // complete one. Only an end point that finds no mesh, as below, makes the call fail.
    ASSERT_TRUE(d.nav().CalculatePath({0.f, 0.f, -8.f}, {60.f, 0.f, 0.f}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial) << "the platform cannot be reached";
    EXPECT_FALSE(d.nav().CalculatePath({0.f, 50.f, -8.f}, {0.f, 0.f, 8.f}, path)) << "start far off the mesh";
}

TEST(NavMesh, AgentKnowsItsRemainingDistanceAtOnceAndWalksThere) {
    NavDevice d;
    auto& agent = d.Agent({0.f, 0.f, -8.f});
    agent.SetStoppingDistance(0.5f);
    ASSERT_TRUE(agent.SetDestination({0.f, 0.f, 8.f}));
    NavMeshPath path;
    // A second query between the same points gives the length to compare with; no frame has run
    // yet, so the agent has not moved.
    d.nav().CalculatePath({0.f, 0.f, -8.f}, {0.f, 0.f, 8.f}, path);
    EXPECT_NEAR(agent.RemainingDistance(), path.Length(), 1e-3f) << "valid on the frame it was set";
    EXPECT_TRUE(agent.HasPath());
    EXPECT_FALSE(agent.PathPending());

    d.Frame();
    EXPECT_GT(glm::length(agent.Velocity()), 0.f);
    EXPECT_LT(agent.RemainingDistance(), path.Length());
    d.Frame(50);
    float speed = glm::length(agent.Velocity());
    EXPECT_NEAR(speed, agent.Speed(), 1e-3f) << "up to speed after a second";
    // Facing where it goes.
    Vector3 forward = agent.GetTransform().Forward();
    // Height is left out, so a slight slope in the mesh does not count against the facing. A dot
    // product of 0.95 allows about 18 degrees of error.
    Vector3 flat = glm::normalize(Vector3(agent.Velocity().x, 0.f, agent.Velocity().z));
    EXPECT_GT(glm::dot(forward, flat), 0.95f);

    // Ten seconds at 3.5 m/s cover 35 m, more than the way round the wall.
    d.Frame(50 * 10);
    EXPECT_LE(agent.RemainingDistance(), agent.StoppingDistance() + 1e-3f);
    EXPECT_NEAR(agent.RemainingDistance(), agent.StoppingDistance(), 0.05f) << "stops at the stopping distance";
    EXPECT_EQ(agent.Velocity(), Vec3::zero);
    Vector3 at = agent.GetTransform().Position();
    EXPECT_NEAR(glm::distance(at, Vector3(0.f, 0.f, 8.f)), 0.5f, 0.1f);
    EXPECT_NEAR(at.y, 0.f, 0.25f) << "on the floor";
}

TEST(NavMesh, StopBrakesAndResumeGoesOn) {
    NavDevice d;
    auto& agent = d.Agent({-15.f, 0.f, -15.f});
    // The line at z = -15 runs clear of the wall, so the path is a straight 30 m.
    ASSERT_TRUE(agent.SetDestination({15.f, 0.f, -15.f}));
    d.Frame(100);
    float left = agent.RemainingDistance();
    agent.Stop();
    d.Frame(50);
    EXPECT_EQ(agent.Velocity(), Vec3::zero) << "3.5 m/s is braked away at 8 m/s2 within a second";
    EXPECT_TRUE(agent.HasPath());
    float stoppedAt = agent.RemainingDistance();
    EXPECT_LT(stoppedAt, left);
    // Braking from 3.5 m/s at 8 m/s2 takes 3.5 * 3.5 / 16, about 0.77 m.
    EXPECT_GT(stoppedAt, left - 1.f) << "braking takes under a metre";
    d.Frame(25);
    // Compared exactly: a stopped agent must not creep at all. The path is kept, which is why
    // Resume needs no new destination.
    EXPECT_EQ(agent.RemainingDistance(), stoppedAt);
    agent.Resume();
    d.Frame(50 * 10);
    EXPECT_NEAR(agent.RemainingDistance(), 0.f, 1e-3f);
    EXPECT_NEAR(agent.GetTransform().Position().x, 15.f, 0.05f);
}

TEST(NavMesh, WarpAndMeshlessAgentsAreRefusedWithAReason) {
    // A plain TestDevice builds no mesh, so this agent has nothing to stand on.
    TestDevice bare;
    auto& o = bare.scene().CreateObject("Ghost");
    auto& lost = o.AddComponent<NavMeshAgent>();
    EXPECT_FALSE(lost.SetDestination({1.f, 0.f, 1.f}));
    EXPECT_FALSE(lost.IsOnNavMesh());
    EXPECT_TRUE(bare.log.Contains(LogLevel::Warning,
                                  "[NavMeshAgent] - 'Ghost' is not on a navigation mesh; the destination was not set."));

    NavDevice d;
    auto& agent = d.Agent({-15.f, 0.5f, 10.f});
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_NEAR(agent.GetTransform().Position().y, 0.f, 0.25f) << "snapped onto the floor";
    EXPECT_FALSE(agent.Warp({0.f, 40.f, 0.f}));
    EXPECT_TRUE(d.log.Contains(LogLevel::Warning,
                               "[NavMeshAgent] - 'Wolf' cannot be warped to (0.00, 40.00, 0.00): no navigation mesh there."));
    // Sets a path first, so that the successful warp below has one to drop.
    ASSERT_TRUE(agent.SetDestination({15.f, 0.f, 10.f}));
    ASSERT_TRUE(agent.Warp({12.f, 0.f, -12.f}));
    EXPECT_FALSE(agent.HasPath()) << "a warp drops the path";
    EXPECT_NEAR(agent.GetTransform().Position().x, 12.f, 0.05f);
    // Without a path the remaining distance is 0, the same as on arrival, so callers need HasPath
    // to tell the two apart.
    EXPECT_EQ(agent.RemainingDistance(), 0.f);
}

TEST(NavMesh, SimulatedPositionWithoutMovingTheObject) {
    NavDevice d;
    auto& agent = d.Agent({-15.f, 0.f, 10.f});
    agent.SetUpdatePosition(false);
    agent.SetUpdateRotation(false);
    Quaternion facing = agent.GetTransform().Rotation();
    // Read after the agent was added, so any snap onto the mesh is already in the value that must
    // stay unchanged.
    const Vector3 body = agent.GetTransform().Position();
    ASSERT_TRUE(agent.SetDestination({15.f, 0.f, 10.f}));
    d.Frame(50);
    EXPECT_EQ(agent.GetTransform().Position(), body);
    EXPECT_EQ(agent.GetTransform().Rotation(), facing);
    Vector3 next = agent.NextPosition();
    EXPECT_GT(next.x, -13.f);

    // Pulled back toward the object, the way creatures keep their agent close.
    agent.SetNextPosition(body + Vector3(0.5f, 0.f, 0.f));
    // The object stands at x = -15, so half a metre on is -14.5, and from there to the goal at 15
    // is 29.5 m.
    EXPECT_NEAR(agent.NextPosition().x, -14.5f, 0.05f);
    EXPECT_NEAR(agent.RemainingDistance(), 29.5f, 0.1f) << "the path continues from the new position";
    // Moved into the wall, it stays on the mesh.
    agent.SetNextPosition({0.f, 0.f, 9.f});
    // The target is the middle of the wall. The result must lie more than 0.5 m from z = 0,
    // outside the wall's thickness.
    agent.SetNextPosition({0.f, 0.f, 0.f});
    EXPECT_GT(std::fabs(agent.NextPosition().z), 0.5f);
}

TEST(NavMesh, SurfaceBuildsWithTheSceneAndLeavesWithIt) {
    TestDevice d;
    d.app.Scenes().Register(1, "Yard", [](Scene& s) {
        auto& o = s.CreateObject("Navigation");
        // The callback ignores the scene and hands over Yard's geometry, so the surface gets a
        // mesh without any colliders.
        o.AddComponent<NavMeshSurface>(NavMeshBuildSettings{}, [](const Scene&, NavMeshGeometry& g) { g = Yard(); });
        auto& wolf = s.CreateObject("Wolf");
        wolf.GetTransform().SetPosition({-15.f, 0.f, -15.f});
        wolf.AddComponent<NavMeshAgent>();
    });
    d.app.Scenes().Register(0, "Menu", [](Scene&) {});
    ASSERT_TRUE(d.app.Scenes().LoadSceneNow(1));
    // The service belongs to the app and not to the scene, so this reference is still good after
    // the second load.
    auto& nav = NavMeshService::Of(d.app);
    EXPECT_TRUE(nav.HasMesh());
    auto* wolf = d.scene().FindFirstComponent<NavMeshAgent>();
    ASSERT_NE(wolf, nullptr);
    EXPECT_TRUE(wolf->SetDestination({15.f, 0.f, -15.f}));
    d.Frame(10);
    EXPECT_LT(wolf->RemainingDistance(), 30.f);

    ASSERT_TRUE(d.app.Scenes().LoadSceneNow(0));
    // The menu scene has no surface, so the old mesh must go with the scene that brought it.
    EXPECT_FALSE(nav.HasMesh());
}

} // namespace
} // namespace ew
