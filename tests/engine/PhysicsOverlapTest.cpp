/*
 * Checks the world's overlap and sphere cast queries, and the settings that keep pairs from
 * colliding. Each test places a few shapes at known distances and probes just inside and just
 * outside the limit where one is touched. Names turns query results into lists of object names, so
 * the comparisons cover order as well as content: results come in the order colliders entered the
 * world. Apart from the falling ball at the end, the tests query without stepping a frame.
 */
#include "PhysicsTestScene.h"
#include "engine/math/Rotation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ew {
namespace {

using testkit::PhysicsScene;

// Keeps the order and any duplicates, because the tests check both; sorting here would hide a
// change in result order.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (Collider* c : colliders) out.push_back(c->GetObject().Name());
    return out;
}

using V = std::vector<std::string>;

TEST(PhysicsOverlap, SphereFindsEachKindInOrderOfEntry) {
    PhysicsScene s;
    s.Sphere("Sphere", {3.f, 0.f, 0.f}, 1.f);
    s.Box("Box", {-3.f, 0.f, 0.f}, {2.f, 2.f, 2.f});
    auto& cap = s.Object("Capsule", {0.f, 0.f, 3.f}).AddComponent<CapsuleCollider>();
    cap.SetDirection(0);
    s.MakeTerrain({-20.f, -5.f, -20.f}, 40.f, 10.f, 9, [](float, float) { return 2.f; }); // ground at y -3
    s.Box("Far", {50.f, 0.f, 0.f}, {1.f, 1.f, 1.f});

    // The sphere's near side and the box's face both lie 2 m from the origin, so 1.9 misses them
    // and 2.1 finds them. The ground is at y = -3: a radius of 0.6 reaches down to -3.1 from y =
    // -2.5, but only to -2.9 from -2.3.
    struct Case {
        Vector3 center;
        float radius;
        V expected;
    } cases[] = {
        {{0.f, 0.f, 0.f}, 1.9f, {}},
        {{0.f, 0.f, 0.f}, 2.1f, {"Sphere", "Box"}},
        {{0.f, 0.f, 0.f}, 2.6f, {"Sphere", "Box", "Capsule"}},
        {{0.f, -2.5f, 10.f}, 0.6f, {"Terrain"}},
        {{0.f, -2.3f, 10.f}, 0.6f, {}},
        {{-3.f, 0.f, 0.f}, 0.1f, {"Box"}}, // wholly inside the box
    };
    for (auto& c : cases) EXPECT_EQ(Names(s.world.OverlapSphere(c.center, c.radius)), c.expected) << c.radius;
    // The centre is 1.5 m above that of a sphere of radius 1, which leaves a gap of 0.5 m, between
    // the two radii tried.
    EXPECT_TRUE(s.world.CheckSphere({3.f, 1.5f, 0.f}, 0.6f));
    EXPECT_FALSE(s.world.CheckSphere({3.f, 1.5f, 0.f}, 0.4f));
    EXPECT_TRUE(s.world.OverlapSphere({0.f, 0.f, 0.f}, 0.f).empty()) << "no radius, no overlap";
}

TEST(PhysicsOverlap, BoxIsOrientedAndHonoursMasksAndTriggers) {
    PhysicsScene s;
    s.Sphere("East", {2.f, 0.f, 0.f}, 0.5f);
    s.Sphere("North", {0.f, 0.f, 2.f}, 0.5f, 3);
    s.Sphere("Socket", {0.f, 0.f, -2.f}, 0.5f).SetTrigger(true);
    // A long thin box along x reaches East only; turned 90 degrees it reaches North only.
    Vector3 half{2.f, 0.2f, 0.2f};
    // The box reaches x = 2, and East begins at x = 1.5. The spheres at z = 2 and z = -2 are well
    // outside its 0.2 m half width.
    EXPECT_EQ(Names(s.world.OverlapBox({0.f, 0.f, 0.f}, half, IdentityRotation())), V{"East"});
    // Triggers are included unless the call or the world says otherwise, so Socket is found as
    // well.
    EXPECT_EQ(Names(s.world.OverlapBox({0.f, 0.f, 0.f}, half, Euler(0.f, 90.f, 0.f))), (V{"North", "Socket"}));
    EXPECT_EQ(Names(s.world.OverlapBox({0.f, 0.f, 0.f}, half, Euler(0.f, 90.f, 0.f), kAllLayers, QueryTriggers::Ignore)),
              V{"North"});
    // North is on layer 3, so leaving that layer out of the mask keeps only the trigger.
    EXPECT_EQ(Names(s.world.OverlapBox({0.f, 0.f, 0.f}, half, Euler(0.f, 90.f, 0.f), ~LayerBit(3))), V{"Socket"});
    s.world.SetQueriesHitTriggers(false);
    // A radius of 3 reaches all three spheres, so only the trigger setting decides the result. The
    // world's setting is a default that the call below overrides with Collide.
    EXPECT_EQ(Names(s.world.OverlapSphere({0.f, 0.f, 0.f}, 3.f)), (V{"East", "North"}));
    EXPECT_EQ(Names(s.world.OverlapSphere({0.f, 0.f, 0.f}, 3.f, kAllLayers, QueryTriggers::Collide)),
              (V{"East", "North", "Socket"}));
}

TEST(PhysicsOverlap, SphereSeesTurnedScaledBoxesThatMoveWithTheirParents) {
    // A crate two levels down: the middle node turns it a quarter and doubles it, so it spans
    // x -1..1, y -1..1, z -2..2; a trigger sits on its top.
    PhysicsScene s;
    SceneObject& grand = s.Object("Grand", {0.f, 0.f, 0.f});
    SceneObject& middle = s.scene().CreateObject("Middle", &grand);
    middle.GetTransform().SetLocalRotation(Euler(0.f, 90.f, 0.f));
    middle.GetTransform().SetLocalScale(Vector3(2.f));
    SceneObject& crate = s.scene().CreateObject("Crate", &middle);
    // Doubling makes the size 4 x 2 x 2, and the quarter turn about y swaps x and z, giving the 4
    // m along z.
    crate.AddComponent<BoxCollider>().SetSize({2.f, 1.f, 1.f});
    SceneObject& top = s.scene().CreateObject("Top", &crate);
    // Half a metre in local units is 1 m after the doubling, the height of the crate's top face.
    top.GetTransform().SetLocalPosition({0.f, 0.5f, 0.f});
    auto& trigger = top.AddComponent<SphereCollider>();
    trigger.SetRadius(0.1f);
    trigger.SetTrigger(true);

    const float kDiagonal = 0.57735f; // 1 / sqrt(3)
    // Each pair of rows sits 0.45 m and 0.55 m from the crate, either side of the radius of 0.5.
    // Off the corner, 0.55 m is only about 0.32 m along each axis, so a test that merely widened
    // the box by the radius would wrongly report a touch.
    struct Case {
        const char* name;
        Vector3 center; // of a sphere of radius 0.5, before the crate moves
        bool touches;
    } cases[] = {
        {"in front of the long side", {0.f, 0.f, 2.45f}, true},
        {"clear of the long side", {0.f, 0.f, 2.55f}, false},
        {"beside the short side", {1.45f, 0.f, 0.f}, true},
        {"clear of the short side, which was long before the turn", {1.55f, 0.f, 0.f}, false},
        {"off a corner", Vector3(1.f, 1.f, 2.f) + Vector3(0.45f * kDiagonal), true},
        {"farther off a corner", Vector3(1.f, 1.f, 2.f) + Vector3(0.55f * kDiagonal), false},
    };
    // The zero move runs the rows on the crate where it was built, the second after its top node
    // has moved.
    const Vector3 moves[] = {Vector3(0.f), Vector3(10.f, 0.f, -4.f)};
    for (const Vector3& move : moves) {
        // Only the top node moves: what stands below it must follow.
        grand.GetTransform().SetPosition(move);
        for (const Case& c : cases)
            EXPECT_EQ(!s.world.OverlapSphere(c.center + move, 0.5f, kAllLayers, QueryTriggers::Ignore).empty(), c.touches)
                << c.name << " after a move of " << move.x;
        // The origin must be filled before the move and empty after it: the moved crate spans x 9
        // to 11 and z -6 to -2.
        EXPECT_TRUE(s.world.OverlapSphere(Vector3(0.f), 0.5f, kAllLayers, QueryTriggers::Ignore).empty() ==
                    (move != Vector3(0.f)))
            << "the crate left its old place";
        // The probe's lowest point is at y = 1.05, just above the crate's top at 1, while the
        // trigger's scaled radius of 0.2 reaches up to 1.2. Only the trigger can answer.
        EXPECT_EQ(Names(s.world.OverlapSphere(move + Vector3(0.f, 1.3f, 0.f), 0.25f, kAllLayers, QueryTriggers::Collide)),
                  V{"Top"})
            << "the trigger came along";
    }
}

TEST(PhysicsOverlap, OrderIsTheSameOnEveryDeviceAndFollowsReentry) {
    // The remainders scatter the spheres so that no two share a place and neither position nor
    // distance follows the numbering. Only the order of creation can explain the expected result.
    auto build = [](PhysicsScene& s) {
        for (int i = 0; i < 12; ++i)
            s.Sphere("S" + std::to_string(i), {static_cast<float>((i * 7) % 5) - 2.f, 0.f, static_cast<float>(i % 3)}, 0.4f);
    };
    // Two separate worlds built alike, so an order that hung on memory addresses could differ
    // between them.
    PhysicsScene a, b;
    build(a);
    build(b);
    auto first = Names(a.world.OverlapSphere({0.f, 0.f, 1.f}, 10.f));
    EXPECT_EQ(first.size(), 12u);
    EXPECT_EQ(first, Names(b.world.OverlapSphere({0.f, 0.f, 1.f}, 10.f)));
    EXPECT_EQ(first.front(), "S0");
    // Disabled and enabled again, a collider enters the world anew: it goes last.
    auto* s0 = a.scene().FindObject("S0")->GetComponent<SphereCollider>();
    // Switching the collider off takes it out of the world at once, with no frame needed before it
    // enters again.
    s0->SetEnabled(false);
    s0->SetEnabled(true);
    auto again = Names(a.world.OverlapSphere({0.f, 0.f, 1.f}, 10.f));
    EXPECT_EQ(again.back(), "S0");
    EXPECT_EQ(again.front(), "S1");
}

TEST(PhysicsSphereCast, StopsAtTheFirstColliderItTouches) {
    PhysicsScene s;
    s.Box("Wall", {0.f, 0.f, 10.f}, {4.f, 4.f, 0.2f});
    s.Box("Pillar", {1.4f, 0.f, 5.f}, {0.2f, 4.f, 0.2f});
    RaycastHit hit;
    // A thin ray passes the pillar; a sphere of half a metre clips it.
    ASSERT_TRUE(s.world.Raycast(Ray{{0.f, 0.f, 0.f}, Vec3::forward}, hit, 50.f));
    EXPECT_EQ(hit.object->Name(), "Wall");
    // The pillar's near side is at x = 1.3, so a radius of 1.5 touches it on the way to the wall.
    ASSERT_TRUE(s.world.SphereCast(Ray{{0.f, 0.f, 0.f}, Vec3::forward}, 1.5f, hit, 50.f));
    EXPECT_EQ(hit.object->Name(), "Pillar");
    // A radius of 0.5 leaves 0.8 m to the pillar and goes on to the wall.
    ASSERT_TRUE(s.world.SphereCast(Ray{{0.f, 0.f, 0.f}, Vec3::forward}, 0.5f, hit, 50.f));
    EXPECT_EQ(hit.object->Name(), "Wall");
    // The distance is how far the centre travels. The wall's near face is at 10 - 0.1 = 9.9, and
    // the sphere touches it half a metre earlier, at 9.4.
    EXPECT_NEAR(hit.distance, 9.9f - 0.5f, 5e-3f);
    EXPECT_NEAR(hit.point.z, 9.9f, 5e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    // A cast of 9 m ends before the 9.4 m the centre needs to touch the wall.
    EXPECT_FALSE(s.world.SphereCast(Ray{{0.f, 0.f, 0.f}, Vec3::forward}, 0.5f, hit, 9.f));
}

TEST(PhysicsIgnore, LayerMatrixAndIgnoredPairsStopCollisions) {
    // A ball dropped onto two floors side by side: one on a layer that does not collide with the
    // ball's, one whose collider the ball ignores. It falls through both; a third catches it.
    PhysicsScene s;
    s.world.IgnoreLayerCollision(6, 7);
    // Asked with the layers swapped, since the setting holds for the pair in either order.
    EXPECT_TRUE(s.world.GetIgnoreLayerCollision(7, 6));
    s.Box("LayerFloor", {0.f, 0.f, 0.f}, {4.f, 0.5f, 4.f}, 7);
    auto& ignored = s.Box("IgnoredFloor", {0.f, -3.f, 0.f}, {4.f, 0.5f, 4.f});
    s.Box("Catcher", {0.f, -6.f, 0.f}, {4.f, 0.5f, 4.f});
    auto& ballObject = s.Object("Ball", {0.f, 2.f, 0.f}, 6);
    auto& ball = ballObject.AddComponent<SphereCollider>();
    ball.SetRadius(0.25f);
    ballObject.AddComponent<RigidBody>();
    s.world.IgnoreCollision(ball, ignored);
    EXPECT_TRUE(s.world.GetIgnoreCollision(ignored, ball));
    s.Frame(150);
    // The catcher's top is at -5.75, and the ball's centre rests its radius above that, at -5.5.
    EXPECT_NEAR(ballObject.GetTransform().Position().y, -6.f + 0.25f + 0.25f, 0.05f);
    // Queries still see what collisions ignore.
    EXPECT_TRUE(s.world.Raycast(testkit::Down({0.f, 5.f, 0.f}), 10.f, LayerBit(7)));
    s.world.IgnoreCollision(ball, ignored, false);
    // Lifting an ignore also works for the pair in either order.
    EXPECT_FALSE(s.world.GetIgnoreCollision(ignored, ball));
}

} // namespace
} // namespace ew
