/*
 * Compares two vectors axis by axis: each component may differ by up to eps by itself, and a
 * failure prints both vectors. A NaN component fails, since comparisons with NaN are false.
 */
#pragma once
// Vector comparisons for tests: EXPECT_TRUE(VecNear(a, b)) << "why";
#include "engine/math/MathTypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ew::testkit {

inline ::testing::AssertionResult VecNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << eps
                                         << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

} // namespace ew::testkit
