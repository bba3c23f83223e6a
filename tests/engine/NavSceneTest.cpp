/*
 * Loads a registered scene and checks which of its colliders shape the navigation mesh. Yard sets
 * out the colliders and a NavMeshSurface whose callback gathers them; the test then asks
 * NavMeshService for nearby points and for paths across the blocks.
 */
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSceneGeometry.h"
#include "engine/nav/NavMeshService.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

namespace ew {
namespace {

using testkit::TestDevice;

SceneObject& Box(Scene& s, const char* name, const Vector3& at, const Vector3& size) {
    auto& o = s.CreateObject(name);
    o.GetTransform().SetPosition(at);
    o.AddComponent<BoxCollider>().SetSize(size);
    return o;
}

// A floor with three blocks across the way: a wall, a trigger and a pushable crate. Only the
// wall is an obstacle for the mesh.
void Yard(Scene& s) {
    // Centred half a metre down and 1 m thick, so its top lies at y = 0, the height of the sampled
    // points.
    Box(s, "Floor", {0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f});
    Box(s, "Wall", {-10.f, 1.5f, 0.f}, {20.f, 3.f, 1.f});
    Box(s, "Zone", {10.f, 1.5f, 0.f}, {20.f, 3.f, 1.f}).GetComponent<BoxCollider>()->SetTrigger(true);
    Box(s, "Crate", {10.f, 1.5f, 8.f}, {20.f, 3.f, 1.f}).AddComponent<RigidBody>();
    auto& nav = s.CreateObject("Navigation");
    nav.AddComponent<NavMeshSurface>(NavMeshBuildSettings{}, [](const Scene& scene, NavMeshGeometry& g) {
        GatherSceneGeometry(scene, g);
    });
}

TEST(NavScene, MeshComesFromStaticCollidersOnly) {
    TestDevice d;
    d.app.Scenes().Register(1, "Yard", Yard);
    ASSERT_TRUE(d.app.Scenes().LoadSceneNow(1));
    auto& nav = NavMeshService::Of(d.app);
    ASSERT_TRUE(nav.HasMesh());

    NavMeshHit hit;
    // The wall covers z -0.5 to 0.5, so from its middle the nearest floor is at least 0.5 m off,
    // out of reach of 0.4 m.
    EXPECT_FALSE(nav.SamplePosition({-10.f, 0.f, 0.f}, 0.4f, hit)) << "the wall cuts the floor";
    EXPECT_TRUE(nav.SamplePosition({10.f, 0.f, 0.f}, 0.4f, hit)) << "a trigger does not";
    EXPECT_TRUE(nav.SamplePosition({10.f, 0.f, 8.f}, 0.4f, hit)) << "nor does a moving crate";

    NavMeshPath path;
    // The wall runs from the floor's edge at x = -20 to x = 0, leaving only that end to go round.
    ASSERT_TRUE(nav.CalculatePath({-10.f, 0.f, -5.f}, {-10.f, 0.f, 5.f}, path));
    EXPECT_GT(path.Length(), 10.f) << "round the wall";
    ASSERT_TRUE(nav.CalculatePath({10.f, 0.f, -5.f}, {10.f, 0.f, 5.f}, path));
    EXPECT_NEAR(path.Length(), 10.f, 0.1f) << "straight through the trigger";
}

} // namespace
} // namespace ew
