/*
 * Checks how a drawing path stores its shapes and how elliptical arcs become Bezier curves. A path
 * keeps two parallel streams, command codes and a flat run of numbers, and a reader needs the code
 * to know how many numbers belong to it; Commands and Numbers copy the streams out for comparison.
 * The arc tests collect points in a point list, four per curve segment, with y growing downward.
 * The last test covers the growth and clearing of that list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "draw/model/dbl_point_list.h"
#include "draw/model/draw_path.h"

namespace {

std::vector<int32_t> Commands(const CDrawPath& path) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < path.nGetCommandCount(); ++i)
        out.push_back(path.nGetCommand(i));
    return out;
}

std::vector<double> Numbers(const CDrawPath& path) {
    const double* p = path.pGetCoordinates();
    return std::vector<double>(p, p + path.nGetCoordinateCount());
}

TEST(DrawPath, Construction) {
    CDrawPath path;
    EXPECT_EQ(path.nReserved, 200);
    EXPECT_EQ(path.nFillMode, kFillAlternate);
    EXPECT_TRUE(path.transform.bIsIdentity());
    EXPECT_EQ(path.transform.nDimension, 3);
    EXPECT_EQ(path.nGetCommandCount(), 0);
    // An index past the end gives -1, which cannot be confused with a command, as 0 is the start
    // of a figure.
    EXPECT_EQ(path.nGetCommand(0), -1);
}

TEST(DrawPath, CommandsAndTheirNumbers) {
    CDrawPath path;
    const int32_t start = kPathStartFigure;
    path.commands.Append(&start);
    path.AddLine(1, 2, 3, 4);
    path.AddArc(5, 6, 7, 8, 9, 10);
    path.AddBezier(11, 12, 13, 14, 15, 16, 17, 18);
    const CDblPoint points[] = {{1, 2}, {3, 4}, {5, 6}};
    path.AddPolyline(points, 3);
    path.AddPolygon(points, 2);
    path.AddClose();
    EXPECT_EQ(Commands(path), (std::vector<int32_t>{0, 2, 3, 4, 5, 6, 1}));
    EXPECT_EQ(Numbers(path),
              (std::vector<double>{1,  2,  3,  4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                   16, 17, 18, 3, 1, 2, 3, 4, 5, 6,  2,  1,  2,  3,  4}));
}

TEST(DrawPath, BadPointListsAddNothing) {
    CDrawPath path;
    // A null list and a negative count must leave both streams untouched; a command without its
    // numbers would shift everything read after it.
    path.AddPolyline(nullptr, 3);
    const CDblPoint p{1, 1};
    path.AddPolygon(&p, -1);
    EXPECT_EQ(path.nGetCommandCount(), 0);
    EXPECT_EQ(path.nGetCoordinateCount(), 0);
}

TEST(DrawPath, Rectangles) {
    CDrawPath path;
    const CDblRect r{1.5, 2, 10, 20};
    path.AddRectangle(&r);
    const CIntRect ri{-1, -2, 3, 4};
    path.AddRectangleInt(&ri);
    EXPECT_EQ(Commands(path), (std::vector<int32_t>{6, 6}));
    // Rectangles are stored as four-point polygons. The last two members of a rectangle are width
    // and height, so the right edge is 1.5 + 10 = 11.5 and the bottom is 2 + 20 = 22.
    EXPECT_EQ(Numbers(path), (std::vector<double>{4, 1.5, 2, 11.5, 2, 11.5, 22, 1.5, 22,  //
                                                  4, -1, -2, 2, -2, 2, 2, -1, 2}));
}

TEST(DrawPath, RoundRect) {
    CDrawPath corners;
    const CIntRect square{0, 0, 10, 10};
    corners.AddRoundRect(&square, 10, 10);
    // The corner ellipse is as large as the square, so the straight edges have no length and are
    // left out.
    EXPECT_EQ(Commands(corners), (std::vector<int32_t>{3, 3, 3, 3, 1}));
    EXPECT_EQ(Numbers(corners), (std::vector<double>{0, 0, 10, 10, 270, 90,  //
                                                     0, 0, 10, 10, 0,   90,  //
                                                     0, 0, 10, 10, 90,  90,  //
                                                     0, 0, 10, 10, 180, 90}));

    CDrawPath wide;
    const CIntRect rect{10, 20, 100, 50};
    wide.AddRoundRect(&rect, 20, 10);
    EXPECT_EQ(Commands(wide), (std::vector<int32_t>{2, 3, 2, 3, 2, 3, 2, 3, 1}));
    // Lines and arcs alternate clockwise from the top edge. With corners 20 wide and 10 high the
    // top line runs from 10 + 10 = 20 to 110 - 10 = 100, and the first arc's box starts at 110 -
    // 20 = 90.
    EXPECT_EQ(Numbers(wide),
              (std::vector<double>{20, 20, 100, 20, 90, 20, 20,  10, 270, 90, 110, 25, 110, 65,
                                   90, 60, 20,  10, 0,  90, 100, 70, 20,  70, 10,  60, 20,  10,
                                   90, 90, 10,  65, 10, 25, 10,  20, 20,  10, 180, 90}));
}

TEST(DrawPath, AssignCopiesAllButTheReservedWord) {
    CDrawPath source;
    source.AddLine(1, 2, 3, 4);
    source.nFillMode = kFillWinding;
    source.nReserved = 7;
    source.transform.SetTranslation(3, 4);
    CDrawPath copy;
    // Gives the target some content, so the test also shows that assigning replaces commands
    // instead of appending them.
    copy.AddClose();
    ASSERT_TRUE(copy.Assign(source));
    EXPECT_EQ(Commands(copy), std::vector<int32_t>{2});
    EXPECT_EQ(Numbers(copy), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(copy.nFillMode, kFillWinding);
    EXPECT_EQ(copy.nReserved, 200);
    EXPECT_EQ(copy.transform.At(0, 2), 3.0);
    EXPECT_TRUE(copy.Assign(copy));
    EXPECT_EQ(copy.nGetCommandCount(), 1);
}

// Angles are in degrees; points is the expected list length, four for each Bezier segment.
struct ArcCase {
    double start, sweep;
    int points;
};

TEST(ArcToBeziers, QuarterOfAnEllipse) {
    CDblPointList list;
    AddArcAsBeziers(0, 0, 200, 100, &list, 0, 90);
    ASSERT_EQ(list.nGetCount(), 4);
    // The usual control distance for an arc, 4/3 times the tangent of a quarter of its angle: 90 /
    // 4 = 22.5 degrees, or pi / 8, gives about 0.5523 of the radius.
    const double k = 4.0 / 3 * std::tan(std::numbers::pi / 8);
    const CDblPoint expected[] = {{200, 50}, {200, 50 + 50 * k}, {100 + 100 * k, 100}, {100, 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(list[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(list[i].y, expected[i].y) << i;
    }
    // The exact bits of the conversion: cos and sin of the parameter, scaled then moved.
    EXPECT_EQ(list[0].x, 200.0);
    EXPECT_EQ(list[0].y, 50.0);
    EXPECT_EQ(list[3].x, 100 + 100 * std::cos(std::numbers::pi / 2));
    EXPECT_EQ(list[3].y, 100.0);
}

TEST(ArcToBeziers, SegmentCounts) {
    // A segment spans at most a quarter turn, so 91 degrees need two. Whole turns beyond the first
    // drop out: 400 acts as 40 and 720 as nothing, yet exactly 360 draws the full ellipse. In the
    // case from 30 to -60 the parameter runs from about 49.1 to -73.9 degrees, 123 in all, hence
    // two segments.
    const ArcCase cases[] = {
        {0, 90, 4},
        {0, 360, 16},
        {0, 0, 0},
        {0, 720, 0},
        {0, -360, 16},
        {0, 180, 8},
        {45, 1, 4},
        {0, 91, 8},
        // On a 2:1 ellipse the parameter turns further than the polar angle near the
        // flat sides: 90 degrees from 30 back to -60 are more than a quarter turn of it.
        {30, -90, 8},
        {-30, 400, 4},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.sweep);
        CDblPointList list;
        AddArcAsBeziers(0, 0, 200, 100, &list, c.start, c.sweep);
        EXPECT_EQ(list.nGetCount(), c.points);
        // Consecutive segments join.
        for (int32_t i = 4; i < list.nGetCount(); i += 4) {
            // The joint is stored twice, as the end of one segment and the start of the next, and
            // both copies must be identical.
            EXPECT_EQ(list[i].x, list[i - 1].x);
            EXPECT_EQ(list[i].y, list[i - 1].y);
        }
    }
}

TEST(ArcToBeziers, NegativeSweepRunsCounterClockwise) {
    CDblPointList list;
    AddArcAsBeziers(0, 0, 200, 100, &list, 0, -90);
    ASSERT_GE(list.nGetCount(), 4);
    EXPECT_EQ(list[0].x, 200.0);
    EXPECT_EQ(list[0].y, 50.0);
    // Taking the last point keeps the check independent of the number of segments.
    const CDblPoint& end = list[list.nGetCount() - 1];
    EXPECT_NEAR(end.x, 100.0, 1e-12);
    EXPECT_NEAR(end.y, 0.0, 1e-12);
    // The first control point leaves upward (toward negative y).
    EXPECT_LT(list[1].y, 50.0);
}

TEST(ArcToBeziers, PolarAngleMeetsTheEllipseOnItsRay) {
    // 45 degrees on a 2:1 ellipse: the end point lies on the diagonal from the centre.
    CDblPointList list;
    AddArcAsBeziers(0, 0, 200, 100, &list, 0, 45);
    ASSERT_EQ(list.nGetCount(), 4);
    const CDblPoint& end = list[3];
    // Using 45 as the ellipse parameter would end near (170.7, 85.4), off the diagonal. The polar
    // angle gives equal offsets of about 44.72 from the centre.
    EXPECT_NEAR(end.x - 100, end.y - 50, 1e-9);
    EXPECT_NEAR((end.x - 100) * (end.x - 100) / 1e4 + (end.y - 50) * (end.y - 50) / 2500, 1.0,
                1e-12);
}

TEST(ArcToBeziers, DegenerateInputs) {
    CDblPointList list;
    AddArcAsBeziers(0, 0, 0, 0, &list, 0, 90);  // a point: every Bezier point is the centre
    ASSERT_EQ(list.nGetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].x, 0.0);
        EXPECT_EQ(list[i].y, 0.0);
    }
    CDblPointList none;
    // Infinite, NaN or extremely large angles add no points, and a null list is accepted without
    // effect.
    AddArcAsBeziers(0, 0, 10, 10, &none, 0, INFINITY);
    AddArcAsBeziers(0, 0, 10, 10, &none, NAN, 90);
    AddArcAsBeziers(0, 0, 10, 10, &none, 1e300, 90);
    EXPECT_EQ(none.nGetCount(), 0);
    AddArcAsBeziers(0, 0, 10, 10, nullptr, 0, 90);
}

TEST(DblPointList, NewPointsAreZeroed) {
    CDblPointList list(2);
    EXPECT_EQ(list.nAdd({1, 2}), 0);
    // The constructor argument is spare room added on growth: one point gives 1 + 2 = 3 slots, and
    // five points, which no longer fit, give 5 + 2 = 7.
    EXPECT_EQ(list.nGetCapacity(), 3);
    ASSERT_TRUE(list.SetSize(5));
    EXPECT_EQ(list.nGetCapacity(), 7);
    EXPECT_EQ(list[4].x, 0.0);
    list[4] = {9, 9};
    // Shrinking and growing again brings the old slot back into use, so it has to be cleared at
    // that moment.
    ASSERT_TRUE(list.SetSize(1));
    ASSERT_TRUE(list.SetSize(5));
    EXPECT_EQ(list[4].x, 0.0);  // not the point that was there before
    EXPECT_EQ(list[0].y, 2.0);
    EXPECT_FALSE(list.SetSize(-1));
    // Size 0 releases the storage, unlike the refused negative size, which leaves the list as it
    // was.
    ASSERT_TRUE(list.SetSize(0));
    EXPECT_EQ(list.nGetCapacity(), 0);
    EXPECT_EQ(list.pGetPoints(), nullptr);
}

}  // namespace
