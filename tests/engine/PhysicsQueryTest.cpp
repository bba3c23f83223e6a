/*
 * Fires rays at small hand-built scenes and checks which collider each one reports and at what
 * point, distance and normal. Every test builds its own PhysicsScene, so nothing carries over;
 * several then run a table of cases through the same checks and print the case name on failure.
 * Others move, edit, disable or relayer objects between queries and expect the very next query to
 * see the change, with no physics step or sync call in between. The expected numbers are worked
 * out by hand from poses and sizes, and points are compared to within 2 mm.
 */
#include "PhysicsTestScene.h"
#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "testkit/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ew {
namespace {

using testkit::Down;
using testkit::PhysicsScene;
using testkit::VecNear;

// A square in the xz plane centred on the origin, 2 * half metres on a side, made of two triangles
// that share the diagonal x == z. A ray meant to hit one triangle must stay off that diagonal, as
// the Mesh case does at local (1, -1).
std::shared_ptr<CollisionMesh> Quad(float half) {
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->vertices = {{-half, 0.f, -half}, {half, 0.f, -half}, {half, 0.f, half}, {-half, 0.f, half}};
    // Wound so the faces look up (clockwise seen from above, as left-handed engines wind fronts).
    mesh->indices = {0, 2, 1, 0, 3, 2};
    return mesh;
}

// The colliders stand 10 m apart along x so that each ray meets only its own. A ray that missed
// would go on towards the terrain below, and the name check would show it.
TEST(PhysicsRaycast, HitsEachColliderKindAtItsSurface) {
    PhysicsScene s;
    s.Box("Box", {0.f, 0.f, 0.f}, {2.f, 2.f, 2.f});
    s.Sphere("Sphere", {10.f, 0.f, 0.f}, 1.5f);
    auto& cap = s.Object("Capsule", {20.f, 0.f, 0.f}).AddComponent<CapsuleCollider>();
    cap.SetRadius(0.5f);
    // The height includes both round ends: 3 m tall and centred on y 0, the capsule tops out at
    // 1.5, not at 1.5 + 0.5.
    cap.SetHeight(3.f);
    auto& mesh = s.Object("Mesh", {30.f, 1.f, 0.f}).AddComponent<MeshCollider>();
    mesh.SetMesh(Quad(2.f));
    auto& hull = s.Object("Hull", {40.f, 0.f, 0.f}).AddComponent<MeshCollider>();
    auto tetra = std::make_shared<CollisionMesh>();
    // The base lies at y 0 and the apex at (0, 2, 0), so the ray at x 40 comes down on the tip at
    // y 2.
    tetra->vertices = {{-1.f, 0.f, -1.f}, {1.f, 0.f, -1.f}, {0.f, 0.f, 1.f}, {0.f, 2.f, 0.f}};
    tetra->indices = {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0};
    hull.SetMesh(tetra);
    hull.SetConvex(true);
    // Heights count from the terrain's corner, so -20 + 10 gives -10. The ground spans -100 to 100
    // in x and z and so lies under every other collider.
    s.MakeTerrain({-100.f, -20.f, -100.f}, 200.f, 40.f, 33, [](float, float) { return 10.f; }); // ground at y -10

    struct Case {
        const char* name;
        Vector3 from;
        float surfaceY;
    } cases[] = {
        {"Box", {0.5f, 10.f, 0.3f}, 1.f},
        {"Sphere", {10.f, 10.f, 0.f}, 1.5f},
        {"Capsule", {20.f, 10.f, 0.f}, 1.5f},
        {"Mesh", {31.f, 10.f, -1.f}, 1.f},
        {"Hull", {40.f, 10.f, 0.f}, 2.f},
        {"Terrain", {60.f, 10.f, 60.f}, -10.f},
    };
    for (auto& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(s.world.Raycast(Down(c.from), hit)) << c.name;
        EXPECT_EQ(hit.object->Name(), c.name);
        EXPECT_NEAR(hit.point.y, c.surfaceY, 2e-3f) << c.name;
        EXPECT_NEAR(hit.distance, c.from.y - c.surfaceY, 2e-3f) << c.name;
        EXPECT_TRUE(VecNear(hit.normal, Vec3::up, 2e-3f)) << c.name;
        // No object here has a RigidBody, so a hit must not report one.
        EXPECT_FALSE(hit.rigidBody) << c.name;
        // Mesh and terrain hits name the triangle they met. The convex hull, though built from
        // triangles too, gives -1 like the box, sphere and capsule.
        if (std::string(c.name) == "Mesh" || std::string(c.name) == "Terrain") EXPECT_GE(hit.triangleIndex, 0) << c.name;
        else EXPECT_EQ(hit.triangleIndex, -1) << c.name;
    }

    // A sideways ray: the box's face, and the normal faces the ray.
    RaycastHit side;
    // The box spans x -1 to 1, so its near face is 9 m from x -10. The 8.9 m ray further down
    // stops 0.1 m short of it.
    ASSERT_TRUE(s.world.Raycast(Ray{{-10.f, 0.f, 0.f}, Vec3::right}, side, 100.f));
    EXPECT_EQ(side.object->Name(), "Box");
    EXPECT_TRUE(VecNear(side.point, {-1.f, 0.f, 0.f}, 2e-3f));
    EXPECT_TRUE(VecNear(side.normal, Vec3::left, 2e-3f));
    // Too short to reach it; a zero direction or negative length is no ray at all.
    EXPECT_FALSE(s.world.Raycast(Ray{{-10.f, 0.f, 0.f}, Vec3::right}, 8.9f));
    EXPECT_FALSE(s.world.Raycast(Ray{{-10.f, 0.f, 0.f}, Vec3::zero}, 100.f));
    EXPECT_FALSE(s.world.Raycast(Ray{{-10.f, 0.f, 0.f}, Vec3::right}, -1.f));
    // An unnormalized direction still measures in metres.
    ASSERT_TRUE(s.world.Raycast(Ray{{-10.f, 0.f, 0.f}, {5.f, 0.f, 0.f}}, side, 100.f));
    // Counted in multiples of the direction (5, 0, 0) the distance would be 9 / 5 = 1.8; it must
    // stay 9.
    EXPECT_NEAR(side.distance, 9.f, 2e-3f);
}

TEST(PhysicsRaycast, RotatedScaledAndOffsetCollidersFollowTheirObject) {
    PhysicsScene s;
    auto& box = s.Box("Box", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
    box.SetCenter({0.f, 0.f, 2.f});
    SceneObject& o = box.GetObject();
    o.GetTransform().SetLocalScale({2.f, 2.f, 2.f});
    o.GetTransform().SetRotation(Euler(0.f, 90.f, 0.f)); // local +z is world +x
    // The centre (0, 0, 2) scaled to (0, 0, 4), turned to (4, 0, 0); the box is 2 m across.
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(Down({4.f, 10.f, 0.f}), hit));
    EXPECT_NEAR(hit.point.y, 1.f, 2e-3f);
    // The box covers x 3 to 5, so nothing is left above or below its object's own origin.
    EXPECT_FALSE(s.world.Raycast(Down({0.f, 10.f, 0.f})));

    // Moved by hand, it is found where it now is on the very next query.
    o.GetTransform().SetPosition({0.f, 0.f, 50.f});
    EXPECT_FALSE(s.world.Raycast(Down({4.f, 10.f, 0.f})));
    ASSERT_TRUE(s.world.Raycast(Down({4.f, 10.f, 50.f}), hit));
    // A child collider follows its parent's move.
    auto& child = s.Object("Child", {0.f, 0.f, 0.f});
    // The child keeps its local pose (0, 0, 0), so it sits on the parent's origin and takes on the
    // parent's scale of 2.
    child.GetTransform().SetParent(&o.GetTransform(), false);
    child.AddComponent<SphereCollider>().SetRadius(0.25f); // 0.5 m after the parent's scale
    o.GetTransform().SetPosition({100.f, 0.f, 0.f});
    // The parent's box now covers x 103 to 105, clear of this ray, so only the child can be hit.
    ASSERT_TRUE(s.world.Raycast(Down({100.f, 10.f, 0.f}), hit));
    EXPECT_EQ(hit.object->Name(), "Child");
    EXPECT_NEAR(hit.point.y, 0.5f, 2e-3f);
}

// Three boxes are stacked on the y axis with their tops at 0.5, 3.5 and 6.5. One downward ray
// crosses them all, so the first name it reports shows which ones the filters removed.
TEST(PhysicsRaycast, MasksLayersAndTriggers) {
    PhysicsScene s;
    // Layer 8 must have its name before Mask can look up "Player" below.
    s.world.Layers().SetName(8, "Player");
    s.Box("Floor", {0.f, 0.f, 0.f}, {10.f, 1.f, 10.f});
    s.Box("PlayerBox", {0.f, 3.f, 0.f}, {1.f, 1.f, 1.f}, 8);
    auto& water = s.Box("WaterZone", {0.f, 6.f, 0.f}, {4.f, 1.f, 4.f}, 4); // a built-in layer
    water.SetTrigger(true);

    LayerMask notPlayer = kAllLayers & ~s.world.Layers().Mask({"Player"});
    struct Case {
        const char* what;
        LayerMask mask;
        QueryTriggers triggers;
        bool globalHitsTriggers;
        const char* expected; // nullptr: no hit
    } cases[] = {
        {"everything", kAllLayers, QueryTriggers::UseGlobal, true, "WaterZone"},
        {"global off", kAllLayers, QueryTriggers::UseGlobal, false, "PlayerBox"},
        {"ignore triggers", kAllLayers, QueryTriggers::Ignore, true, "PlayerBox"},
        {"collide overrides global", kAllLayers, QueryTriggers::Collide, false, "WaterZone"},
        {"mask leaves the player out", notPlayer, QueryTriggers::Ignore, true, "Floor"},
        {"only water", s.world.Layers().Mask({"Water"}), QueryTriggers::UseGlobal, true, "WaterZone"},
        {"only water, no triggers", s.world.Layers().Mask({"Water"}), QueryTriggers::Ignore, true, nullptr},
        {"empty mask", 0u, QueryTriggers::Collide, true, nullptr},
    };
    for (auto& c : cases) {
        // The flag decides only the UseGlobal rows; Ignore and Collide must win over it, so their
        // rows set it the opposite way.
        s.world.SetQueriesHitTriggers(c.globalHitsTriggers);
        RaycastHit hit;
        bool any = s.world.Raycast(Down({0.f, 20.f, 0.f}), hit, 100.f, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(any) << c.what;
            continue;
        }
        ASSERT_TRUE(any) << c.what;
        EXPECT_EQ(hit.object->Name(), c.expected) << c.what;
    }
    // Hitting triggers must be on again, because the last check of this test expects the trigger
    // zone under default arguments.
    s.world.SetQueriesHitTriggers(true);

    // The layer of an object changed after the fact is used at once.
    s.Object("x", {}).SetLayer(0);
    // The zone leaves layer 4 for layer 8, so the Water mask no longer matches anything on the
    // ray.
    water.GetObject().SetLayer(8);
    EXPECT_FALSE(s.world.Raycast(Down({0.f, 20.f, 0.f}), 100.f, s.world.Layers().Mask({"Water"})));
    // Disabled colliders and inactive objects are not hit; enabled again, they are.
    water.SetEnabled(false);
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(Down({0.f, 20.f, 0.f}), hit));
    EXPECT_EQ(hit.object->Name(), "PlayerBox");
    // The zone is already disabled, so with the player box inactive the floor is the next thing
    // down.
    hit.object->SetActive(false);
    ASSERT_TRUE(s.world.Raycast(Down({0.f, 20.f, 0.f}), hit));
    EXPECT_EQ(hit.object->Name(), "Floor");
    water.SetEnabled(true);
    ASSERT_TRUE(s.world.Raycast(Down({0.f, 20.f, 0.f}), hit));
    EXPECT_EQ(hit.object->Name(), "WaterZone");
}

// From y 20 the surfaces at 8.5, 5, 1.5 and 0 lie at distances 11.5, 15, 18.5 and 20. The ray also
// leaves each solid through its far side, which must not add a second entry.
TEST(PhysicsRaycast, AllHitsComeNearestFirstOncePerCollider) {
    PhysicsScene s;
    // Samples are 100 / 16 = 6.25 m apart, so x = z = 0 falls exactly on sample (8, 8), a corner
    // shared by several triangles. The terrain must still be listed once.
    s.MakeTerrain({-50.f, 0.f, -50.f}, 100.f, 10.f, 17, [](float, float) { return 0.f; });
    s.Box("Top", {0.f, 8.f, 0.f}, {1.f, 1.f, 1.f});
    s.Sphere("Middle", {0.f, 4.f, 0.f}, 1.f).SetTrigger(true);
    s.Box("Low", {0.f, 1.f, 0.f}, {1.f, 1.f, 1.f});
    auto all = s.world.RaycastAll(Down({0.f, 20.f, 0.f}), 100.f);
    ASSERT_EQ(all.size(), 4u);
    const char* order[] = {"Top", "Middle", "Low", "Terrain"};
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].object->Name(), order[i]);
    EXPECT_NEAR(all[0].distance, 11.5f, 2e-3f);
    EXPECT_NEAR(all[3].distance, 20.f, 2e-3f);
    auto solid = s.world.RaycastAll(Down({0.f, 20.f, 0.f}), 100.f, kAllLayers, QueryTriggers::Ignore);
    EXPECT_EQ(solid.size(), 3u);
    // 12 m reaches Top at 11.5 but not Middle at 15.
    EXPECT_EQ(s.world.RaycastAll(Down({0.f, 20.f, 0.f}), 12.f).size(), 1u);
}

TEST(PhysicsRaycast, TerrainHitsFollowItsTrianglesAndItsEdits) {
    PhysicsScene s;
    // A ramp rising 1 m per metre along x over 10 m, from a corner at (0, 0, 0).
    auto& terrain = s.MakeTerrain({0.f, 0.f, 0.f}, 10.f, 10.f, 11, [](float x, float) { return x; });
    struct Case {
        const char* what;
        Ray ray;
        float maxDistance;
        bool hits;
        Vector3 point;
    } cases[] = {
        {"straight down", {{2.5f, 20.f, 5.5f}, Vec3::down}, 100.f, true, {2.5f, 2.5f, 5.5f}},
        {"level, into the slope", {{-5.f, 4.f, 3.f}, Vec3::right}, 100.f, true, {4.f, 4.f, 3.f}},
        {"from below: passes through", {{5.f, -1.f, 5.f}, Vec3::up}, 100.f, false, {}},
        {"too short", {{2.5f, 20.f, 5.5f}, Vec3::down}, 17.f, false, {}},
        {"beside the map", {{12.f, 20.f, 5.f}, Vec3::down}, 100.f, false, {}},
        {"slanted across cells", {{0.f, 9.f, 0.f}, glm::normalize(Vector3(1.f, -0.5f, 1.f))}, 100.f, true, {6.f, 6.f, 6.f}},
    };
    for (auto& c : cases) {
        RaycastHit hit;
        bool any = s.world.Raycast(c.ray, hit, c.maxDistance);
        ASSERT_EQ(any, c.hits) << c.what;
        if (!any) continue;
        EXPECT_TRUE(VecNear(hit.point, c.point, 2e-3f)) << c.what;
        // The whole ramp is one plane, so every hit has this normal whichever triangle it lands
        // on.
        EXPECT_TRUE(VecNear(hit.normal, glm::normalize(Vector3(-1.f, 1.f, 0.f)), 1e-3f)) << c.what;
        EXPECT_NEAR(hit.distance, glm::length(c.point - c.ray.origin), 2e-3f) << c.what;
    }
    // Triangles are numbered per cell, two to a cell: cell (2, 5) holds 2 * (5 * 10 + 2) and the next.
    RaycastHit hit;
    // Both points lie in one cell, on opposite sides of its diagonal from (3, 5) to (2, 6).
    // Offsets 0.2 + 0.2 stay below 1 and give 104; 0.8 + 0.8 pass it and give 105.
    ASSERT_TRUE(s.world.Raycast(Down({2.2f, 20.f, 5.2f}), hit));
    EXPECT_EQ(hit.triangleIndex, 2 * (5 * 10 + 2));
    ASSERT_TRUE(s.world.Raycast(Down({2.8f, 20.f, 5.8f}), hit));
    EXPECT_EQ(hit.triangleIndex, 2 * (5 * 10 + 2) + 1);
    // Edited heights are seen by the next query.
    for (int z = 0; z < 11; ++z)
        for (int x = 0; x < 11; ++x) terrain.Data().SetHeight(x, z, 1.f);
    ASSERT_TRUE(s.world.Raycast(Down({2.5f, 20.f, 5.5f}), hit));
    EXPECT_NEAR(hit.point.y, 1.f, 2e-3f);
    // With the ground now at 1, the first sphere reaches down to 0.9 and touches it; the second
    // ends at 1.1 and does not.
    EXPECT_TRUE(s.world.CheckSphere({5.f, 1.4f, 5.f}, 0.5f));
    EXPECT_FALSE(s.world.CheckSphere({5.f, 1.6f, 5.f}, 0.5f));
    // A terrain moved by hand is found where it now is.
    terrain.GetTransform().SetPosition({100.f, 0.f, 0.f});
    EXPECT_FALSE(s.world.Raycast(Down({2.5f, 20.f, 5.5f})));
    EXPECT_TRUE(s.world.Raycast(Down({102.5f, 20.f, 5.5f})));
}

TEST(PhysicsRaycast, ThroughTheCameraViewport) {
    PhysicsScene s;
    s.Box("Target", {0.f, 0.f, 10.f}, {2.f, 2.f, 2.f});
    // The unrotated camera looks along +z from the origin, so the viewport's centre ray meets the
    // near face of the box at 10 - 1 = 9.
    auto& cam = s.Object("Camera", {0.f, 0.f, 0.f}).AddComponent<Camera>();
    RaycastHit hit;
    ASSERT_TRUE(s.world.RaycastFromViewport(cam, {0.5f, 0.5f}, hit, 100.f));
    EXPECT_EQ(hit.object->Name(), "Target");
    EXPECT_NEAR(hit.point.z, 9.f, 2e-3f);
    // The top right corner looks past it.
    EXPECT_FALSE(s.world.RaycastFromViewport(cam, {1.f, 1.f}, hit, 100.f));
    Ray r = PhysicsWorld::ViewportRay(cam, {0.5f, 0.5f});
    EXPECT_TRUE(VecNear(r.direction, Vec3::forward));
}

} // namespace
} // namespace ew
