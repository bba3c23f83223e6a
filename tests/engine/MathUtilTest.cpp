/*
 * Pins down the exact results of the scalar, angle, smoothing and vector helpers, mostly through
 * tables of inputs and expected outputs. The cases gather at the edges: ties, huge values, NaN,
 * empty ranges, zero vectors and zero time steps. The smoothing tests feed each result and the
 * velocity back into the next call, as a frame loop would.
 */
#include "engine/math/MathUtil.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <limits>

namespace ew {

TEST(MathUtil, RoundHalfToEvenTable) {
    struct Case { float in; float out; };
    // Adding 0.5 and taking the floor would fail here. Ties need the even neighbour (2.5 gives 2),
    // and 8388609 is so large that adding 0.5 already rounds to 8388610.
    const Case cases[] = {
        {0.5f, 0.f},   {1.5f, 2.f},   {2.5f, 2.f},   {3.5f, 4.f},    {-0.5f, -0.f}, {-1.5f, -2.f},
        {-2.5f, -2.f}, {0.6f, 1.f},   {0.4f, 0.f},   {-0.6f, -1.f},  {1.49999988f, 1.f},
        {2.50000024f, 3.f}, {-0.49999997f, 0.f}, {8388609.f, 8388609.f}, {0.f, 0.f},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundHalfToEven(c.in), c.out) << c.in;
}

TEST(MathUtil, RoundToIntGoesToEvenAndSaturates) {
    struct Case { float in; int out; };
    // Converting an out-of-range float or a NaN to int is undefined in C++, so these inputs need
    // fixed answers: the nearest int limit, and 0 for NaN.
    const Case cases[] = {
        {0.5f, 0}, {1.5f, 2}, {-2.5f, -2}, {0.6f * 0.5f * 5.f, 2}, {0.6f, 1}, {2.4999998f, 2},
        {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), INT_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
    // Floor goes towards minus infinity, where a plain cast would give 0.
    EXPECT_EQ(FloorToInt(-0.5f), -1);
    EXPECT_EQ(CeilToInt(1.0001f), 2);
    EXPECT_EQ(CeilToInt(-1e20f), INT_MIN);
}

TEST(MathUtil, RoundingIgnoresTheProcessRoundingMode) {
    std::fesetround(FE_UPWARD);
    float r = RoundHalfToEven(2.5f);
    int i = RoundToInt(-1.5f);
    // The mode is restored before the checks, so neither they nor later tests run under upward
    // rounding. That mode could turn 2.5 into 3 and -1.5 into -1.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(r, 2.f);
    EXPECT_EQ(i, -2);
}

TEST(MathUtil, ClampLerpInverseLerp) {
    EXPECT_EQ(Clamp(5.f, 0.f, 1.f), 1.f);
    EXPECT_EQ(Clamp(-3, 0, 10), 0);
    EXPECT_EQ(Clamp01(0.25f), 0.25f);
    EXPECT_EQ(Lerp(10.f, 20.f, 1.5f), 20.f);
    EXPECT_EQ(Lerp(10.f, 20.f, -1.f), 10.f);
    EXPECT_EQ(LerpUnclamped(10.f, 20.f, 1.5f), 25.f);
    EXPECT_EQ(InverseLerp(10.f, 20.f, 15.f), 0.5f);
    EXPECT_EQ(InverseLerp(10.f, 20.f, 30.f), 1.f);
    // A range may run backwards: (12.5 - 20) / (10 - 20) is 0.75.
    EXPECT_EQ(InverseLerp(20.f, 10.f, 12.5f), 0.75f);
    EXPECT_EQ(InverseLerp(5.f, 5.f, 5.f), 0.f); // no division by zero
}

TEST(MathUtil, MoveTowardsNeverOvershoots) {
    EXPECT_EQ(MoveTowards(0.f, 10.f, 3.f), 3.f);
    EXPECT_EQ(MoveTowards(0.f, -10.f, 3.f), -3.f);
    // Only 1 is left, less than the step of 3, so the result is the target itself.
    EXPECT_EQ(MoveTowards(9.f, 10.f, 3.f), 10.f);
    EXPECT_EQ(MoveTowards(10.f, 10.f, 3.f), 10.f);
}

TEST(MathUtil, AnglesTakeTheShortWay) {
    struct Case { float from, to, delta; };
    // Results lie above -180 and up to 180, so a half turn is positive either way: 0 to -180 gives
    // 180.
    const Case cases[] = {
        {10.f, 350.f, -20.f}, {350.f, 10.f, 20.f}, {0.f, 180.f, 180.f}, {0.f, -180.f, 180.f},
        {0.f, 540.f, 180.f},  {-720.f, 90.f, 90.f}, {45.f, 45.f, 0.f},  {170.f, -170.f, 20.f},
    };
    for (const Case& c : cases) EXPECT_NEAR(DeltaAngle(c.from, c.to), c.delta, 1e-4f) << c.from << "->" << c.to;

    // The result is not wrapped: 350 plus half of the 20 degree difference is 360, not 0.
    EXPECT_NEAR(LerpAngle(350.f, 10.f, 0.5f), 360.f, 1e-4f);
    EXPECT_NEAR(LerpAngle(10.f, 350.f, 2.f), -10.f, 1e-4f); // t clamped
    EXPECT_NEAR(MoveTowardsAngle(350.f, 10.f, 5.f), 355.f, 1e-4f);
    // The step covers the remaining 20 degrees, so the target comes back as given, 10 and not 370.
    EXPECT_EQ(MoveTowardsAngle(350.f, 10.f, 30.f), 10.f);
}

TEST(MathUtil, RepeatAndPingPong) {
    struct Case { float t, length, repeat, pingPong; };
    // Repeat never returns the length itself, so 3 over 3 gives 0, while PingPong reaches its peak
    // of 3 there. For -1, PingPong wraps to 5 in a cycle of 6 and comes back down to 1.
    const Case cases[] = {
        {0.f, 3.f, 0.f, 0.f}, {4.f, 3.f, 1.f, 2.f}, {-1.f, 3.f, 2.f, 1.f}, {7.5f, 3.f, 1.5f, 1.5f},
        {6.f, 3.f, 0.f, 0.f}, {3.f, 3.f, 0.f, 3.f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Repeat(c.t, c.length), c.repeat, 1e-5f) << c.t;
        EXPECT_NEAR(PingPong(c.t, c.length), c.pingPong, 1e-5f) << c.t;
    }
}

TEST(MathUtil, SmoothDampSettlesWithoutOvershoot) {
    float value = 0.f, velocity = 0.f;
    float previous = value;
    for (int frame = 0; frame < 300; ++frame) {
        value = SmoothDamp(value, 10.f, velocity, 0.3f, 1.f / 60.f);
        ASSERT_LE(value, 10.f);
        ASSERT_GE(value, previous);
        previous = value;
    }
    EXPECT_NEAR(value, 10.f, 1e-3f);

    // Capped speed: 2 units per second at most.
    value = 0.f, velocity = 0.f;
    // Sixty frames of 1/60 s make one second, so the cap allows about 2 units. Without it the
    // value would rush towards 100.
    for (int frame = 0; frame < 60; ++frame) value = SmoothDamp(value, 100.f, velocity, 0.1f, 1.f / 60.f, 2.f);
    EXPECT_LE(value, 2.05f);
    EXPECT_GT(value, 1.f);

    // A zero step changes nothing and never divides by it.
    velocity = 1.f;
    EXPECT_EQ(SmoothDamp(10.f, 10.f, velocity, 0.3f, 0.f), 10.f);
    EXPECT_EQ(velocity, 1.f);
}

TEST(MathUtil, SmoothDampVectorReachesTarget) {
    Vector3 value{0.f}, velocity{0.f};
    const Vector3 target{3.f, -4.f, 0.f};
    for (int frame = 0; frame < 300; ++frame) {
        value = SmoothDamp(value, target, velocity, 0.2f, 1.f / 60.f);
        // The target lies 5 from the origin (3, 4, 5 triangle), so a greater distance would mean
        // an overshoot.
        ASSERT_LE(Distance(value, Vec3::zero), 5.f + 1e-4f);
    }
    EXPECT_NEAR(Distance(value, target), 0.f, 1e-3f);
}

TEST(MathUtil, ApproximatelyAndSign) {
    EXPECT_TRUE(Approximately(0.1f + 0.2f, 0.3f));
    EXPECT_TRUE(Approximately(0.f, 0.f));
    // The tolerance grows with the values: 0.5 passes at a million, yet 0.001 fails at 1.
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Approximately(1.f, 1.001f));
    EXPECT_FALSE(Approximately(0.f, 1e-30f));
    EXPECT_EQ(Sign(0.f), 1.f);
    EXPECT_EQ(Sign(-0.001f), -1.f);
    EXPECT_EQ(Sign(3.f), 1.f);
}

TEST(MathUtil, VectorHelpers) {
    const Vector3 v{3.f, 4.f, 0.f};
    EXPECT_EQ(Magnitude(v), 5.f);
    EXPECT_EQ(SqrMagnitude(v), 25.f);
    EXPECT_EQ(Normalized(v), Vector3(0.6f, 0.8f, 0.f));
    EXPECT_EQ(Normalized(Vector3(1e-7f, 0.f, 0.f)), Vec3::zero); // tiny: zero, never NaN
    EXPECT_EQ(Normalized(Vector2(0.f, 0.f)), Vector2(0.f, 0.f));
    EXPECT_EQ(ClampMagnitude(v, 2.5f), Vector3(1.5f, 2.f, 0.f));
    EXPECT_EQ(ClampMagnitude(v, 10.f), v);
    EXPECT_EQ(Distance(v, Vec3::zero), 5.f);
    // The axis need not have unit length: the dot product 8 over the squared length 4 gives 2
    // times the axis.
    EXPECT_EQ(Project(v, Vector3(0.f, 2.f, 0.f)), Vector3(0.f, 4.f, 0.f));
    EXPECT_EQ(Project(v, Vec3::zero), Vec3::zero);
    EXPECT_EQ(ProjectOnPlane(v, Vec3::up), Vector3(3.f, 0.f, 0.f));
    EXPECT_EQ(Cross(Vec3::right, Vec3::up), Vec3::forward); // glm's cross: x by y is z
    EXPECT_EQ(Lerp(Vec3::zero, v, 2.f), v);
    EXPECT_EQ(MoveTowards(Vec3::zero, v, 1.f), Vector3(0.6f, 0.8f, 0.f));
    EXPECT_EQ(MoveTowards(Vec3::zero, v, 6.f), v);
}

} // namespace ew
