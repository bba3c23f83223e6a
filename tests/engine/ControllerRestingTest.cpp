// A capsule standing still on the ground, pressed down a little every frame (as a movement motor
// keeps it on the ground), stays on the ground every frame and does not bob.
#include "PhysicsTestScene.h"
#include "engine/math/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ew {
namespace {

TEST(CharacterControllerResting, APressedDownCapsuleStaysGroundedOnFlatAndSlopedGround) {
    struct Case {
        float slope;   // degrees
        float pressed; // metres down per frame
    };
    // Presses shorter than, equal to and longer than the skin width (0.02 m).
    const Case cases[] = {{0.f, 0.02f}, {20.f, 0.02f}, {30.f, 0.02f}, {20.f, 0.005f}, {30.f, 0.04f}, {40.f, 0.02f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slope << " degrees, pressed " << c.pressed << " m a frame");
        testkit::PhysicsScene s;
        BoxCollider& ground = s.Box("Ground", {0.f, -0.5f, 0.f}, {60.f, 1.f, 60.f});
        ground.GetTransform().SetRotation(Euler(0.f, 0.f, c.slope));
        SceneObject& player = s.Object("Player", {0.f, 3.f, 0.f});
        auto& cc = player.AddComponent<CharacterController>();
        cc.SetCenter({0.f, 1.f, 0.f});
        cc.Move({0.f, -6.f, 0.f});
        ASSERT_TRUE(cc.IsGrounded());
        const float restY = player.GetTransform().Position().y;
        int airborne = 0;
        float bob = 0.f;
        for (int f = 0; f < 30; ++f) {
            cc.Move({0.f, -c.pressed, 0.f});
            s.Frame();
            airborne += cc.IsGrounded() ? 0 : 1;
            bob = std::max(bob, std::fabs(player.GetTransform().Position().y - restY));
        }
        EXPECT_EQ(airborne, 0);
        EXPECT_LT(bob, 2e-3f);
    }
}

} // namespace
} // namespace ew
