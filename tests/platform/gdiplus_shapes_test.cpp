// Aliased and antialiased shapes drawn by the GDI+ stand-in, pixel by pixel.
#include <string>

#include "tests/platform/gdiplus_test_support.h"

namespace qx::test {
namespace {

// Opaque black on the canvas's default opaque white. Mask compares whole ARGB values, so a pixel
// that is only partly inked prints as '.' just like an untouched one.
constexpr ARGB kInk = 0xFF000000;

// The inherited SetUp starts GDI+ before each test body and TearDown shuts it down afterwards. A
// canvas is a local of the body, so its graphics and bitmap are released while GDI+ is still
// running; keep it that way rather than holding one in a static.
class GdiplusShapes : public GdiplusTest {};

TEST_F(GdiplusShapes, FilledRectangleCoversWidthByHeightPixels) {
    GpCanvas canvas(6, 5);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(kInk, &brush), Ok);
    // Pixel centres sit on whole coordinates and the far edge is left out: x runs from 1 up to 4
    // and inks columns 1, 2 and 3, and y runs from 1 up to 3 and inks rows 1 and 2.
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 1, 1, 3, 2), Ok);
    EXPECT_EQ(canvas.Mask(kInk),
              "......\n"
              ".###..\n"
              ".###..\n"
              "......\n"
              "......\n");
    GdipDeleteBrush(brush);
}

TEST_F(GdiplusShapes, OnePixelRectangleOutlineCoversWidthPlusOneColumns) {
    GpCanvas canvas(7, 6);
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(kInk, 1, UnitWorld, &pen), Ok);
    // The outline is stroked along the edges x = 1, x = 5, y = 1 and y = 4, so it takes 5 columns
    // by 4 rows where a fill of the same numbers would take 4 by 3. The interior must stay white.
    ASSERT_EQ(GdipDrawRectangleI(canvas.G(), pen, 1, 1, 4, 3), Ok);
    EXPECT_EQ(canvas.Mask(kInk),
              ".......\n"
              ".#####.\n"
              ".#...#.\n"
              ".#...#.\n"
              ".#####.\n"
              ".......\n");
    GdipDeletePen(pen);
}

TEST_F(GdiplusShapes, HalfPixelOffsetMovesPixelCentres) {
    GpCanvas canvas(5, 3);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(kInk, &brush), Ok);
    // In the default mode the centres are whole numbers, and the span below would hold 1, 2 and 3.
    // The mask then would have three pixels instead of two, which is how the test sees that the
    // mode took effect.
    ASSERT_EQ(GdipSetPixelOffsetMode(canvas.G(), PixelOffsetModeHalf), Ok);
    // Centres at half coordinates: [0.6, 3.4] holds the centres 1.5 and 2.5.
    ASSERT_EQ(GdipFillRectangle(canvas.G(), brush, 0.6f, 0, 2.8f, 1), Ok);
    EXPECT_EQ(canvas.Mask(kInk), ".##..\n.....\n.....\n");
    GdipDeleteBrush(brush);
}

TEST_F(GdiplusShapes, AliasedLinesAndPolygon) {
    GpCanvas canvas(6, 6);
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(kInk, 1, UnitWorld, &pen), Ok);
    // Ends before its last point: pixels 0 to 3 of row 0 are inked and (4, 0) is not. The vertical
    // line below likewise inks rows 1 to 3 of column 5.
    ASSERT_EQ(GdipDrawLineI(canvas.G(), pen, 0, 0, 4, 0), Ok);
    ASSERT_EQ(GdipDrawLineI(canvas.G(), pen, 5, 1, 5, 4), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(kInk, &brush), Ok);
    // Lines leave out their last pixel; no vertex or slanted edge lies on a pixel centre.
    const GpPointF triangle[] = {{-0.25f, 2}, {3.25f, 2}, {-0.25f, 5.5f}};
    // The slanted edge is x + y = 5.25, so row 2 reaches x = 3.25 (four pixels), row 3 reaches
    // 2.25 (three), row 4 reaches 1.25 (two) and row 5 reaches 0.25 (one). Row 2 lies exactly on
    // the flat top edge and counts as inside.
    ASSERT_EQ(GdipFillPolygon(canvas.G(), brush, triangle, 3, FillModeAlternate), Ok);
    EXPECT_EQ(canvas.Mask(kInk),
              "####..\n"
              ".....#\n"
              "####.#\n"
              "###..#\n"
              "##....\n"
              "#.....\n");
    GdipDeleteBrush(brush);
    GdipDeletePen(pen);
}

TEST_F(GdiplusShapes, OnePixelDiagonalsStayThin) {
    GpCanvas canvas(10, 8);
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(kInk, 1, UnitWorld, &pen), Ok);
    // One pixel per row from (0, 0) to (5, 5); the end point (6, 6) stays white.
    ASSERT_EQ(GdipDrawLineI(canvas.G(), pen, 0, 0, 6, 6), Ok);
    // Falls half a row per column: x = 3 gives y = 6, and x = 4 gives 5.5, which goes to the lower
    // row 6. Hence the pairs of pixels in rows 7 to 4, with the end (9, 3) left out. Both lines
    // share pixel (5, 5).
    ASSERT_EQ(GdipDrawLineI(canvas.G(), pen, 1, 7, 9, 3), Ok);
    EXPECT_EQ(canvas.Mask(kInk),
              "#.........\n"
              ".#........\n"
              "..#.......\n"
              "...#......\n"
              "....#..##.\n"
              ".....##...\n"
              "...##.....\n"
              ".##.......\n");
    GdipDeletePen(pen);
}

TEST_F(GdiplusShapes, EllipseAndPieAreSymmetric) {
    GpCanvas canvas(12, 12);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(kInk, &brush), Ok);
    // The box spans 0.5 to 11.5 on both axes, so the radius is 5.5 and column 0 and row 0 lie
    // outside the shape.
    ASSERT_EQ(GdipFillEllipse(canvas.G(), brush, 0.5f, 0.5f, 11, 11), Ok);
    // Centred on (6, 6) with pixel centres on whole coordinates: x mirrors 12 - x.
    for (int y = 1; y < 12; ++y) {
        // Starts at 1 because column 0 would mirror to column 12, which is off the 12-pixel
        // canvas. The rows start at 1 for the same reason.
        for (int x = 1; x < 12; ++x) {
            EXPECT_EQ(canvas.At(x, y), canvas.At(12 - x, y)) << x << "," << y;
            EXPECT_EQ(canvas.At(x, y), canvas.At(x, 12 - y)) << x << "," << y;
        }
    }
    // A blank or a fully inked canvas would be symmetric too; the inked centre and the white
    // corner rule both out.
    EXPECT_EQ(canvas.At(6, 6), kInk);
    EXPECT_EQ(canvas.At(0, 0), 0xFFFFFFFFu);
    // A quarter pie from 0 to 90 degrees (clockwise on the screen) fills the lower right.
    ASSERT_EQ(GdipGraphicsClear(canvas.G(), 0xFFFFFFFF), Ok);
    ASSERT_EQ(GdipFillPieI(canvas.G(), brush, 0, 0, 12, 12, 0, 90), Ok);
    EXPECT_EQ(canvas.At(8, 8), kInk);
    // These three points are about 4.2, 3.6 and 3.6 from the centre (6, 6), well within the radius
    // of 6. A full ellipse would ink them, so it is the sweep that keeps them white.
    EXPECT_EQ(canvas.At(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(8, 3), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(3, 8), 0xFFFFFFFFu);
    GdipDeleteBrush(brush);
}

TEST_F(GdiplusShapes, ArcsBeziersAndCurvesReachTheirEnds) {
    GpCanvas canvas(20, 20);
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(kInk, 1, UnitWorld, &pen), Ok);
    // All four control points lie on y = 1, so the curve is a straight run along row 1. The checks
    // look one pixel inside each end and leave the end pixels themselves open.
    ASSERT_EQ(GdipDrawBezierI(canvas.G(), pen, 1, 1, 6, 1, 12, 1, 18, 1), Ok);
    EXPECT_EQ(canvas.At(2, 1), kInk);
    EXPECT_EQ(canvas.At(17, 1), kInk);
    // A curve through three points passes through the middle one.
    const GpPoint through[] = {{1, 15}, {10, 5}, {18, 15}};
    // The canvas is not cleared first: the Bezier's ink is confined to row 1 and cannot be
    // mistaken for the curve at (10, 5).
    ASSERT_EQ(GdipDrawCurve2I(canvas.G(), pen, through, 3, 0.5f), Ok);
    EXPECT_EQ(canvas.At(10, 5), kInk);
    // Tension 0 gives straight segments.
    ASSERT_EQ(GdipGraphicsClear(canvas.G(), 0xFFFFFFFF), Ok);
    const GpPoint straight[] = {{1, 10}, {10, 10}, {18, 10}};
    ASSERT_EQ(GdipDrawCurve2I(canvas.G(), pen, straight, 3, 0), Ok);
    EXPECT_EQ(canvas.At(5, 10), kInk);
    // All three points lie on row 10, so ink in row 9 or 11 would mean the stroke is thicker than
    // one pixel or bulges.
    EXPECT_EQ(canvas.At(5, 9), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(5, 11), 0xFFFFFFFFu);
    // The arc from 180 to 270 degrees is the upper left quarter.
    ASSERT_EQ(GdipGraphicsClear(canvas.G(), 0xFFFFFFFF), Ok);
    // The box gives centre (10, 10) and radius 8. Angles grow clockwise from +x, so the arc starts
    // at (2, 10) and ends at (10, 2).
    ASSERT_EQ(GdipDrawArcI(canvas.G(), pen, 2, 2, 16, 16, 180, 90), Ok);
    // 225 degrees: (10 - 8 cos 45, 10 - 8 sin 45) = (4.3, 4.3).
    EXPECT_TRUE(canvas.At(4, 5) == kInk || canvas.At(5, 4) == kInk);
    EXPECT_EQ(canvas.At(2, 10), kInk);
    // A full circle would pass here: 45 degrees falls near (15.7, 15.7) and 315 degrees near
    // (15.7, 4.3). White pixels show that the arc stops after its 90 degree sweep.
    EXPECT_EQ(canvas.At(16, 16), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(16, 4), 0xFFFFFFFFu);
    GdipDeletePen(pen);
}

TEST_F(GdiplusShapes, WidePensCapsAndDashes) {
    GpCanvas canvas(16, 7);
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(kInk, 3, UnitWorld, &pen), Ok);
    // The stroke reaches 1.5 to each side of y = 3, from 1.5 to 4.5, and so holds rows 2, 3 and 4.
    // Flat caps add nothing in length: columns 2 to 7 are inked and column 8 is not.
    ASSERT_EQ(GdipDrawLineI(canvas.G(), pen, 2, 3, 8, 3), Ok);
    EXPECT_EQ(canvas.Mask(kInk),
              "................\n"
              "................\n"
              "..######........\n"
              "..######........\n"
              "..######........\n"
              "................\n"
              "................\n");
    ASSERT_EQ(GdipGraphicsClear(canvas.G(), 0xFFFFFFFF), Ok);
    // A square cap extends the line by half the pen width, so the start moves from 4 back to 2.5
    // and covers the centre of pixel 3. The flat end stays at 8.
    ASSERT_EQ(GdipSetPenLineCap197819(pen, LineCapSquare, LineCapFlat, DashCapFlat), Ok);
    ASSERT_EQ(GdipDrawLineI(canvas.G(), pen, 4, 3, 8, 3), Ok);
    EXPECT_EQ(canvas.At(3, 3), kInk) << "square start cap";
    EXPECT_EQ(canvas.At(8, 3), 0xFFFFFFFFu) << "flat end cap";
    // A dashed one-pixel line: three on, one off.
    ASSERT_EQ(GdipGraphicsClear(canvas.G(), 0xFFFFFFFF), Ok);
    // Dash lengths are counted in pen widths, so the width must be back at 1 for the pattern to
    // come out as three pixels and one pixel.
    ASSERT_EQ(GdipSetPenWidth(pen, 1), Ok);
    // The pen keeps its caps between calls; the square start cap set above would otherwise carry
    // over into this line.
    ASSERT_EQ(GdipSetPenLineCap197819(pen, LineCapFlat, LineCapFlat, DashCapFlat), Ok);
    ASSERT_EQ(GdipSetPenDashStyle(pen, DashStyleDash), Ok);
    ASSERT_EQ(GdipDrawLineI(canvas.G(), pen, 0, 0, 16, 0), Ok);
    // The first 17 characters are the 16 pixels of row 0 and its line break: four periods of four
    // pixels, the last one ending in a gap.
    EXPECT_EQ(canvas.Mask(kInk).substr(0, 17), "###.###.###.###.\n");
    GdipDeletePen(pen);
}

TEST_F(GdiplusShapes, StatusCodes) {
    GpCanvas canvas(4, 4);
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(kInk, 1, UnitWorld, &pen), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(kInk, &brush), Ok);
    const GpPoint one[] = {{0, 0}};
    // A polyline needs at least two points.
    EXPECT_EQ(GdipDrawLinesI(canvas.G(), pen, one, 1), InvalidParameter);
    EXPECT_EQ(GdipDrawLineI(nullptr, pen, 0, 0, 1, 1), InvalidParameter);
    EXPECT_EQ(GdipDrawLineI(canvas.G(), nullptr, 0, 0, 1, 1), InvalidParameter);
    EXPECT_EQ(GdipFillRectangleI(canvas.G(), nullptr, 0, 0, 1, 1), InvalidParameter);
    // Two arguments are out of range at once: a single point does not make a polygon, and 7 is
    // neither of the two fill modes.
    EXPECT_EQ(GdipFillPolygonI(canvas.G(), brush, one, 1, static_cast<GpFillMode>(7)),
              InvalidParameter);
    // Joined Bezier segments take 3n + 1 points, such as 4 or 7, because each further segment
    // reuses the last end point. Five leaves one point over.
    const GpPoint bezier[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    EXPECT_EQ(GdipDrawBeziersI(canvas.G(), pen, bezier, 5), InvalidParameter);
    // The box has zero width, so there is no ellipse to take an arc from.
    EXPECT_EQ(GdipDrawArcI(canvas.G(), pen, 0, 0, 0, 4, 0, 90), InvalidParameter);
    // These are genuine enumeration values that are not supported here, and are reported with a
    // different status from malformed arguments.
    EXPECT_EQ(GdipSetPenStartCap(pen, LineCapArrowAnchor), NotImplemented);
    EXPECT_EQ(GdipSetPenDashCap197819(pen, DashCapTriangle), NotImplemented);
    GdipDeleteBrush(brush);
    GdipDeletePen(pen);
}

TEST_F(GdiplusShapes, TransformsMoveAndScaleShapes) {
    GpCanvas canvas(10, 10);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(kInk, &brush), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(canvas.G(), 1, 2, MatrixOrderPrepend), Ok);
    // Prepending makes the scale act on points before the move set above: corner (1, 1) goes to
    // (2, 2) and then to (3, 4). Appending it would give (4, 6).
    ASSERT_EQ(GdipScaleWorldTransform(canvas.G(), 2, 2, MatrixOrderPrepend), Ok);
    // (1, 1, 2, 1) scaled by 2 and moved by (1, 2): pixels 3..6 by 4..5.
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 1, 1, 2, 1), Ok);
    EXPECT_EQ(canvas.Mask(kInk),
              "..........\n"
              "..........\n"
              "..........\n"
              "..........\n"
              "...####...\n"
              "...####...\n"
              "..........\n"
              "..........\n"
              "..........\n"
              "..........\n");
    // A rotation by 90 degrees about the origin turns +x into +y.
    ASSERT_EQ(GdipGraphicsClear(canvas.G(), 0xFFFFFFFF), Ok);
    // Clearing changes pixels and leaves the transform alone, so the earlier move and scale have
    // to be reset separately.
    ASSERT_EQ(GdipResetWorldTransform(canvas.G()), Ok);
    ASSERT_EQ(GdipRotateWorldTransform(canvas.G(), 90, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(canvas.G(), 5, 0, MatrixOrderAppend), Ok);
    // Appended steps act in call order. The rotation takes (x, y) to (-y, x), so the box covers x
    // from -1 to 0 and y from 0 to 4; the move by 5 puts it in column 4, rows 0 to 3.
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 4, 1), Ok);
    EXPECT_EQ(canvas.At(4, 0), kInk);
    EXPECT_EQ(canvas.At(4, 3), kInk);
    EXPECT_EQ(canvas.At(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(5, 0), 0xFFFFFFFFu);
    // A page unit of points at 96 dpi scales by 4/3.
    ASSERT_EQ(GdipGraphicsClear(canvas.G(), 0xFFFFFFFF), Ok);
    ASSERT_EQ(GdipResetWorldTransform(canvas.G()), Ok);
    ASSERT_EQ(GdipSetPageUnit(canvas.G(), UnitPoint), Ok);
    // 6 by 3 points become 8 by 4 pixels, so (7, 3) is the last inked corner and (8, 4) lies just
    // outside.
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 6, 3), Ok);
    EXPECT_EQ(canvas.At(7, 3), kInk);
    EXPECT_EQ(canvas.At(8, 4), 0xFFFFFFFFu);
    GdipDeleteBrush(brush);
}

TEST_F(GdiplusShapes, AntialiasedEdgesArePartial) {
    GpCanvas canvas(10, 10);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(kInk, &brush), Ok);
    ASSERT_EQ(GdipSetSmoothingMode(canvas.G(), SmoothingModeAntiAlias), Ok);
    // Half a pixel of coverage on the left column (pixel 1 spans 0.5 .. 1.5).
    ASSERT_EQ(GdipFillRectangle(canvas.G(), brush, 1.0f, 0, 5, 10), Ok);
    // Half black over white is 127.5 per colour channel, which is 0x80 rounded; the tolerance
    // allows for a slightly different coverage count. Row 5 is far from the top and bottom edges,
    // so just the left edge matters.
    EXPECT_TRUE(Near(canvas.At(1, 5), 0xFF808080, 3));
    EXPECT_EQ(canvas.At(3, 5), kInk);
    EXPECT_EQ(canvas.At(8, 5), 0xFFFFFFFFu);
    GdipDeleteBrush(brush);
}

TEST_F(GdiplusShapes, ClipCombinations) {
    GpCanvas canvas(8, 4);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(kInk, &brush), Ok);
    ASSERT_EQ(GdipSetClipRectI(canvas.G(), 1, 0, 4, 4, CombineModeReplace), Ok);
    // Xor keeps what is in exactly one of the areas. Columns 1 to 4 against columns 3 to 6 leave
    // 1, 2, 5 and 6 in rows 0 and 1, while row 2 keeps 1 to 4. The exclusion below then empties
    // row 3.
    ASSERT_EQ(GdipSetClipRectI(canvas.G(), 3, 0, 4, 2, CombineModeXor), Ok);
    ASSERT_EQ(GdipSetClipRectI(canvas.G(), 0, 3, 8, 1, CombineModeExclude), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 8, 4), Ok);
    EXPECT_EQ(canvas.Mask(kInk),
              ".##..##.\n"
              ".##..##.\n"
              ".####...\n"
              "........\n");
    // The clip follows the world transform in force when it is set.
    ASSERT_EQ(GdipGraphicsClear(canvas.G(), 0xFFFFFFFF), Ok);
    ASSERT_EQ(GdipResetClip(canvas.G()), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(canvas.G(), 2, 0, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipSetClipRectI(canvas.G(), 0, 0, 2, 4, CombineModeReplace), Ok);
    // The clip was set as 0 to 2 under a move by 2, which is 2 to 4 on the device. Resetting the
    // transform must not shift it, so the wide fill reaches columns 2 and 3 alone.
    ASSERT_EQ(GdipResetWorldTransform(canvas.G()), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 8, 1), Ok);
    EXPECT_EQ(canvas.Mask(kInk).substr(0, 9), "..##....\n");
    GpRectF bounds{};
    ASSERT_EQ(GdipGetClipBounds(canvas.G(), &bounds), Ok);
    EXPECT_FLOAT_EQ(bounds.X, 2);
    EXPECT_FLOAT_EQ(bounds.Width, 2);
    // GetClip answers in world units.
    ASSERT_EQ(GdipTranslateWorldTransform(canvas.G(), 1, 0, MatrixOrderPrepend), Ok);
    GpRegion* clip = nullptr;
    // GdipGetClip fills a region that the caller has already created, and the caller still has to
    // delete it.
    ASSERT_EQ(GdipCreateRegion(&clip), Ok);
    ASSERT_EQ(GdipGetClip(canvas.G(), clip), Ok);
    BOOL inside = FALSE;
    // With the world moved by 1, the device span 2 to 4 reads as 1 to 3. Were the answer in device
    // units, 1.5 would be outside and 3.5 inside, so the two points tell the cases apart.
    ASSERT_EQ(GdipIsVisibleRegionPoint(clip, 1.5f, 1, nullptr, &inside), Ok);
    EXPECT_TRUE(inside);
    ASSERT_EQ(GdipIsVisibleRegionPoint(clip, 3.5f, 1, nullptr, &inside), Ok);
    EXPECT_FALSE(inside);
    GdipDeleteRegion(clip);
    GdipDeleteBrush(brush);
}

TEST_F(GdiplusShapes, StraightAndPremultipliedStorage) {
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0x80FF0000, &brush), Ok);
    for (const PixelFormat format : {PixelFormat32bppARGB, PixelFormat32bppPARGB}) {
        // Cleared to transparent, so blending leaves the brush colour itself and the bytes show
        // how the format stores it.
        GpCanvas canvas(2, 1, format, 0);
        ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 2, 1), Ok);
        BitmapData data{};
        const GpRect all{0, 0, 2, 1};
        // Locking in the bitmap's own format shows the stored bytes; asking for another format
        // would bring a conversion into the result.
        ASSERT_EQ(GdipBitmapLockBits(canvas.B(), &all, ImageLockModeRead, format, &data), Ok);
        const uint8_t* p = static_cast<const uint8_t*>(data.Scan0);
        // The bytes of a pixel run blue, green, red, alpha. Straight storage keeps red at 0xFF,
        // while premultiplied storage holds 255 * 128 / 255 = 0x80.
        EXPECT_EQ(p[3], 0x80);
        EXPECT_EQ(p[2], format == PixelFormat32bppARGB ? 0xFF : 0x80) << format;
        ASSERT_EQ(GdipBitmapUnlockBits(canvas.B(), &data), Ok);
        // Reading a pixel gives straight ARGB for both formats, so the premultiplied red is scaled
        // back to 0xFF.
        EXPECT_EQ(canvas.At(1, 0), 0x80FF0000u);
    }
    // Over opaque white: half red, half white.
    GpCanvas canvas(1, 1, PixelFormat24bppRGB);
    // Red stays at 255; green and blue keep 255 * (255 - 128) / 255 = 127, or 0x7F. A 24-bit
    // bitmap has no alpha, so it reads as 0xFF.
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 1, 1), Ok);
    EXPECT_TRUE(Near(canvas.At(0, 0), 0xFFFF7F7F, 1));
    // Source copy replaces instead of blending.
    GpCanvas copy(1, 1, PixelFormat32bppARGB);
    ASSERT_EQ(GdipSetCompositingMode(copy.G(), CompositingModeSourceCopy), Ok);
    // Blending over the white canvas would give about 0xFFFF7F7F; copying writes the brush's alpha
    // along with its colour.
    ASSERT_EQ(GdipFillRectangleI(copy.G(), brush, 0, 0, 1, 1), Ok);
    EXPECT_EQ(copy.At(0, 0), 0x80FF0000u);
    GdipDeleteBrush(brush);
}

}  // namespace
}  // namespace qx::test
