// GDI+ paths, matrices and regions of the stand-in.
#include <cmath>
#include <vector>

#include "platform/win32/gdi.h"
#include "tests/platform/gdiplus_test_support.h"

namespace qx::test {
namespace {

// Checks the geometry side of GDI+: building, flattening, widening and outlining paths, matrix
// arithmetic, and combining, converting and filling regions. Tests work on shapes whose results
// can be worked out by hand, then check point counts and types, bounds, single coordinates and hit
// tests. Many tests reuse one object through several steps, so a later expectation often depends
// on the state left by the steps before it. Every object created is released by hand at the end of
// its test.
class GdiplusPaths : public GdiplusTest {};

// Uses EXPECT rather than ASSERT because gtest's fatal checks can only return from void functions.
// An empty path gives an empty vector without asking for its types.
std::vector<BYTE> Types(GpPath* path) {
    INT count = 0;
    EXPECT_EQ(GdipGetPointCount(path, &count), Ok);
    std::vector<BYTE> types(static_cast<size_t>(count));
    if (count > 0) {
        EXPECT_EQ(GdipGetPathTypes(path, types.data(), count), Ok);
    }
    return types;
}

TEST_F(GdiplusPaths, FiguresAndPointTypes) {
    GpPath* path = nullptr;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
    ASSERT_EQ(GdipAddPathLineI(path, 0, 0, 10, 0), Ok);
    ASSERT_EQ(GdipAddPathLineI(path, 10, 5, 10, 10), Ok);  // joins the open figure
    ASSERT_EQ(GdipClosePathFigure(path), Ok);
    ASSERT_EQ(GdipAddPathRectangleI(path, 0, 0, 4, 4), Ok);
    // 0 starts a figure, 1 is a line point and 0x80 marks the point that closes the figure. The
    // second line adds both of its points, since (10, 5) differs from the current end (10, 0), so
    // the first figure has four points. The rectangle begins a figure of its own.
    EXPECT_EQ(Types(path), (std::vector<BYTE>{0, 1, 1, 0x81, 0, 1, 1, 0x81}));
    ASSERT_EQ(GdipResetPath(path), Ok);
    ASSERT_EQ(GdipAddPathEllipseI(path, 0, 0, 10, 10), Ok);
    std::vector<BYTE> ellipse = Types(path);
    // One start point and four Bezier segments of three points each: 1 + 4 * 3 = 13. The last
    // type, 0x83, is a Bezier point with the closing flag.
    ASSERT_EQ(ellipse.size(), 13u);
    EXPECT_EQ(ellipse.front(), 0);
    EXPECT_EQ(ellipse[1], 3);
    EXPECT_EQ(ellipse.back(), 0x83);
    GpPointF last{};
    ASSERT_EQ(GdipGetPathLastPoint(path, &last), Ok);
    // The ellipse ends where it began, at angle 0: centre (5, 5) plus the radius 5 along x.
    EXPECT_NEAR(last.X, 10, 1e-4);
    EXPECT_NEAR(last.Y, 5, 1e-4);
    // Béziers need 3n + 1 points; polygons three.
    const GpPoint four[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    // Each count is one that the call cannot use: 3 is not 3n + 1, and a polygon of 2 points or a
    // curve of 1 has no shape.
    EXPECT_EQ(GdipAddPathBeziersI(path, four, 3), InvalidParameter);
    EXPECT_EQ(GdipAddPathPolygonI(path, four, 2), InvalidParameter);
    EXPECT_EQ(GdipAddPathCurveI(path, four, 1), InvalidParameter);
    EXPECT_EQ(GdipSetPathFillMode(path, static_cast<GpFillMode>(3)), InvalidParameter);
    BYTE small[2];
    // The path still holds the ellipse, so two bytes are too few for its types.
    EXPECT_EQ(GdipGetPathTypes(path, small, 2), InsufficientBuffer);
    GdipDeletePath(path);
}

TEST_F(GdiplusPaths, ArcsCurvesBoundsAndTransforms) {
    GpPath* path = nullptr;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
    // The box has its centre at (10, 5) and radii 10 and 5. Angles run from the positive x axis
    // towards positive y, so the quarter goes from (20, 5) to (10, 10).
    ASSERT_EQ(GdipAddPathArc(path, 0, 0, 20, 10, 0, 90), Ok);
    INT count = 0;
    ASSERT_EQ(GdipGetPointCount(path, &count), Ok);
    ASSERT_EQ(count, 4);
    std::vector<GpPointF> points(4);
    ASSERT_EQ(GdipGetPathPoints(path, points.data(), 4), Ok);
    EXPECT_NEAR(points[0].X, 20, 1e-4);
    EXPECT_NEAR(points[0].Y, 5, 1e-4);
    EXPECT_NEAR(points[3].X, 10, 1e-4);
    EXPECT_NEAR(points[3].Y, 10, 1e-4);
    // An arc of 45 degrees ends where the ray at 45 degrees meets the ellipse.
    ASSERT_EQ(GdipResetPath(path), Ok);
    // The box is centred on the origin, so a point on the 45 degree ray has X equal to Y, here
    // about 4.47. Using 45 degrees as the ellipse's parameter instead would end at about (7.07,
    // 3.54).
    ASSERT_EQ(GdipAddPathArc(path, -10, -5, 20, 10, 0, 45), Ok);
    ASSERT_EQ(GdipGetPathLastPoint(path, &points[0]), Ok);
    EXPECT_NEAR(points[0].X, points[0].Y, 1e-3);
    // Quarter arcs ending at a whole turn stay quarter arcs: one Bezier segment each.
    for (const REAL start : {270.0f, -90.0f, 630.0f}) {
        ASSERT_EQ(GdipResetPath(path), Ok);
        // The sweeps end at 360, 0 and 720 degrees, all the same point (20, 5). A rounding
        // remainder at the whole turn must not add a second segment, which would make the count 7
        // instead of 4.
        ASSERT_EQ(GdipAddPathArc(path, 0, 0, 20, 10, start, 90), Ok);
        ASSERT_EQ(GdipGetPointCount(path, &count), Ok);
        EXPECT_EQ(count, 4) << start;
        ASSERT_EQ(GdipGetPathLastPoint(path, &points[0]), Ok);
        EXPECT_NEAR(points[0].X, 20, 1e-4) << start;
        EXPECT_NEAR(points[0].Y, 5, 1e-4) << start;
    }
    // Curves through points pass through them.
    ASSERT_EQ(GdipResetPath(path), Ok);
    const GpPointF through[] = {{0, 0}, {10, 10}, {20, 0}};
    ASSERT_EQ(GdipAddPathCurve2(path, through, 3, 0.5f), Ok);
    ASSERT_EQ(GdipGetPointCount(path, &count), Ok);
    // Three points make two Bezier segments, 1 + 2 * 3 = 7 points, and the middle point given sits
    // at index 3. The control point after it has X = 10 + 0.5 / 3 * 20, about 13.33.
    ASSERT_EQ(count, 7);
    points.resize(7);
    ASSERT_EQ(GdipGetPathPoints(path, points.data(), 7), Ok);
    EXPECT_FLOAT_EQ(points[3].X, 10);
    EXPECT_FLOAT_EQ(points[3].Y, 10);
    // Cardinal control points: p1 + tension / 3 (p2 - p0).
    EXPECT_NEAR(points[4].X, 10 + 0.5 / 3 * 20, 1e-4);
    GpRectF bounds{};
    ASSERT_EQ(GdipGetPathWorldBounds(path, &bounds, nullptr, nullptr), Ok);
    EXPECT_FLOAT_EQ(bounds.X, 0);
    EXPECT_FLOAT_EQ(bounds.Width, 20);
    EXPECT_GE(bounds.Height, 10);
    GpMatrix* m = nullptr;
    ASSERT_EQ(GdipCreateMatrix2(2, 0, 0, 1, 5, 0, &m), Ok);
    // The matrix maps x to 2x + 5, so 0..20 becomes 5..45. Here it only affects the bounds
    // returned; the path itself changes with GdipTransformPath below, which moves the last point
    // from x = 20 to 45.
    ASSERT_EQ(GdipGetPathWorldBounds(path, &bounds, m, nullptr), Ok);
    EXPECT_FLOAT_EQ(bounds.X, 5);
    EXPECT_FLOAT_EQ(bounds.Width, 40);
    ASSERT_EQ(GdipTransformPath(path, m), Ok);
    ASSERT_EQ(GdipGetPathLastPoint(path, &points[0]), Ok);
    EXPECT_FLOAT_EQ(points[0].X, 45);
    ASSERT_EQ(GdipFlattenPath(path, nullptr, 0.25f), Ok);
    // The mask drops flags such as the closing bit and leaves the point type; after flattening no
    // Bezier point, type 3, may remain.
    for (BYTE t : Types(path))
        EXPECT_NE(t & 7, 3);
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFF000000, 1, UnitWorld, &pen), Ok);
    GdipDeletePen(pen);
    GdipDeleteMatrix(m);
    GdipDeletePath(path);
}

TEST_F(GdiplusPaths, WindingModeOutline) {
    GpPath* path = nullptr;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
    ASSERT_EQ(GdipAddPathRectangleI(path, 0, 0, 10, 10), Ok);
    ASSERT_EQ(GdipAddPathRectangleI(path, 5, 5, 10, 10), Ok);
    // The squares overlap from (5, 5) to (10, 10), an area the alternate rule leaves out. The
    // outline turns both into one figure around their union.
    ASSERT_EQ(GdipWindingModeOutline(path, nullptr, 0.25f), Ok);
    INT count = 0;
    ASSERT_EQ(GdipGetPointCount(path, &count), Ok);
    // The union has 8 corners, but the two separate squares also had 8 points, so it is the hit
    // test at (7, 7), in the overlap, that shows they were merged.
    EXPECT_EQ(count, 8);
    EXPECT_EQ(Types(path).back(), 0x81);
    BOOL inside = FALSE;
    for (const GpPointF p : {GpPointF{7, 7}, GpPointF{2, 2}, GpPointF{12, 12}}) {
        ASSERT_EQ(GdipIsVisiblePathPoint(path, p.X, p.Y, nullptr, &inside), Ok);
        EXPECT_TRUE(inside) << p.X;
    }
    // Inside the bounding box of the union, but in the notch that neither square covers.
    ASSERT_EQ(GdipIsVisiblePathPoint(path, 12, 2, nullptr, &inside), Ok);
    EXPECT_FALSE(inside);
    // A five-pointed star keeps its centre, which the alternate rule leaves out.
    ASSERT_EQ(GdipResetPath(path), Ok);
    std::vector<GpPointF> star;
    for (int i = 0; i < 5; ++i) {
        // Steps of 144 degrees from the top point (50, 10) skip a neighbour each time, so the
        // edges cross and run twice around the centre. Two turns are even, hence outside for the
        // alternate rule, but not zero, hence inside for winding.
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.push_back(GpPointF{static_cast<REAL>(50 + 40 * std::cos(a)),
                                static_cast<REAL>(50 + 40 * std::sin(a))});
    }
    ASSERT_EQ(GdipAddPathPolygon(path, star.data(), 5), Ok);
    ASSERT_EQ(GdipIsVisiblePathPoint(path, 50, 50, nullptr, &inside), Ok);
    EXPECT_FALSE(inside);
    ASSERT_EQ(GdipWindingModeOutline(path, nullptr, 0.25f), Ok);
    ASSERT_EQ(GdipGetPointCount(path, &count), Ok);
    // Five tips and the five inner corners where the edges crossed.
    EXPECT_EQ(count, 10);
    // Sets the alternate rule explicitly, so that the centre counts as inside because of the new
    // outline and not because of a winding fill mode.
    ASSERT_EQ(GdipSetPathFillMode(path, FillModeAlternate), Ok);
    ASSERT_EQ(GdipIsVisiblePathPoint(path, 50, 50, nullptr, &inside), Ok);
    EXPECT_TRUE(inside);
    GdipDeletePath(path);
}

TEST_F(GdiplusPaths, WidenPath) {
    GpPath* path = nullptr;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
    ASSERT_EQ(GdipAddPathLineI(path, 0, 0, 10, 0), Ok);
    ASSERT_EQ(GdipAddPathLineI(path, 10, 0, 10, 10), Ok);
    GpPen* pen = nullptr;
    // A width of 4 puts the edges 2 units to each side of the line.
    ASSERT_EQ(GdipCreatePen1(0xFF000000, 4, UnitWorld, &pen), Ok);
    ASSERT_EQ(GdipWidenPath(path, pen, nullptr, 0.25f), Ok);
    GpRectF bounds{};
    ASSERT_EQ(GdipGetPathWorldBounds(path, &bounds, nullptr, nullptr), Ok);
    // Flat caps, a mitred corner at (12, -2).
    EXPECT_NEAR(bounds.X, 0, 1e-4);
    // The stroke reaches from y = -2 to 10 and from x = 0 to 12. The flat caps add nothing beyond
    // the end points, so x starts at 0 and y stops at 10.
    EXPECT_NEAR(bounds.Y, -2, 1e-4);
    EXPECT_NEAR(bounds.Width, 12, 1e-4);
    EXPECT_NEAR(bounds.Height, 12, 1e-4);
    BOOL inside = FALSE;
    ASSERT_EQ(GdipIsVisiblePathPoint(path, 5, 1, nullptr, &inside), Ok);
    EXPECT_TRUE(inside);
    ASSERT_EQ(GdipIsVisiblePathPoint(path, 5, 3, nullptr, &inside), Ok);
    EXPECT_FALSE(inside);
    // Only the mitre covers this point: the horizontal stroke ends at x = 10 and the vertical one
    // starts at y = 0. A bevel from (10, -2) to (12, 0) would leave it out.
    ASSERT_EQ(GdipIsVisiblePathPoint(path, 11.5f, -1.5f, nullptr, &inside), Ok);
    EXPECT_TRUE(inside);
    // One outline: the corner's pieces are united.
    INT count = 0;
    ASSERT_EQ(GdipGetPointCount(path, &count), Ok);
    // The corners of the L shape: (0, -2), (12, -2), (12, 10), (8, 10), (8, 2) and (0, 2).
    EXPECT_EQ(count, 6);
    ASSERT_EQ(GdipSetPenDashStyle(pen, DashStyleDash), Ok);
    // Widening with a dashed pen is reported as not implemented, not carried out with a solid
    // line.
    EXPECT_EQ(GdipWidenPath(path, pen, nullptr, 0.25f), NotImplemented);
    GdipDeletePen(pen);
    GdipDeletePath(path);
}

TEST_F(GdiplusPaths, FillModesAndHitTests) {
    GpPath* path = nullptr;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
    ASSERT_EQ(GdipAddPathRectangleI(path, 0, 0, 10, 10), Ok);
    // Both rectangles run in the same direction, so a point in the inner one has winding number 2:
    // a hole under the alternate rule, filled under the winding rule.
    ASSERT_EQ(GdipAddPathRectangleI(path, 2, 2, 6, 6), Ok);
    BOOL inside = FALSE;
    ASSERT_EQ(GdipIsVisiblePathPoint(path, 5, 5, nullptr, &inside), Ok);
    EXPECT_FALSE(inside);
    ASSERT_EQ(GdipSetPathFillMode(path, FillModeWinding), Ok);
    ASSERT_EQ(GdipIsVisiblePathPoint(path, 5, 5, nullptr, &inside), Ok);
    EXPECT_TRUE(inside);
    GpCanvas canvas(10, 10);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    // Back to the alternate rule, so the fill paints the ring at (1, 1) and leaves the white
    // canvas showing through the hole at (5, 5).
    ASSERT_EQ(GdipSetPathFillMode(path, FillModeAlternate), Ok);
    ASSERT_EQ(GdipFillPath(canvas.G(), brush, path), Ok);
    EXPECT_EQ(canvas.At(1, 1), 0xFF000000u);
    EXPECT_EQ(canvas.At(5, 5), 0xFFFFFFFFu);
    GpPath* copy = nullptr;
    ASSERT_EQ(GdipClonePath(path, &copy), Ok);
    // FALSE keeps the added figures separate from the last one; the 8 points of the copy join the
    // 8 already there.
    ASSERT_EQ(GdipAddPathPath(path, copy, FALSE), Ok);
    INT count = 0;
    ASSERT_EQ(GdipGetPointCount(path, &count), Ok);
    EXPECT_EQ(count, 16);
    GdipDeletePath(copy);
    GdipDeleteBrush(brush);
    GdipDeletePath(path);
}

TEST_F(GdiplusPaths, Matrices) {
    GpMatrix* m = nullptr;
    ASSERT_EQ(GdipCreateMatrix(&m), Ok);
    BOOL flag = FALSE;
    ASSERT_EQ(GdipIsMatrixIdentity(m, &flag), Ok);
    EXPECT_TRUE(flag);
    // Prepended operations act on a point before those already in the matrix. With the scale
    // prepended next, (1, 1) becomes (2, 2) and then (12, 2).
    ASSERT_EQ(GdipTranslateMatrix(m, 10, 0, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipScaleMatrix(m, 2, 2, MatrixOrderPrepend), Ok);  // scale first, then move
    GpPointF p{1, 1};
    ASSERT_EQ(GdipTransformMatrixPoints(m, &p, 1), Ok);
    EXPECT_FLOAT_EQ(p.X, 12);
    EXPECT_FLOAT_EQ(p.Y, 2);
    // Appended operations act last, so the result (12, 2) is doubled to (24, 4), offset included.
    ASSERT_EQ(GdipScaleMatrix(m, 2, 2, MatrixOrderAppend), Ok);  // and the move is scaled too
    p = {1, 1};
    ASSERT_EQ(GdipTransformMatrixPoints(m, &p, 1), Ok);
    EXPECT_FLOAT_EQ(p.X, 24);
    // Vectors ignore the offset and only take the scale, which is now 4: 24 * 4 = 96.
    ASSERT_EQ(GdipVectorTransformMatrixPoints(m, &p, 1), Ok);
    EXPECT_FLOAT_EQ(p.X, 96);
    ASSERT_EQ(GdipInvertMatrix(m), Ok);
    // The matrix was x * 4 + 20 and y * 4, so its inverse takes (24, 4) back to (1, 1).
    p = {24, 4};
    ASSERT_EQ(GdipTransformMatrixPoints(m, &p, 1), Ok);
    EXPECT_FLOAT_EQ(p.X, 1);
    EXPECT_FLOAT_EQ(p.Y, 1);
    GpMatrix* other = nullptr;
    ASSERT_EQ(GdipCreateMatrix2(0, 1, -1, 0, 0, 0, &other), Ok);  // 90 degrees
    ASSERT_EQ(GdipSetMatrixElements(m, 1, 0, 0, 1, 5, 0), Ok);
    // Appending turns the offset as well: (5, 0) rotated by 90 degrees is (0, 5). Prepending would
    // have left the offset at (5, 0).
    ASSERT_EQ(GdipMultiplyMatrix(m, other, MatrixOrderAppend), Ok);
    REAL e[6];
    ASSERT_EQ(GdipGetMatrixElements(m, e), Ok);
    EXPECT_FLOAT_EQ(e[4], 0);
    EXPECT_FLOAT_EQ(e[5], 5);
    // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse.
    ASSERT_EQ(GdipSetMatrixElements(m, 1, 2, 2, 4, 0, 0), Ok);
    EXPECT_EQ(GdipInvertMatrix(m), InvalidParameter);
    ASSERT_EQ(GdipIsMatrixInvertible(m, &flag), Ok);
    EXPECT_FALSE(flag);
    const GpRectF rect{0, 0, 10, 10};
    // The images of the rectangle's upper left, upper right and lower left corners. The width
    // grows from 10 to 20, the height stays 10 and the origin moves to (5, 5), which gives the
    // scales 2 and 1 and the offset 5.
    const GpPointF corners[3] = {{5, 5}, {25, 5}, {5, 15}};
    GpMatrix* fit = nullptr;
    ASSERT_EQ(GdipCreateMatrix3(&rect, corners, &fit), Ok);
    ASSERT_EQ(GdipGetMatrixElements(fit, e), Ok);
    EXPECT_FLOAT_EQ(e[0], 2);
    EXPECT_FLOAT_EQ(e[3], 1);
    EXPECT_FLOAT_EQ(e[4], 5);
    EXPECT_EQ(GdipRotateMatrix(m, 10, static_cast<GpMatrixOrder>(5)), InvalidParameter);
    GdipDeleteMatrix(fit);
    GdipDeleteMatrix(other);
    GdipDeleteMatrix(m);
}

class GdiplusRegions : public GdiplusTest {};

TEST_F(GdiplusRegions, CombinationsBoundsAndHitTests) {
    // Nothing is drawn here; the canvas supplies the graphics object that the bounds, emptiness
    // and HRGN queries take. The hit tests accept null instead.
    GpCanvas canvas(2, 2);
    GpRegion* region = nullptr;
    const GpRect a{0, 0, 10, 10};
    ASSERT_EQ(GdipCreateRegionRectI(&a, &region), Ok);
    const GpRect b{5, 5, 10, 10};
    ASSERT_EQ(GdipCombineRegionRectI(region, &b, CombineModeUnion), Ok);
    GpRectF bounds{};
    ASSERT_EQ(GdipGetRegionBounds(region, canvas.G(), &bounds), Ok);
    EXPECT_FLOAT_EQ(bounds.X, 0);
    EXPECT_FLOAT_EQ(bounds.Width, 15);
    EXPECT_EQ(GdipGetRegionBounds(region, nullptr, &bounds), InvalidParameter);
    // Takes the second square out of the union, so (7, 7), which was in both squares, is now
    // outside while (2, 2) stays.
    ASSERT_EQ(GdipCombineRegionRectI(region, &b, CombineModeExclude), Ok);
    BOOL inside = FALSE;
    ASSERT_EQ(GdipIsVisibleRegionPointI(region, 2, 2, nullptr, &inside), Ok);
    EXPECT_TRUE(inside);
    ASSERT_EQ(GdipIsVisibleRegionPointI(region, 7, 7, nullptr, &inside), Ok);
    EXPECT_FALSE(inside);
    // What is left has no part in common with b, so the intersection is empty.
    ASSERT_EQ(GdipCombineRegionRectI(region, &b, CombineModeIntersect), Ok);
    BOOL empty = FALSE;
    ASSERT_EQ(GdipIsEmptyRegion(region, canvas.G(), &empty), Ok);
    EXPECT_TRUE(empty);
    EXPECT_EQ(GdipCombineRegionRectI(region, &b, static_cast<CombineMode>(9)), InvalidParameter);
    // Infinite regions: bounds and HRGN.
    ASSERT_EQ(GdipSetInfinite(region), Ok);
    ASSERT_EQ(GdipIsInfiniteRegion(region, canvas.G(), &inside), Ok);
    EXPECT_TRUE(inside);
    ASSERT_EQ(GdipGetRegionBounds(region, canvas.G(), &bounds), Ok);
    // An infinite region still reports finite bounds, starting at this fixed value.
    EXPECT_FLOAT_EQ(bounds.X, -4194304);
    // A non-null start value, so that the check below proves the call wrote null, the answer for
    // an infinite region.
    HRGN hrgn = reinterpret_cast<HRGN>(1);
    ASSERT_EQ(GdipGetRegionHRgn(region, canvas.G(), &hrgn), Ok);
    EXPECT_EQ(hrgn, nullptr);
    // Complement: what the other has outside this one.
    ASSERT_EQ(GdipSetEmpty(region), Ok);
    ASSERT_EQ(GdipCombineRegionRectI(region, &a, CombineModeUnion), Ok);
    // The region holds a, and the complement leaves b without a: (12, 12) is only in b, while (7,
    // 7) is in both and drops out.
    ASSERT_EQ(GdipCombineRegionRectI(region, &b, CombineModeComplement), Ok);
    ASSERT_EQ(GdipIsVisibleRegionPointI(region, 12, 12, nullptr, &inside), Ok);
    EXPECT_TRUE(inside);
    ASSERT_EQ(GdipIsVisibleRegionPointI(region, 7, 7, nullptr, &inside), Ok);
    EXPECT_FALSE(inside);
    GdipDeleteRegion(region);
}

TEST_F(GdiplusRegions, PathsHrgnsAndTransforms) {
    GpCanvas canvas(2, 2);
    GpPath* path = nullptr;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
    // The slanted edge is x + y = 10, so (1, 1) and (1, 8) are inside and (8, 8) is outside in
    // every form the region takes below.
    const GpPoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    ASSERT_EQ(GdipAddPathPolygonI(path, triangle, 3), Ok);
    GpRegion* region = nullptr;
    ASSERT_EQ(GdipCreateRegionPath(path, &region), Ok);
    HRGN hrgn = nullptr;
    ASSERT_EQ(GdipGetRegionHRgn(region, canvas.G(), &hrgn), Ok);
    ASSERT_NE(hrgn, nullptr);
    EXPECT_TRUE(PtInRegion(hrgn, 1, 1));
    EXPECT_FALSE(PtInRegion(hrgn, 8, 8));
    RECT box{};
    GetRgnBox(hrgn, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_LE(box.right, 11);  // the vertex (10, 0) lies on a pixel centre
    // Back from GDI.
    GpRegion* fromGdi = nullptr;
    ASSERT_EQ(GdipCreateRegionHrgn(hrgn, &fromGdi), Ok);
    BOOL inside = FALSE;
    ASSERT_EQ(GdipIsVisibleRegionPointI(fromGdi, 1, 8, nullptr, &inside), Ok);
    EXPECT_TRUE(inside);
    ASSERT_EQ(GdipIsVisibleRegionPointI(fromGdi, 8, 8, nullptr, &inside), Ok);
    EXPECT_FALSE(inside);
    // The handle is released here while fromGdi is used further on, so the region must not depend
    // on it.
    DeleteObject(hrgn);
    // Transforms move the region.
    ASSERT_EQ(GdipTranslateRegionI(fromGdi, 100, 0), Ok);
    // The point (1, 1) of the triangle after the move by 100.
    ASSERT_EQ(GdipIsVisibleRegionPointI(fromGdi, 101, 1, nullptr, &inside), Ok);
    EXPECT_TRUE(inside);
    GpMatrix* m = nullptr;
    // Mirrors y and leaves x alone, so (101, 1) goes to (101, -1).
    ASSERT_EQ(GdipCreateMatrix2(1, 0, 0, -1, 0, 0, &m), Ok);
    ASSERT_EQ(GdipTransformRegion(fromGdi, m), Ok);
    ASSERT_EQ(GdipIsVisibleRegionPointI(fromGdi, 101, -1, nullptr, &inside), Ok);
    EXPECT_TRUE(inside);
    // A region fill paints its pixels.
    GpCanvas big(10, 10);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    // Fills the original region, which the move and the mirroring of fromGdi have not touched.
    ASSERT_EQ(GdipFillRegion(big.G(), brush, region), Ok);
    EXPECT_EQ(big.At(1, 1), 0xFF000000u);
    EXPECT_EQ(big.At(8, 8), 0xFFFFFFFFu);
    GdipDeleteBrush(brush);
    GdipDeleteMatrix(m);
    GdipDeleteRegion(fromGdi);
    GdipDeleteRegion(region);
    GdipDeletePath(path);
}

}  // namespace
}  // namespace qx::test
