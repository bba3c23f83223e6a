/*
 * Checks a seeded random generator in two ways: exact sequences where replay matters, and
 * statistics over many draws where only the distribution matters. Each test builds its own
 * generator from a fixed seed, so no test depends on the draws of another and a statistical check
 * sees the same numbers on each run. Range and length checks inside the loops use ASSERT, so the
 * first bad draw ends the test instead of printing thousands of failures.
 */
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <vector>

namespace ew {

namespace {
// Takes the generator by reference and advances it, so a second call continues the sequence. The
// range of a million values makes it practically impossible for two seeds to agree on 50 draws,
// which the EXPECT_NE below relies on.
std::vector<int> Draw(Random& random, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(random.Range(0, 1000000));
    return out;
}
} // namespace

TEST(Random, SameSeedSameSequenceAndSetSeedRestarts) {
    Random a(42), b(42), c(43);
    std::vector<int> first = Draw(a, 50);
    EXPECT_EQ(first, Draw(b, 50));
    EXPECT_NE(first, Draw(c, 50));
    // This generator is already 50 draws in; without the reseed it would go on with draw 51.
    a.SetSeed(42);
    EXPECT_EQ(first, Draw(a, 50));
}

// Saved seeds must replay the same way after a rebuild or on another machine: this pins the
// generator. If it ever changes on purpose, every seeded expectation elsewhere changes too.
TEST(Random, SequenceForASeedIsFixedAcrossBuilds) {
    Random random(2026);
    std::vector<int> drawn;
    for (int i = 0; i < 6; ++i) drawn.push_back(random.Range(0, 1000));
    EXPECT_EQ(drawn, (std::vector<int>{109, 512, 418, 586, 994, 336}));
}

TEST(Random, IntRangeIncludesLowExcludesHighAndIsEven) {
    Random random(7);
    std::map<int, int> counts;
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) ++counts[random.Range(-2, 4)];
    // Low -2 and high 4 leave six values, -2 to 3. Each is due 60000 / 6 = 10000 times, give or
    // take 1000.
    ASSERT_EQ(counts.size(), 6u);
    EXPECT_EQ(counts.begin()->first, -2);
    EXPECT_EQ(counts.rbegin()->first, 3);
    for (auto [value, count] : counts) EXPECT_NEAR(count, draws / 6, draws / 60) << value;
}

TEST(Random, IntRangeEdgeCases) {
    Random random(1);
    EXPECT_EQ(random.Range(5, 5), 5);
    // An empty or reversed range falls back to the low argument; a width of one has only that
    // value to give.
    EXPECT_EQ(random.Range(5, 2), 5);
    EXPECT_EQ(random.Range(5, 6), 5);
    for (int i = 0; i < 1000; ++i) {
        int v = random.Range(INT_MIN, INT_MAX); // the widest span must not overflow
        ASSERT_LT(v, INT_MAX);
        int nick = random.Range(1000, 9999);
        ASSERT_GE(nick, 1000);
        ASSERT_LE(nick, 9998);
    }
}

TEST(Random, FloatRangeStaysWithinBothEnds) {
    Random random(3);
    double sum = 0.0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        float v = random.Range(-2.f, 6.f);
        ASSERT_GE(v, -2.f);
        ASSERT_LE(v, 6.f);
        float u = random.Value();
        ASSERT_GE(u, 0.f);
        ASSERT_LE(u, 1.f);
        sum += v;
    }
    // The middle of -2 and 6 is 2. The mean of 20000 even draws strays by about 0.016, so 0.1
    // leaves ample room.
    EXPECT_NEAR(sum / draws, 2.0, 0.1);
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
    float reversed = random.Range(6.f, -2.f);
    EXPECT_GE(reversed, -2.f);
    EXPECT_LE(reversed, 6.f);
}

TEST(Random, PointsInsideAndOnTheUnitShapes) {
    Random random(11);
    Vector3 sphereMean(0.f), surfaceMean(0.f);
    int outerShell = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        Vector3 p = random.InsideUnitSphere();
        ASSERT_LE(glm::length(p), 1.f + 1e-6f);
        // Volume grows with the cube of the radius, and 0.7937 cubed is about 0.5.
        if (glm::length(p) > 0.7937f) ++outerShell; // the outer half of the ball's volume
        sphereMean += p;
        Vector2 c = random.InsideUnitCircle();
        ASSERT_LE(glm::length(c), 1.f + 1e-6f);
        Vector3 s = random.OnUnitSphere();
        ASSERT_NEAR(glm::length(s), 1.f, 1e-5f);
        surfaceMean += s;
    }
    // Directions without a bias cancel out, so the mean vector must end up close to the centre.
    EXPECT_LT(glm::length(sphereMean / float(draws)), 0.03f);
    EXPECT_LT(glm::length(surfaceMean / float(draws)), 0.03f);
    EXPECT_NEAR(outerShell / double(draws), 0.5, 0.02); // uniform in volume, not bunched at the centre
}

TEST(Random, RotationUniformIsAUnitRotationSpreadEverywhere) {
    Random random(5);
    Vector3 forwardMean(0.f);
    double upSquares = 0.0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        Quaternion q = random.RotationUniform();
        ASSERT_NEAR(glm::length(q), 1.f, 1e-5f);
        Vector3 f = q * Vec3::forward;
        forwardMean += f;
        Vector3 u = q * Vec3::up;
        upSquares += u.y * u.y;
    }
    EXPECT_LT(glm::length(forwardMean / float(draws)), 0.03f);
    EXPECT_NEAR(upSquares / draws, 1.0 / 3.0, 0.02); // a uniform direction has E[y^2] = 1/3
}

} // namespace ew
