#include "engine/math/Curve.h"

#include <gtest/gtest.h>

#include <limits>

namespace ew {

TEST(Curve, EmptyOneKeyAndClampedEnds) {
    Curve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.f);

    Curve one{{2.f, 7.f, 5.f, 5.f}};
    for (float t : {-10.f, 2.f, 3.f, 100.f}) EXPECT_EQ(one.Evaluate(t), 7.f) << t;

    Curve line = Curve::Linear(1.f, 10.f, 3.f, 20.f);
    EXPECT_EQ(line.Evaluate(0.f), 10.f);
    EXPECT_EQ(line.Evaluate(5.f), 20.f);
    EXPECT_EQ(line.Evaluate(std::numeric_limits<float>::quiet_NaN()), 10.f);
}

TEST(Curve, LinearAndConstantAreExactlyThat) {
    Curve line = Curve::Linear(0.f, 0.f, 1.f, 1.f);
    for (float t = 0.f; t <= 1.f; t += 0.125f) EXPECT_NEAR(line.Evaluate(t), t, 1e-6f) << t;
    Curve slope = Curve::Linear(2.f, 10.f, 4.f, 0.f);
    EXPECT_NEAR(slope.Evaluate(3.f), 5.f, 1e-5f);
    EXPECT_NEAR(slope.Evaluate(3.5f), 2.5f, 1e-5f);
    Curve flat = Curve::Constant(0.f, 1.f, 4.f);
    for (float t : {-1.f, 0.3f, 0.7f, 2.f}) EXPECT_EQ(flat.Evaluate(t), 4.f);
}

// The guns' damage fall-off: keys (0, 1), (0.8, 0.5), (1, 0) with flat tangents.
TEST(Curve, FlatTangentsPassThroughKeysAndEaseBetween) {
    Curve falloff{{0.f, 1.f}, {0.8f, 0.5f}, {1.f, 0.f}};
    EXPECT_EQ(falloff.Evaluate(0.f), 1.f);
    EXPECT_EQ(falloff.Evaluate(0.8f), 0.5f);
    EXPECT_EQ(falloff.Evaluate(1.f), 0.f);
    EXPECT_NEAR(falloff.Evaluate(0.4f), 0.75f, 1e-6f); // symmetric ease: midpoint value at midpoint
    EXPECT_NEAR(falloff.Evaluate(0.9f), 0.25f, 1e-6f);
    // Smoothstep shape at a quarter of the first segment: 1 - 0.5 * (3s^2 - 2s^3), s = 0.25.
    EXPECT_NEAR(falloff.Evaluate(0.2f), 1.f - 0.5f * (3.f * 0.0625f - 2.f * 0.015625f), 1e-6f);
}

TEST(Curve, TangentsAreScaledByTheKeyInterval) {
    // Slope 1 at both ends of a segment 4 long that rises by 4: the Hermite reduces to the line.
    Curve c{{0.f, 0.f, 1.f, 1.f}, {4.f, 4.f, 1.f, 1.f}};
    EXPECT_NEAR(c.Evaluate(1.f), 1.f, 1e-6f);
    EXPECT_NEAR(c.Evaluate(3.f), 3.f, 1e-6f);
    // A steep start tangent lifts the first half above the line.
    Curve steep{{0.f, 0.f, 0.f, 3.f}, {2.f, 2.f, 0.f, 0.f}};
    // h10 * dt * m0 + h01 * v1 at s = 0.5: 0.125 * 2 * 3 + 0.5 * 2
    EXPECT_NEAR(steep.Evaluate(1.f), 1.75f, 1e-6f);
}

TEST(Curve, InfiniteTangentHoldsTheEarlierKey) {
    const float inf = std::numeric_limits<float>::infinity();
    Curve step{{0.f, 1.f, 0.f, inf}, {1.f, 5.f, inf, 0.f}};
    EXPECT_EQ(step.Evaluate(0.5f), 1.f);
    EXPECT_EQ(step.Evaluate(1.f), 5.f);
}

TEST(Curve, AddKeyKeepsTimeOrderAndRefusesDuplicates) {
    Curve c;
    EXPECT_EQ(c.AddKey(1.f, 10.f), 0);
    EXPECT_EQ(c.AddKey(0.f, 0.f), 0);
    EXPECT_EQ(c.AddKey(0.5f, 5.f), 1);
    EXPECT_EQ(c.AddKey(0.5f, 99.f), -1);
    EXPECT_EQ(c.AddKey(std::numeric_limits<float>::quiet_NaN(), 1.f), -1);
    ASSERT_EQ(c.Length(), 3);
    EXPECT_EQ(c.Keys()[0].time, 0.f);
    EXPECT_EQ(c.Keys()[1].value, 5.f);
    EXPECT_EQ(c.Keys()[2].time, 1.f);
    EXPECT_EQ(c.Evaluate(0.5f), 5.f);
    c.RemoveKey(1);
    c.RemoveKey(7); // out of range: ignored
    EXPECT_EQ(c.Length(), 2);
    EXPECT_NEAR(c.Evaluate(0.5f), 5.f, 1e-6f); // flat ends ease symmetrically
}

TEST(Gradient, BlendsColourAndAlphaKeysSeparately) {
    Gradient g({{Color::red, 0.f}, {Color::blue, 1.f}}, {{1.f, 0.f}, {0.f, 0.5f}});
    EXPECT_EQ(g.Evaluate(0.f), Color::red);
    EXPECT_TRUE(Approximately(g.Evaluate(0.25f), Color(0.75f, 0.f, 0.25f, 0.5f)));
    EXPECT_TRUE(Approximately(g.Evaluate(0.75f), Color(0.25f, 0.f, 0.75f, 0.f)));
    EXPECT_EQ(g.Evaluate(2.f), Color::blue.WithAlpha(0.f));
    EXPECT_EQ(g.Evaluate(-1.f), Color::red);
}

TEST(Gradient, KeysInAnyOrderAndHeldEnds) {
    // A durability bar: red when empty, yellow at half, green when full; keys given unsorted.
    Gradient g({{Color::green, 1.f}, {Color::red, 0.2f}, {Color(1.f, 1.f, 0.f), 0.6f}}, {});
    EXPECT_EQ(g.Evaluate(0.f), Color::red);
    EXPECT_EQ(g.Evaluate(0.6f), Color(1.f, 1.f, 0.f));
    EXPECT_TRUE(Approximately(g.Evaluate(0.8f), Color(0.5f, 1.f, 0.f)));
    EXPECT_TRUE(Approximately(g.Evaluate(0.4f), Color(1.f, 0.5f, 0.f)));
    EXPECT_EQ(g.Evaluate(0.9f).a, 1.f);
}

TEST(Gradient, FixedModeUsesTheNextKey) {
    Gradient g({{Color::red, 0.25f}, {Color::green, 0.5f}, {Color::blue, 1.f}}, {{0.2f, 0.25f}, {0.8f, 0.5f}},
               GradientMode::Fixed);
    struct Case { float t; Color expected; };
    const Case cases[] = {
        {0.f, Color::red.WithAlpha(0.2f)},  {0.25f, Color::red.WithAlpha(0.2f)},
        {0.3f, Color::green.WithAlpha(0.8f)}, {0.5f, Color::green.WithAlpha(0.8f)},
        {0.51f, Color::blue.WithAlpha(0.8f)}, {1.f, Color::blue.WithAlpha(0.8f)},
    };
    for (const Case& c : cases) EXPECT_EQ(g.Evaluate(c.t), c.expected) << c.t;
}

TEST(Gradient, EmptyIsOpaqueWhite) {
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::white);
}

} // namespace ew
