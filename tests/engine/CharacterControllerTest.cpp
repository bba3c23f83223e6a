/*
 * Moves a capsule character through small physics scenes and checks where it ends up, which
 * collision flags it reports and which hits its listener receives. Most tests build a Walker, add
 * boxes and repeat a Move followed by one frame of 0.02 s. Expected positions are worked out from
 * box faces, the capsule's radius and its skin width. The grounded state, flags and velocity
 * describe the latest move, so they are read before another one is made.
 */
#include "PhysicsTestScene.h"
#include "engine/math/Rotation.h"
#include "engine/physics/PhysicsListener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ew {
namespace {

using testkit::PhysicsScene;

// Sits on the same object as the controller and copies each hit in order. Nothing clears the list,
// so back() is the latest hit and earlier ones, the floor's included, remain.
class HitLog : public Component, public PhysicsListener {
public:
    std::vector<ControllerColliderHit> hits;
    void OnControllerColliderHit(const ControllerColliderHit& hit) override { hits.push_back(hit); }
};

// A walker on a floor of boxes: capsule 2 m tall, 0.5 m radius, feet at the object's origin.
struct Walker : PhysicsScene {
    // Members are initialised in declaration order: the controller and the log are added to
    // player, so it must come first.
    SceneObject& player = Object("Player", {0.f, 0.f, 0.f});
    CharacterController& cc = player.AddComponent<CharacterController>();
    HitLog& log = player.AddComponent<HitLog>();

    Walker() {
        // Half of the 2 m height, which puts the feet at the object's origin. The floor box is 1 m
        // thick around y = -0.5, so its top is at y = 0.
        cc.SetCenter({0.f, 1.f, 0.f});
        Box("Floor", {0.f, -0.5f, 0.f}, {200.f, 1.f, 200.f});
    }
    Vector3 Feet() const { return player.GetTransform().Position(); }
    // Walks for a number of frames at a velocity, with gravity pulling a little every frame.
    void Walk(const Vector3& velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The pull is a constant 5 m/s, or 0.1 m a frame, and does not build up; it presses
            // the walker down so that each move can meet the ground.
            cc.Move((velocity + Vector3(0.f, -5.f, 0.f)) * kFrame);
            Frame(1);
        }
    }
};

TEST(CharacterController, WalksOnFlatGroundAndIsGrounded) {
    Walker w;
    w.player.GetTransform().SetPosition({0.f, 1.f, 0.f});
    // Asks for 3 m down from 1 m up, so the floor has to cut the move short.
    unsigned flags = w.cc.Move({0.f, -3.f, 0.f});
    EXPECT_TRUE(flags & kCollisionBelow);
    EXPECT_TRUE(w.cc.IsGrounded());
    EXPECT_NEAR(w.Feet().y, w.cc.SkinWidth(), 2e-3f) << "lands a skin width above the floor";
    w.Walk({4.f, 0.f, 0.f}, 50);
    EXPECT_NEAR(w.Feet().x, 4.f, 0.02f);
    EXPECT_NEAR(w.Feet().y, w.cc.SkinWidth(), 2e-3f);
    EXPECT_TRUE(w.cc.IsGrounded());
    EXPECT_NEAR(w.cc.Velocity().x, 4.f, 0.05f) << "from the actual displacement";
    EXPECT_NEAR(w.cc.Velocity().y, 0.f, 0.05f) << "the floor took the fall";
    ASSERT_FALSE(w.log.hits.empty());
    const auto& hit = w.log.hits.back();
    EXPECT_EQ(hit.object->Name(), "Floor");
    EXPECT_GT(hit.normal.y, 0.99f);
    EXPECT_LT(hit.moveDirection.y, -0.99f) << "the hit came in the downward part of the move";
    EXPECT_NEAR(hit.point.y, 0.f, 2e-3f);
    // Others see the capsule where it went.
    RaycastHit seen;
    // The ray starts 5 m above the feet and meets the top of the 2 m capsule, provided the
    // collider has followed the object.
    ASSERT_TRUE(w.world.Raycast(testkit::Down(w.Feet() + Vector3(0.f, 5.f, 0.f)), seen));
    EXPECT_EQ(seen.collider.Get(), &w.cc);
    EXPECT_NEAR(seen.point.y, w.Feet().y + 2.f, 2e-3f);

    // In the air: nothing below.
    w.player.GetTransform().SetPosition({0.f, 5.f, 0.f});
    EXPECT_EQ(w.cc.Move({0.1f, -0.1f, 0.f}), kCollisionNone);
    EXPECT_FALSE(w.cc.IsGrounded());
}

TEST(CharacterController, ClimbsAStepWithinTheOffsetOnly) {
    struct Case {
        float stepHeight;
        bool climbs;
    } cases[] = {{0.1f, true}, {0.25f, true}, {0.45f, false}, {1.f, false}};
    for (auto& c : cases) {
        Walker w;
        w.cc.SetStepOffset(0.3f);
        w.Box("Step", {3.f, c.stepHeight * 0.5f, 0.f}, {2.f, c.stepHeight, 4.f});
        // 60 frames at 3 m/s are 3.6 m, which ends on top of the box, as it spans x = 2 to 4.
        w.Walk({3.f, 0.f, 0.f}, 60);
        if (c.climbs) {
            EXPECT_GT(w.Feet().x, 3.f) << c.stepHeight;
            EXPECT_NEAR(w.Feet().y, c.stepHeight + w.cc.SkinWidth(), 0.01f) << c.stepHeight;
        } else {
            EXPECT_NEAR(w.Feet().x, 2.f - 0.5f - w.cc.SkinWidth(), 0.02f) << c.stepHeight << " stops at its face";
            EXPECT_NEAR(w.Feet().y, w.cc.SkinWidth(), 0.01f) << c.stepHeight;
            EXPECT_TRUE(w.cc.Flags() & kCollisionSides);
        }
        EXPECT_TRUE(w.cc.IsGrounded()) << c.stepHeight;
    }
}

TEST(CharacterController, WalksUpGentleSlopesButNotSteepOnes) {
    struct Case {
        float degrees;
        bool climbs;
    } cases[] = {{20.f, true}, {40.f, true}, {55.f, false}, {70.f, false}};
    for (auto& c : cases) {
        Walker w;
        w.cc.SetSlopeLimit(45.f);
        // A ramp rising along +x from x = 2, made of a rotated box.
        auto& ramp = w.Box("Ramp", {0.f, 0.f, 0.f}, {20.f, 1.f, 6.f});
        float a = glm::radians(c.degrees);
        // Turn about z so the top face climbs towards +x; place its lower top edge at (2, 0).
        ramp.GetObject().GetTransform().SetRotation(Euler(0.f, 0.f, c.degrees));
        // The offsets lead from the box's centre to the middle of its top face, then 10 m, half
        // its length, down the slope. At 20 degrees the lower edge lies at (-9.57, -2.95) from the
        // centre, so the centre goes to (11.57, 2.95).
        Vector3 topCentreOffset = Vector3(-std::sin(a) * 0.5f, std::cos(a) * 0.5f, 0.f);
        Vector3 lowerEdgeOffset = topCentreOffset + Vector3(-std::cos(a) * 10.f, -std::sin(a) * 10.f, 0.f);
        ramp.GetObject().GetTransform().SetPosition(Vector3(2.f, 0.f, 0.f) - lowerEdgeOffset);
        w.Walk({3.f, 0.f, 0.f}, 100);
        if (c.climbs) {
            // 100 frames at 3 m/s are 6 m along x, so the climb may cost hardly any ground speed.
            EXPECT_GT(w.Feet().x, 5.9f) << c.degrees << " at full ground speed";
            // The round bottom touches the slope ahead of the feet, which therefore hang above it:
            // at 40 degrees by 0.5 / cos 40 - 0.5, about 0.15 m.
            EXPECT_NEAR(w.Feet().y, (w.Feet().x - 2.f) * std::tan(a), 0.6f) << c.degrees << " on the ramp";
        } else {
            EXPECT_LT(w.Feet().x, 2.2f) << c.degrees;
            EXPECT_LT(w.Feet().y, 0.35f) << c.degrees << " the step offset does not carry it up";
        }
    }
}

TEST(CharacterController, SlidesAlongAWall) {
    Walker w;
    w.Box("Wall", {0.f, 2.f, 3.f}, {40.f, 4.f, 0.5f});
    // Walking into the wall at 45 degrees: stopped against it, sliding along x.
    w.Walk({2.f, 0.f, 2.f}, 100);
    // The wall's near face is at 3 - 0.25 = 2.75; radius and skin width keep the feet short of it.
    EXPECT_NEAR(w.Feet().z, 3.f - 0.25f - 0.5f - w.cc.SkinWidth(), 0.02f);
    EXPECT_GT(w.Feet().x, 3.5f);
    EXPECT_TRUE(w.cc.Flags() & kCollisionSides);
    EXPECT_TRUE(w.cc.Flags() & kCollisionBelow);
    bool sawWall = false;
    for (auto& h : w.log.hits)
        if (h.object && h.object->Name() == "Wall") {
            sawWall = true;
            EXPECT_NEAR(h.normal.z, -1.f, 1e-3f);
        }
    EXPECT_TRUE(sawWall);
    // Straight into it: nowhere to go.
    Vector3 before = w.Feet();
    w.Walk({0.f, 0.f, 5.f}, 10);
    EXPECT_NEAR(w.Feet().z, before.z, 2e-3f);
    EXPECT_NEAR(w.Feet().x, before.x, 2e-3f);
}

TEST(CharacterController, HitsTheCeilingAndReportsAbove) {
    Walker w;
    w.Box("Ceiling", {0.f, 3.f, 0.f}, {10.f, 0.2f, 10.f});
    unsigned flags = w.cc.Move({0.f, 2.f, 0.f});
    EXPECT_TRUE(flags & kCollisionAbove);
    // The ceiling's underside is at 3 - 0.1 = 2.9 and the head is 2 m above the feet, so only
    // about 0.9 m of the 2 m asked for is possible.
    EXPECT_NEAR(w.Feet().y + 2.f, 2.9f - w.cc.SkinWidth(), 0.01f);
}

TEST(CharacterController, NeverTunnelsThroughAThinWallAtSpeed) {
    for (float speed : {20.f, 60.f}) {
        Walker w;
        w.player.GetTransform().SetPosition({0.f, 0.02f, 0.f});
        w.Box("ThinWall", {5.f, 2.f, 0.f}, {0.02f, 4.f, 10.f});
        for (int i = 0; i < 25; ++i) {
            // One frame covers 0.4 m at 20 m/s and 1.2 m at 60 m/s, far more than the wall's 0.02
            // m, so looking only at where a move ends could miss it.
            w.cc.Move(Vector3(speed, -1.f, 0.f) * w.kFrame);
            w.Frame(1);
            ASSERT_LT(w.Feet().x, 5.f - 0.01f - 0.5f + 1e-3f) << speed << " m/s, frame " << i;
        }
        EXPECT_NEAR(w.Feet().x, 5.f - 0.01f - 0.5f - w.cc.SkinWidth(), 0.01f) << speed;
    }
}

TEST(CharacterController, PushedOutOfWhatMovesIntoItAndIgnoresWhatItIsToldTo) {
    Walker w;
    w.player.GetTransform().SetPosition({0.f, 0.02f, 0.f});
    w.cc.Move({0.f, -0.1f, 0.f});
    // A crate dropped half into the capsule pushes it out on the next move.
    auto& crate = w.Box("Crate", {0.8f, 1.f, 0.f}, {1.f, 1.f, 1.f});
    w.cc.Move({0.f, -0.1f, 0.f});
    // The crate's near face is at 0.8 - 0.5 = 0.3, which is 0.2 m inside the capsule. Full
    // separation would put the feet at -0.2; the bound allows up to -0.13.
    EXPECT_LE(w.Feet().x, 0.3f - 0.45f + 0.02f);
    // Ignored colliders are walked through.
    w.world.IgnoreCollision(w.cc, crate);
    // 1.8 m of walking from about x = -0.2; a crate that still blocked would hold the feet near
    // their start.
    w.Walk({3.f, 0.f, 0.f}, 30);
    EXPECT_GT(w.Feet().x, 1.f);
    // So are colliders on layers its layer does not collide with.
    w.world.IgnoreLayerCollision(0, 9);
    w.Box("Ghost", {4.f, 1.f, 0.f}, {0.5f, 2.f, 4.f}, 9);
    // Another 3.6 m, from about x = 1.6 to 5.2, crosses the box that spans 3.75 to 4.25.
    w.Walk({3.f, 0.f, 0.f}, 60);
    EXPECT_GT(w.Feet().x, 5.f);
}

TEST(CharacterController, WalksOverTheTerrain) {
    PhysicsScene s;
    s.MakeTerrain({-50.f, 0.f, -50.f}, 100.f, 20.f, 65,
                  [](float x, float z) { return 5.f + 2.f * std::sin(x * 0.1f) + std::cos(z * 0.15f); });
    auto& terrain = *s.scene().FindObject("Terrain")->GetComponent<Terrain>();
    // The height function stays between 2 and 8 and is 6 at x = z = 0, so the player starts about
    // 6 m above the ground and spends roughly a quarter of the 200 frames falling.
    auto& player = s.Object("Player", {0.f, 12.f, 0.f});
    auto& cc = player.AddComponent<CharacterController>();
    cc.SetCenter({0.f, 1.f, 0.f});
    for (int i = 0; i < 200; ++i) {
        cc.Move(Vector3(3.f, -6.f, 1.f) * s.kFrame);
        s.Frame(1);
    }
    Vector3 p = player.GetTransform().Position();
    EXPECT_TRUE(cc.IsGrounded());
    EXPECT_GT(p.x, 10.f);
    // On rolling ground the feet stand on the surface give or take the capsule's round bottom.
    EXPECT_NEAR(p.y, terrain.SampleHeight(p), 0.15f);
}

} // namespace
} // namespace ew
