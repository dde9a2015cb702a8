/*
 * Checks rectangle arithmetic for a floating-point type, an integer type and the Windows RECT. The
 * first two store an origin with a size while RECT stores edges, so conversions must subtract. The
 * types also disagree on what counts as empty, and the edge cases in the tables depend on that
 * difference. Output rectangles start with odd values so that a result left unwritten is noticed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "draw/model/rects.h"

namespace {

// The double rectangle is empty only when width and height are both zero; the integer one as soon
// as either is zero or negative.
TEST(Rects, Emptiness) {
    EXPECT_FALSE((CDblRect{0, 0, 0, 5}).bIsEmpty());
    EXPECT_TRUE((CDblRect{3, 4, 0, 0}).bIsEmpty());
    EXPECT_FALSE((CDblRect{3, 4, -1, 0}).bIsEmpty());
    EXPECT_TRUE(CIntRect(0, 0, 0, 5).bIsEmpty());
    EXPECT_TRUE(CIntRect(0, 0, 5, -1).bIsEmpty());
    EXPECT_FALSE(CIntRect(0, 0, 1, 1).bIsEmpty());
}

TEST(Rects, DoubleIntersection) {
    // In the second case y runs from max(0, -3) = 0 to min(10, 27) = 10, hence height 10.
    // Rectangles that only touch give all zeros, not a strip at the shared edge.
    const struct {
        CDblRect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, -3, 4, 30}, {2, 0, 4, 10}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},  // touching edges
        {{0, 0, 10, 10}, {0, 10, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {3, 3, 0, 0}, {0, 0, 0, 0}},  // empty
        {{0, 0, 10, 10}, {3, 3, 0, 4}, {3, 3, 0, 4}},  // zero width alone is not empty
    };
    for (const auto& c : cases) {
        CDblRect out{9, 9, 9, 9};
        EXPECT_EQ(c.a.Intersect(&out, c.b), &out);
        EXPECT_EQ(out.x, c.expected.x);
        EXPECT_EQ(out.y, c.expected.y);
        EXPECT_EQ(out.width, c.expected.width);
        EXPECT_EQ(out.height, c.expected.height);
    }
}

TEST(Rects, IntegerRectangles) {
    CIntRect r;
    r.SetFromCorners(10, 20, 15, 22);
    EXPECT_TRUE(r.bEquals(CIntRect(10, 20, 5, 2)));
    EXPECT_FALSE(r.bEquals(CIntRect(10, 20, 5, 3)));
    // The true width would be 2^32 - 1, far beyond an int.
    r.SetFromCorners(INT_MIN, 0, INT_MAX, 1);  // clamped, not overflowed
    EXPECT_EQ(r.width, INT_MAX);

    const CDblRect d{0.5, 1.49, -0.5, 2.5};
    // Halves round up, towards plus infinity: 0.5 gives 1, -0.5 gives 0 and -2.5 gives -2.
    r.SetRounded(&d);
    EXPECT_TRUE(r.bEquals(CIntRect(1, 1, 0, 3)));
    // Values out of range stop at the nearest int limit, and NaN becomes 0.
    const CDblRect huge{1e20, -1e20, NAN, -2.5};
    r.SetRounded(&huge);
    EXPECT_TRUE(r.bEquals(CIntRect(INT_MAX, INT_MIN, 0, -2)));
}

TEST(Rects, FromWindowsRecords) {
    const POINT origin{3, 4};
    const SIZE size{5, 6};
    // Right and bottom are edges, so the size is 15 - 10 = 5 by 22 - 20 = 2.
    const RECT rect{10, 20, 15, 22};
    EXPECT_TRUE(CIntRect(&origin, 7, 8).bEquals(CIntRect(3, 4, 7, 8)));
    EXPECT_TRUE(CIntRect(&origin, &size).bEquals(CIntRect(3, 4, 5, 6)));
    EXPECT_TRUE(CIntRect(&rect).bEquals(CIntRect(10, 20, 5, 2)));
    CIntRect r;
    r.SetFromRect(&rect);
    EXPECT_TRUE(r.bEquals(CIntRect(10, 20, 5, 2)));
    POINT p{9, 9};
    EXPECT_EQ(ZeroPoint(&p), &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

TEST(Rects, WindowsIntersection) {
    // An inverted rectangle is treated as empty even where its corners lie inside the other one,
    // and a failed intersection clears the output.
    const struct {
        RECT a, b;
        bool overlap;
        RECT expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 2, 20, 8}, true, {5, 2, 10, 8}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}},  // touching along an edge
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {2, 2, 2, 8}, false, {0, 0, 0, 0}},    // empty
        {{10, 10, 0, 0}, {0, 0, 20, 20}, false, {0, 0, 0, 0}},  // inverted
        {{-5, -5, 5, 5}, {-10, 0, 0, 10}, true, {-5, 0, 0, 5}},
    };
    for (const auto& c : cases) {
        RECT out{7, 7, 7, 7};
        EXPECT_EQ(bIntersectRect(&out, &c.a, &c.b), c.overlap);
        EXPECT_EQ(out.left, c.expected.left);
        EXPECT_EQ(out.top, c.expected.top);
        EXPECT_EQ(out.right, c.expected.right);
        EXPECT_EQ(out.bottom, c.expected.bottom);
    }
    RECT a{0, 0, 10, 10};
    const RECT b{5, 5, 15, 15};
    // The output is also an input here, so both rectangles must be read in full before the result
    // is stored.
    EXPECT_TRUE(bIntersectRect(&a, &a, &b));
    EXPECT_EQ(a.left, 5);
    EXPECT_EQ(a.right, 10);
}

}  // namespace
