/*
 * Pins down the sign, order and range conventions of the rotation functions, with angles in
 * degrees. Results are compared by the vector they turn or by the angle between two rotations, not
 * by quaternion components, because q and -q are the same rotation. Degenerate input, such as a
 * zero direction or a look along up, must still give a usable result.
 */
#include "engine/math/Rotation.h"

#include "testkit/MathExpect.h"

#include <gtest/gtest.h>

namespace ew {
namespace {

using testkit::VecNear;

TEST(Rotation, AxesFollowTheConventions) {
    EXPECT_TRUE(VecNear(Euler(0, 90, 0) * Vec3::forward, Vec3::right)) << "yaw right turns forward to +x";
    EXPECT_TRUE(VecNear(Euler(90, 0, 0) * Vec3::forward, Vec3::down)) << "positive pitch looks down";
    EXPECT_TRUE(VecNear(Euler(0, 0, 90) * Vec3::right, Vec3::up));
    // Z, then X, then Y: roll first, yaw last.
    Quaternion composed = AngleAxis(40, Vec3::up) * AngleAxis(20, Vec3::right) * AngleAxis(10, Vec3::forward);
    // A quaternion product applies its rightmost factor first, so the 10 degree roll reaches a
    // vector before pitch and yaw.
    EXPECT_NEAR(Angle(Euler(20, 40, 10), composed), 0.f, 1e-3f);
}

TEST(Rotation, EulerRoundTripsAndWrapsIntoRange) {
    const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {-10, 0, 0}, {80, 200, 350}, {0, 359.5f, 0}, {300, 45, 12}};
    for (const Vector3& e : cases) {
        Vector3 back = ToEuler(Euler(e));
        // Different angle triples can describe one rotation, so the rotations are compared and not
        // the numbers.
        EXPECT_NEAR(Angle(Euler(back), Euler(e)), 0.f, 0.05f) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.f);
            // The range is half open: a full turn must be reported as 0, and -10 as 350.
            EXPECT_LT(back[i], 360.f);
        }
    }
    EXPECT_TRUE(VecNear(ToEuler(Euler(-10, 0, 0)), {350, 0, 0}));
    // Straight down: yaw and roll can't be told apart; the rotation is still the same.
    EXPECT_NEAR(Angle(Euler(ToEuler(Euler(90, 30, 10))), Euler(90, 30, 10)), 0.f, 0.05f);
}

TEST(Rotation, LookRotationAngleAndInterpolation) {
    EXPECT_TRUE(VecNear(LookRotation({1, 0, 0}) * Vec3::forward, {1, 0, 0}));
    EXPECT_TRUE(VecNear(LookRotation({1, 0, 0}) * Vec3::up, {0, 1, 0}));
    EXPECT_TRUE(VecNear(LookRotation({0, 1, 0}) * Vec3::forward, {0, 1, 0})) << "looking along up still works";
    // A zero vector has no direction; the answer is the identity rotation rather than NaN.
    EXPECT_NEAR(Angle(LookRotation({0, 0, 0}), IdentityRotation()), 0.f, 1e-4f);

    EXPECT_NEAR(Angle(IdentityRotation(), Euler(0, 90, 0)), 90.f, 1e-3f);
    EXPECT_NEAR(Angle(Vec3::forward, Vec3::right), 90.f, 1e-4f);
    EXPECT_FLOAT_EQ(Angle(Vec3::zero, Vec3::right), 0.f);
    EXPECT_NEAR(SignedAngle(Vec3::forward, Vec3::right, Vec3::up), 90.f, 1e-3f);

    EXPECT_NEAR(Angle(Slerp(IdentityRotation(), Euler(0, 90, 0), 0.5f), Euler(0, 45, 0)), 0.f, 1e-2f);
    EXPECT_NEAR(Angle(Slerp(IdentityRotation(), Euler(0, 90, 0), 2.f), Euler(0, 90, 0)), 0.f, 1e-2f) << "t is clamped";
    // Halfway, Nlerp and Slerp agree by symmetry; at other values of t they would differ slightly.
    EXPECT_NEAR(Angle(Nlerp(IdentityRotation(), Euler(0, 90, 0), 0.5f), Euler(0, 45, 0)), 0.f, 1e-2f);
    EXPECT_NEAR(Angle(RotateTowards(IdentityRotation(), Euler(0, 90, 0), 30.f), Euler(0, 30, 0)), 0.f, 1e-2f);
    // Only 20 degrees remain, so the 30 degree step stops at the target without overshooting.
    EXPECT_NEAR(Angle(RotateTowards(IdentityRotation(), Euler(0, 20, 0), 30.f), Euler(0, 20, 0)), 0.f, 1e-2f);
    EXPECT_TRUE(VecNear(FromToRotation(Vec3::forward, Vec3::up) * Vec3::forward, Vec3::up));
}

} // namespace
} // namespace ew
