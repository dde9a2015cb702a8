// GDI+ brushes of the stand-in: hatches, textures, linear and path gradients.
#include <vector>

#include "tests/platform/gdiplus_test_support.h"

namespace qx::test {
namespace {

// Checks what GDI+ brushes paint and which settings they accept, by filling a small canvas and
// comparing single pixels with colours worked out from the brush geometry. A test creates a brush,
// fills, changes a setting such as wrap mode, blend or transform, and fills again, so a later
// check depends on the settings left by earlier steps. Blended colours are compared through Near
// with a tolerance, flat ones exactly. The last test follows a brush into a pen and out again.
// Brushes, pens, paths and bitmaps are released by the test that created them.
constexpr ARGB kBlack = 0xFF000000;
constexpr ARGB kWhite = 0xFFFFFFFF;

class GdiplusBrushes : public GdiplusTest {};

TEST_F(GdiplusBrushes, HatchPatternsFromTheRenderingOrigin) {
    GpCanvas canvas(8, 8);
    GpHatch* hatch = nullptr;
    // The background is fully transparent, so just the lines are painted: row 0 and column 0 of an
    // 8 by 8 cell that starts at the rendering origin.
    ASSERT_EQ(GdipCreateHatchBrush(HatchStyleCross, kBlack, 0x00000000, &hatch), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), hatch, 0, 0, 8, 8), Ok);
    EXPECT_EQ(canvas.Mask(kBlack),
              "########\n"
              "#.......\n"
              "#.......\n"
              "#.......\n"
              "#.......\n"
              "#.......\n"
              "#.......\n"
              "#.......\n");
    ASSERT_EQ(GdipGraphicsClear(canvas.G(), kWhite), Ok);
    GpHatch* diagonal = nullptr;
    ASSERT_EQ(GdipCreateHatchBrush(HatchStyleForwardDiagonal, kBlack, kWhite, &diagonal), Ok);
    // Moving the origin moves the pattern, not the filled area: the diagonal that would start at
    // column 0 starts at column 2.
    ASSERT_EQ(GdipSetRenderingOrigin(canvas.G(), 2, 0), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), diagonal, 0, 0, 8, 2), Ok);
    // A mask row is eight characters and a line break, so 18 characters are the two rows that were
    // filled.
    EXPECT_EQ(canvas.Mask(kBlack).substr(0, 18), "..#.....\n...#....\n");
    GpHatchStyle style;
    ARGB colour = 0;
    ASSERT_EQ(GdipGetHatchStyle(diagonal, &style), Ok);
    ASSERT_EQ(GdipGetHatchBackgroundColor(diagonal, &colour), Ok);
    EXPECT_EQ(style, HatchStyleForwardDiagonal);
    EXPECT_EQ(colour, kWhite);
    GpHatch* other = nullptr;
    // HatchStyleTotal counts the styles and is not one itself, so it is a bad parameter. Style 20
    // lies within the range but has no pattern here, which gives a different status.
    EXPECT_EQ(GdipCreateHatchBrush(HatchStyleTotal, kBlack, kWhite, &other), InvalidParameter);
    EXPECT_EQ(GdipCreateHatchBrush(static_cast<GpHatchStyle>(20), kBlack, kWhite, &other),
              NotImplemented);
    GdipDeleteBrush(hatch);
    GdipDeleteBrush(diagonal);
}

TEST_F(GdiplusBrushes, LinearGradientStopsAndWrapModes) {
    GpCanvas canvas(21, 1);
    GpLineGradient* brush = nullptr;
    const GpPointF from{0, 0}, to{10, 0};
    // A line without length has no direction to run in, and GDI+ reports that as OutOfMemory.
    EXPECT_EQ(GdipCreateLineBrush(&from, &from, kBlack, kWhite, WrapModeTile, &brush), OutOfMemory);
    // Linear gradients have no clamped form; they repeat in one way or another beyond their ends.
    EXPECT_EQ(GdipCreateLineBrush(&from, &to, kBlack, kWhite, WrapModeClamp, &brush),
              InvalidParameter);
    ASSERT_EQ(GdipCreateLineBrush(&from, &to, 0xFF000000, 0xFFC8C8C8, WrapModeTile, &brush), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 21, 1), Ok);
    EXPECT_TRUE(Near(canvas.At(0, 0), 0xFF000000, 1));
    // The ramp runs from 0 to 0xC8 = 200 over ten pixels, so column 5 is 100, or 0x64. Column 15
    // is column 5 of the second tile and has to match.
    EXPECT_TRUE(Near(canvas.At(5, 0), 0xFF646464, 2));
    EXPECT_TRUE(Near(canvas.At(15, 0), 0xFF646464, 2)) << "tiled";
    ASSERT_EQ(GdipSetLineWrapMode(brush, WrapModeTileFlipX), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 21, 1), Ok);
    // With the flip the second tile runs backwards: column 12 reads the ramp at 20 - 12 = 8, which
    // gives 160, or 0xA0. A plain tile would give 40.
    EXPECT_TRUE(Near(canvas.At(12, 0), 0xFFA0A0A0, 2)) << "mirrored";
    // A preset blend puts its colours at their positions.
    const ARGB colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const REAL positions[] = {0, 0.5f, 1};
    // A preset blend needs at least two colours, one for each end.
    EXPECT_EQ(GdipSetLinePresetBlend(brush, colours, positions, 1), InvalidParameter);
    ASSERT_EQ(GdipSetLinePresetBlend(brush, colours, positions, 3), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 21, 1), Ok);
    EXPECT_TRUE(Near(canvas.At(0, 0), 0xFFFF0000, 1));
    EXPECT_TRUE(Near(canvas.At(5, 0), 0xFF00FF00, 1));
    // The flipped wrap mode is still set, so column 10 is the turning point and stays near blue; a
    // plain tile would start again at red there.
    EXPECT_TRUE(Near(canvas.At(10, 0), 0xFF0000FF, 30));
    INT count = 0;
    ASSERT_EQ(GdipGetLinePresetBlendCount(brush, &count), Ok);
    EXPECT_EQ(count, 3);
    // Blend factors reshape the two-colour ramp.
    const REAL factors[] = {0, 1, 1};
    const REAL at[] = {0, 0.2f, 1};
    // Setting factors puts the preset colours out of use and brings back the two colours from
    // creation. Column 1 lies at 0.1, halfway to the stop at 0.2, so its factor is 0.5 and its
    // grey 100. From 0.2 on the factor stays 1, so column 6 has the full 200.
    ASSERT_EQ(GdipSetLineBlend(brush, factors, at, 3), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 21, 1), Ok);
    EXPECT_TRUE(Near(canvas.At(1, 0), 0xFF646464, 2));
    EXPECT_TRUE(Near(canvas.At(6, 0), 0xFFC8C8C8, 1));
    GdipDeleteBrush(brush);
}

TEST_F(GdiplusBrushes, LinearGradientFromRectangleAndTransform) {
    GpCanvas canvas(10, 10);
    GpLineGradient* brush = nullptr;
    const GpRect rect{0, 0, 10, 10};
    ASSERT_EQ(GdipCreateLineBrushFromRectI(&rect, kBlack, 0xFFC8C8C8, LinearGradientModeVertical,
                                           WrapModeTile, &brush),
              Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 10, 10), Ok);
    // A vertical gradient varies with y alone, so both ends of a row have to match exactly.
    EXPECT_EQ(canvas.At(0, 5), canvas.At(9, 5));
    EXPECT_TRUE(Near(canvas.At(3, 5), 0xFF646464, 2));
    GpRectF bounds{};
    ASSERT_EQ(GdipGetLineRect(brush, &bounds), Ok);
    EXPECT_FLOAT_EQ(bounds.Height, 10);
    GdipDeleteBrush(brush);
    // 90 degrees from a rectangle is vertical as well.
    ASSERT_EQ(GdipCreateLineBrushFromRectWithAngleI(&rect, kBlack, 0xFFC8C8C8, 90, FALSE,
                                                    WrapModeTile, &brush),
              Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 10, 10), Ok);
    EXPECT_TRUE(Near(canvas.At(7, 5), 0xFF646464, 2));
    // The brush transform stretches the gradient.
    ASSERT_EQ(GdipScaleLineTransform(brush, 1, 2, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 10, 10), Ok);
    // The ramp is now 20 pixels tall, so row 5 is a quarter of the way down: 200 / 4 = 50, or
    // 0x32.
    EXPECT_TRUE(Near(canvas.At(5, 5), 0xFF323232, 2));
    GdipDeleteBrush(brush);
}

TEST_F(GdiplusBrushes, PathGradientFromCentreToBoundary) {
    GpCanvas canvas(21, 21);
    const GpPointF square[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    GpPathGradient* brush = nullptr;
    ASSERT_EQ(GdipCreatePathGradient(square, 4, WrapModeClamp, &brush), Ok);
    GpPointF centre{};
    ASSERT_EQ(GdipGetPathGradientCenterPoint(brush, &centre), Ok);
    // Without an explicit centre the middle of the four corners is used.
    EXPECT_FLOAT_EQ(centre.X, 10);
    ASSERT_EQ(GdipSetPathGradientCenterColor(brush, 0xFFFFFFFF), Ok);
    // The count is passed by pointer, so it needs a variable and is set again before the next
    // call. One colour serves all four corners, while five are more than the path has points.
    INT count = 1;
    const ARGB black = kBlack;
    ASSERT_EQ(GdipSetPathGradientSurroundColorsWithCount(brush, &black, &count), Ok);
    count = 5;
    const ARGB five[5] = {};
    EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(brush, five, &count), InvalidParameter);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 21, 21), Ok);
    EXPECT_TRUE(Near(canvas.At(10, 10), 0xFFFFFFFF, 1));
    // Column 15 lies halfway between the centre at 10 and the edge at 20, so white over black
    // gives about 0x80. The second sample does the same along y.
    EXPECT_TRUE(Near(canvas.At(15, 10), 0xFF808080, 2));
    EXPECT_TRUE(Near(canvas.At(10, 5), 0xFF808080, 2));
    // A preset blend runs from the boundary (0) to the centre (1).
    const ARGB colours[] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    const REAL positions[] = {0, 0.5f, 1};
    ASSERT_EQ(GdipSetPathGradientPresetBlend(brush, colours, positions, 3), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 21, 21), Ok);
    EXPECT_TRUE(Near(canvas.At(10, 10), 0xFFFF0000, 1));
    EXPECT_TRUE(Near(canvas.At(15, 10), 0xFF00FF00, 2));
    // Column 19 is a tenth of the way in from the edge, a fifth of the way from blue to green, or
    // about (0, 51, 204). The tolerance of 60 covers that distance from pure blue.
    EXPECT_TRUE(Near(canvas.At(19, 10), 0xFF0000FF, 60));
    GdipDeleteBrush(brush);
}

TEST_F(GdiplusBrushes, PathGradientPaintsNothingOutsideItsPath) {
    GpCanvas canvas(20, 20);
    GpPath* circle = nullptr;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &circle), Ok);
    ASSERT_EQ(GdipAddPathEllipse(circle, 5, 5, 10, 10), Ok);
    GpPathGradient* brush = nullptr;
    ASSERT_EQ(GdipCreatePathGradientFromPath(circle, &brush), Ok);
    ASSERT_EQ(GdipSetPathGradientCenterColor(brush, 0xFFFF0000), Ok);
    // The fill covers the whole canvas, but the circle spans 5 to 15, so the corner pixel must
    // keep the canvas colour: the brush itself limits the paint to its path.
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 20, 20), Ok);
    EXPECT_EQ(canvas.At(1, 1), kWhite);
    EXPECT_TRUE(Near(canvas.At(10, 10), 0xFFFF0000, 20));
    GdipDeleteBrush(brush);
    GdipDeletePath(circle);
}

TEST_F(GdiplusBrushes, PathGradientTilesItsRectangle) {
    GpCanvas canvas(20, 10);
    const GpPointF square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    GpPathGradient* brush = nullptr;
    ASSERT_EQ(GdipCreatePathGradient(square, 4, WrapModeTile, &brush), Ok);
    ASSERT_EQ(GdipSetPathGradientCenterColor(brush, 0xFFFF0000), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 20, 10), Ok);
    // The tile is ten pixels wide, so columns 15 and 13 repeat columns 5 and 3.
    EXPECT_EQ(canvas.At(15, 5), canvas.At(5, 5));
    EXPECT_EQ(canvas.At(13, 4), canvas.At(3, 4));
    ASSERT_EQ(GdipSetPathGradientWrapMode(brush, WrapModeTileFlipX), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), brush, 0, 0, 20, 10), Ok);
    // The second tile is now mirrored, so column 13 reads column 20 - 13 = 7.
    EXPECT_EQ(canvas.At(13, 4), canvas.At(7, 4));
    GdipDeleteBrush(brush);
}

TEST_F(GdiplusBrushes, TextureWrapModes) {
    GpBitmap* tile = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 1, 0, PixelFormat32bppARGB, nullptr, &tile), Ok);
    ASSERT_EQ(GdipBitmapSetPixel(tile, 0, 0, 0xFFFF0000), Ok);
    ASSERT_EQ(GdipBitmapSetPixel(tile, 1, 0, 0xFF0000FF), Ok);
    GpTexture* texture = nullptr;
    ASSERT_EQ(GdipCreateTexture(tile, WrapModeTile, &texture), Ok);
    GpCanvas canvas(6, 1);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), texture, 0, 0, 6, 1), Ok);
    EXPECT_EQ(canvas.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(1, 0), 0xFF0000FFu);
    EXPECT_EQ(canvas.At(2, 0), 0xFFFF0000u);
    ASSERT_EQ(GdipSetTextureWrapMode(texture, WrapModeTileFlipX), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), texture, 0, 0, 6, 1), Ok);
    // Flipping every other tile turns the row into red, blue, blue, red, so columns 2 and 3 swap
    // compared with plain tiling.
    EXPECT_EQ(canvas.At(2, 0), 0xFF0000FFu);
    EXPECT_EQ(canvas.At(3, 0), 0xFFFF0000u);
    ASSERT_EQ(GdipSetTextureWrapMode(texture, WrapModeClamp), Ok);
    // The earlier fills left colour in column 3. Clearing first lets the white check prove that a
    // clamped texture paints nothing past its two pixels.
    ASSERT_EQ(GdipGraphicsClear(canvas.G(), kWhite), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), texture, 0, 0, 6, 1), Ok);
    EXPECT_EQ(canvas.At(3, 0), kWhite);
    // The texture now starts at column 3, so the column that was bare receives its first pixel.
    ASSERT_EQ(GdipTranslateTextureTransform(texture, 3, 0, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipFillRectangleI(canvas.G(), texture, 0, 0, 6, 1), Ok);
    EXPECT_EQ(canvas.At(3, 0), 0xFFFF0000u);
    GpTexture* bad = nullptr;
    // Two columns starting at 1 reach past the two-pixel image, and a bad source rectangle is
    // reported as OutOfMemory.
    EXPECT_EQ(GdipCreateTexture2I(tile, WrapModeTile, 1, 0, 2, 1, &bad), OutOfMemory);
    GdipDeleteBrush(texture);
    GdipDisposeImage(tile);
}

TEST_F(GdiplusBrushes, PensTakeBrushesAndSettings) {
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFF102030, 2, UnitWorld, &pen), Ok);
    ARGB colour = 0;
    ASSERT_EQ(GdipGetPenColor(pen, &colour), Ok);
    EXPECT_EQ(colour, 0xFF102030u);
    const REAL dashes[] = {2, 1};
    ASSERT_EQ(GdipSetPenDashArray(pen, dashes, 2), Ok);
    GpDashStyle style;
    ASSERT_EQ(GdipGetPenDashStyle(pen, &style), Ok);
    // The style was never set directly; giving the pen a dash array switches it to custom.
    EXPECT_EQ(style, DashStyleCustom);
    // Dash lengths have to be above zero.
    const REAL zero[] = {0};
    EXPECT_EQ(GdipSetPenDashArray(pen, zero, 1), InvalidParameter);
    GpHatch* hatch = nullptr;
    ASSERT_EQ(GdipCreateHatchBrush(HatchStyleVertical, kBlack, kWhite, &hatch), Ok);
    ASSERT_EQ(GdipSetPenBrushFill(pen, hatch), Ok);
    GpPenType type;
    ASSERT_EQ(GdipGetPenFillType(pen, &type), Ok);
    EXPECT_EQ(type, PenTypeHatchFill);
    // Once a hatch fills the pen, a plain colour is no longer accepted.
    EXPECT_EQ(GdipSetPenColor(pen, kBlack), NotImplemented);
    GpBrush* fill = nullptr;
    ASSERT_EQ(GdipGetPenBrushFill(pen, &fill), Ok);
    GpBrushType brushType;
    ASSERT_EQ(GdipGetBrushType(fill, &brushType), Ok);
    EXPECT_EQ(brushType, BrushTypeHatchFill);
    // The brush read from the pen is released separately from the one put in, and the pen is used
    // further after both are gone, so it must not depend on either handle.
    GdipDeleteBrush(fill);
    GdipDeleteBrush(hatch);
    // A value outside the enumeration is refused, so the join is set properly before the clone,
    // which then has to carry it.
    EXPECT_EQ(GdipSetPenLineJoin(pen, static_cast<GpLineJoin>(9)), InvalidParameter);
    ASSERT_EQ(GdipSetPenLineJoin(pen, LineJoinRound), Ok);
    GpPen* clone = nullptr;
    ASSERT_EQ(GdipClonePen(pen, &clone), Ok);
    GpLineJoin join;
    ASSERT_EQ(GdipGetPenLineJoin(clone, &join), Ok);
    EXPECT_EQ(join, LineJoinRound);
    GdipDeletePen(clone);
    GdipDeletePen(pen);
}

}  // namespace
}  // namespace qx::test
