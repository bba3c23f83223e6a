/*
 * Checks the edge rules and arithmetic of Rect and Bounds. The two differ at their borders: Rect
 * leaves out its maximum edges, so touching rectangles do not overlap, while Bounds includes its
 * faces and corners, so touching boxes intersect. The expected measurements are small whole
 * numbers that floats hold exactly, which is why they are compared without a tolerance.
 */
#include "engine/math/Shapes.h"

#include <gtest/gtest.h>

namespace ew {

TEST(Rect, EdgesMinInsideMaxOutside) {
    // The arguments are x, y, width and height, so xMax is 10 + 30 = 40; MinMax takes the edges
    // instead.
    const Rect r(10.f, 20.f, 30.f, 40.f);
    EXPECT_EQ(r.xMax(), 40.f);
    EXPECT_EQ(r.yMax(), 60.f);
    EXPECT_EQ(r.Center(), Vector2(25.f, 40.f));
    EXPECT_EQ(Rect::MinMax(10.f, 20.f, 40.f, 60.f), r);
    struct Case { Vector2 p; bool inside; };
    const Case cases[] = {
        {{10.f, 20.f}, true}, {{25.f, 40.f}, true}, {{39.99f, 59.99f}, true},
        {{40.f, 30.f}, false}, {{20.f, 60.f}, false}, {{9.99f, 30.f}, false}, {{20.f, 19.99f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Rect, OverlapsNeedsSharedInterior) {
    const Rect r(0.f, 0.f, 10.f, 10.f);
    EXPECT_TRUE(r.Overlaps(Rect(5.f, 5.f, 10.f, 10.f)));
    EXPECT_TRUE(r.Overlaps(Rect(2.f, 2.f, 1.f, 1.f)));  // inside
    EXPECT_TRUE(Rect(2.f, 2.f, 1.f, 1.f).Overlaps(r)); // around
    // One ends at x = 10 where the other begins, and that edge belongs only to the second.
    EXPECT_FALSE(r.Overlaps(Rect(10.f, 0.f, 5.f, 5.f))); // touching edge
    EXPECT_FALSE(r.Overlaps(Rect(0.f, -5.f, 10.f, 5.f)));
    EXPECT_FALSE(r.Overlaps(Rect(20.f, 20.f, 1.f, 1.f)));
}

TEST(Bounds, MinMaxAndEncapsulate) {
    // Built from centre and full size; extents are half the size, so the box runs from centre
    // minus extents to centre plus extents.
    Bounds b(Vector3(1.f, 2.f, 3.f), Vector3(2.f, 4.f, 6.f));
    EXPECT_EQ(b.extents, Vector3(1.f, 2.f, 3.f));
    EXPECT_EQ(b.Min(), Vector3(0.f, 0.f, 0.f));
    EXPECT_EQ(b.Max(), Vector3(2.f, 4.f, 6.f));
    // Each axis grows on its own: x reaches down to -2 and z up to 10, while y = 1 already lies
    // within 0 to 4.
    b.Encapsulate(Vector3(-2.f, 1.f, 10.f));
    EXPECT_EQ(b.Min(), Vector3(-2.f, 0.f, 0.f));
    EXPECT_EQ(b.Max(), Vector3(2.f, 4.f, 10.f));
    b.Encapsulate(Vector3(0.f, 1.f, 1.f)); // already inside: unchanged
    EXPECT_EQ(b.Min(), Vector3(-2.f, 0.f, 0.f));
    b.Encapsulate(Bounds::MinMax(Vector3(0.f, -1.f, 0.f), Vector3(5.f, 1.f, 1.f)));
    EXPECT_EQ(b.Min(), Vector3(-2.f, -1.f, 0.f));
    EXPECT_EQ(b.Max(), Vector3(5.f, 4.f, 10.f));
    EXPECT_EQ(b.Size(), Vector3(7.f, 5.f, 10.f));
}

TEST(Bounds, ContainsClosestPointAndDistance) {
    const Bounds b = Bounds::MinMax(Vector3(0.f), Vector3(2.f));
    // The closest point is p clamped to 0..2 on each axis. For (-1, 4, 1) that is (0, 2, 1), and
    // the squared distance is 1 + 4 + 0 = 5. A point inside is its own closest point at distance
    // 0.
    struct Case { Vector3 p; bool inside; Vector3 closest; float sqrDistance; };
    const Case cases[] = {
        {{1.f, 1.f, 1.f}, true, {1.f, 1.f, 1.f}, 0.f},
        {{2.f, 2.f, 2.f}, true, {2.f, 2.f, 2.f}, 0.f}, // a corner is inside
        {{3.f, 1.f, 1.f}, false, {2.f, 1.f, 1.f}, 1.f},
        {{-1.f, 4.f, 1.f}, false, {0.f, 2.f, 1.f}, 5.f},
        {{5.f, 6.f, -12.f}, false, {2.f, 2.f, 0.f}, 9.f + 16.f + 144.f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.Contains(c.p), c.inside);
        EXPECT_EQ(b.ClosestPoint(c.p), c.closest);
        EXPECT_EQ(b.SqrDistance(c.p), c.sqrDistance);
    }
}

TEST(Bounds, IntersectsIncludingTouchingFaces) {
    const Bounds b = Bounds::MinMax(Vector3(0.f), Vector3(2.f));
    EXPECT_TRUE(b.Intersects(Bounds::MinMax(Vector3(1.f), Vector3(3.f))));
    EXPECT_TRUE(b.Intersects(Bounds::MinMax(Vector3(2.f, 0.f, 0.f), Vector3(3.f, 1.f, 1.f))));
    EXPECT_TRUE(b.Intersects(Bounds::MinMax(Vector3(0.5f), Vector3(1.f))));
    // A gap on a single axis is enough to separate the boxes, here 0.1 along x.
    EXPECT_FALSE(b.Intersects(Bounds::MinMax(Vector3(2.1f, 0.f, 0.f), Vector3(3.f))));
    EXPECT_FALSE(b.Intersects(Bounds::MinMax(Vector3(0.f, 0.f, -3.f), Vector3(2.f, 2.f, -0.1f))));
}

} // namespace ew
