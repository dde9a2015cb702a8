/*
 * Checks the conversion of drawing descriptors into GDI+ objects in two ways: by asking GDI+ for
 * the properties of the finished object, and by painting on a small white bitmap and reading
 * pixels back. The fixture supplies a fresh canvas per test, while the plain pen tests need no
 * surface and start GDI+ themselves. Descriptors come from small builders, go through the brush
 * factories or the pen setup, and the results are compared exactly for solid colours and within a
 * tolerance for gradients. Brushes made by the general factory are held in a pointer whose deleter
 * hands them back to the matching release function.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw/gdiplus/gdip_brush.h"
#include "draw/gdiplus/gdip_gradient_brush.h"
#include "draw/gdiplus/gdip_pen.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_pen.h"
#include "draw/model/gradient_desc.h"
#include "gdiplus_canvas.h"

using qx_test::ArgbNear;
using qx_test::GdiplusCanvas;
using qx_test::kArgbWhite;

namespace {

// 0x00BBGGRR colours of the descriptors and their opaque ARGB.
constexpr COLORREF kOrange = RGB(200, 100, 50);
// COLORREF keeps red in the low byte and ARGB keeps it in the third, so red and blue change
// places: 200, 100, 50 is 0x003264C8 as a COLORREF and C8, 64, 32 after the alpha here.
constexpr ARGB kArgbOrange = 0xFFC86432;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// The descriptor is gone or out of reach by the time a smart pointer deletes, so the release is
// called with a null descriptor and has to manage with the brush alone.
struct BrushDeleter {
    void operator()(CGdipBrush* brush) const { ReleaseGdipBrush(nullptr, brush); }
};
using BrushPtr = std::unique_ptr<CGdipBrush, BrushDeleter>;

// Builds a descriptor with each field under test set explicitly; with the defaults it is an opaque
// solid brush whose hatch number plays no part.
CDrawBrush Brush(ColourValue colour, int32_t kind = CDrawBrush::kSolid, int32_t hatch = 6,
                 uint8_t alpha = 255) {
    CDrawBrush brush(&colour);
    brush.nKind = kind;
    brush.nHatch = hatch;
    brush.nAlpha = alpha;
    return brush;
}

// The fatal assertion leaves only this helper, so after a null brush the calling test goes on and
// its later pixel checks run on an unpainted canvas.
void Fill(const GdiplusCanvas& canvas, GpBrush* brush, int x, int y, int w, int h) {
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(GdipFillRectangleI(canvas.pGraphics(), brush, x, y, w, h), Ok);
}

// Interpolates each 8-bit channel on its own, alpha included, and rounds to the nearest. Opaque
// red to opaque blue at 0.5 gives 127.5 in both channels, rounded to 128: 0xFF800080. With t from
// 0 to 1 a result stays within its byte, so the shifted parts cannot run into each other.
ARGB Mix(ARGB a, ARGB b, double t) {
    ARGB out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = (a >> shift) & 0xFF;
        const double cb = (b >> shift) & 0xFF;
        out |= static_cast<ARGB>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// The first colour belongs to position 0 (left, top or centre) and the second to position 1
// (right, bottom or circle).
CGradientDesc Gradient(COLORREF first, COLORREF second) {
    const ColourValue a{first};
    const ColourValue b{second};
    return CGradientDesc(&a, &b);
}

}  // namespace

class GdiplusBrushTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the graphics
    // without checking it again.
    void SetUp() override { ASSERT_NE(canvas.pGraphics(), nullptr); }
    GdiplusCanvas canvas;
};

TEST_F(GdiplusBrushTest, SolidBrushesPaintTheirColourExactly) {
    const CDrawBrush solid = Brush(kOrange);
    BrushPtr brush(pCreateGdipBrush(&solid));
    ASSERT_NE(brush, nullptr);
    // The rectangle starts at 2 and is 6 wide, so it covers pixels 2 to 7 in both directions; 8 is
    // the first one outside and must stay white.
    Fill(canvas, brush->hGet(), 2, 2, 6, 6);
    EXPECT_EQ(canvas.Pixel(2, 2), kArgbOrange);
    EXPECT_EQ(canvas.Pixel(7, 7), kArgbOrange);
    EXPECT_EQ(canvas.Pixel(8, 8), kArgbWhite);

    const CDrawBrush translucent = Brush(kOrange, CDrawBrush::kSolid, 6, 0x80);
    BrushPtr half(pCreateGdipBrush(&translucent));
    ARGB colour = 0;
    // The colour is read from the brush and not from a pixel, because blending over white would
    // change the channels. The descriptor's alpha 0x80 has to arrive in the top byte with the RGB
    // part untouched.
    GdipGetSolidFillColor(static_cast<GpSolidFill*>(half->hGet()), &colour);
    EXPECT_EQ(colour, 0x80C86432u);
}

TEST_F(GdiplusBrushTest, NoneColoursAndKindNonePaintNothing) {
    // Two different encodings of "no colour" and the kind that paints nothing must all end as a
    // real brush with colour 0, fully transparent, so callers can fill with it without a special
    // case.
    const CDrawBrush cases[] = {Brush(kColourNone), Brush(kColourNoneAllBits),
                                Brush(kOrange, CDrawBrush::kNone)};
    for (const CDrawBrush& descriptor : cases) {
        BrushPtr brush(pCreateGdipBrush(&descriptor));
        ASSERT_NE(brush, nullptr);
        // Starts at a value other than the expected 0, so a getter that fails and writes nothing
        // does not pass as a match.
        ARGB colour = 1;
        GdipGetSolidFillColor(static_cast<GpSolidFill*>(brush->hGet()), &colour);
        EXPECT_EQ(colour, 0u);
        Fill(canvas, brush->hGet(), 0, 0, 40, 40);
    }
    EXPECT_EQ(canvas.Pixel(20, 20), kArgbWhite);
    // A kind that the factory does not know gives no brush at all, unlike kind none above, which
    // gives a transparent one. Callers have to tell the two apart by testing for null.
    const CDrawBrush unknown = Brush(kOrange, 2);
    EXPECT_EQ(pCreateGdipBrush(&unknown), nullptr);
    EXPECT_EQ(pCreateGdipBrush(nullptr), nullptr);
    // Nothing is expected of the result; the call only has to return when there is a descriptor
    // but no brush.
    ReleaseGdipBrush(&unknown, nullptr);
}

TEST_F(GdiplusBrushTest, HatchesByTheTableOnATransparentBackground) {
    // Indexed by the descriptor's hatch number. Numbers 4 and 6 both lead to the horizontal style,
    // so the table cannot be inverted.
    const HatchStyle expected[] = {
        HatchStyleBackwardDiagonal, HatchStyleForwardDiagonal, HatchStyleCross,
        HatchStyleDiagonalCross,    HatchStyleHorizontal,      HatchStyleVertical,
        HatchStyleHorizontal};
    for (int32_t hatch = 0; hatch < 7; ++hatch) {
        SCOPED_TRACE(hatch);
        const CDrawBrush descriptor = Brush(kOrange, CDrawBrush::kHatched, hatch);
        BrushPtr brush(pCreateGdipBrush(&descriptor));
        ASSERT_NE(brush, nullptr);
        auto* handle = static_cast<GpHatch*>(brush->hGet());
        HatchStyle style{};
        ARGB fore = 0;
        // The expected background is 0, so the start value differs from it for the same reason as
        // with the solid colour.
        ARGB back = 1;
        GdipGetHatchStyle(handle, &style);
        GdipGetHatchForegroundColor(handle, &fore);
        GdipGetHatchBackgroundColor(handle, &back);
        EXPECT_EQ(style, expected[hatch]);
        EXPECT_EQ(fore, kArgbOrange);
        EXPECT_EQ(back, 0u);
    }
    // A horizontal hatch paints whole rows and leaves the gaps white.
    const CDrawBrush horizontal = Brush(kOrange, CDrawBrush::kHatched, 4);
    BrushPtr brush(pCreateGdipBrush(&horizontal));
    Fill(canvas, brush->hGet(), 0, 0, 16, 16);
    int painted = 0;
    int white = 0;
    // Column 0 classifies the row and the inner loop demands that the other 15 pixels equal it. A
    // row of a third colour would count for neither total, and a vertical or diagonal pattern
    // would fail the inner comparison.
    for (int y = 0; y < 16; ++y) {
        const ARGB row = canvas.Pixel(0, y);
        painted += row == kArgbOrange ? 1 : 0;
        white += row == kArgbWhite ? 1 : 0;
        for (int x = 1; x < 16; ++x)
            EXPECT_EQ(canvas.Pixel(x, y), row);
    }
    // GDI+ hatch patterns repeat every 8 pixels, so 16 rows hold whole periods wherever the
    // pattern starts. Only the presence of both kinds of row is required, not their number.
    EXPECT_GT(painted, 0);
    EXPECT_GT(white, 0);
}

TEST(GdiplusBrushPen, SetupTakesColourWidthDashesCapsAndJoin) {
    ASSERT_TRUE(bStartGdiplusOnce());
    struct Case {
        int32_t style;
        int32_t cap;
        int32_t join;
        DashStyle dash;
        LineCap lineCap;
        LineJoin lineJoin;
    };
    // Each row gives style, cap and join numbers and what GDI+ must report. Numbers outside the
    // known ones fall back: style 42 to solid, cap 4 to flat, joins 3 and 7 to miter. Custom
    // dashes without an array of lengths end as the plain dash style.
    const Case cases[] = {
        {CDrawPen::kSolid, 0, 0, DashStyleSolid, LineCapFlat, LineJoinRound},
        {CDrawPen::kDash, 1, 1, DashStyleDash, LineCapSquare, LineJoinBevel},
        {CDrawPen::kDot, 2, 2, DashStyleDot, LineCapRound, LineJoinBevel},
        {CDrawPen::kDashDot, 3, 3, DashStyleDashDot, LineCapTriangle, LineJoinMiter},
        {CDrawPen::kDashDotDot, 4, 7, DashStyleDashDotDot, LineCapFlat, LineJoinMiter},
        {CDrawPen::kAlternate, 0, 2, DashStyleCustom, LineCapFlat, LineJoinBevel},
        {CDrawPen::kCustomDashes, 0, 2, DashStyleDash, LineCapFlat, LineJoinBevel},
        {42, 0, 2, DashStyleSolid, LineCapFlat, LineJoinBevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const ColourValue colour{kOrange};
        CDrawPen descriptor(c.style, 3, &colour);
        descriptor.nEndCap = c.cap;
        descriptor.nLineJoin = c.join;
        // Alpha 0x40 replaces the top byte of the opaque orange, which gives the 0x40C86432
        // expected below for each style.
        descriptor.nAlpha = 0x40;
        CGdipPen pen;
        ASSERT_NE(pen.hGet(), nullptr);
        // A dotted start shows that solid resets the dashes.
        GdipSetPenDashStyle(pen.hGet(), DashStyleDot);
        SetupGdipPen(&descriptor, &pen);
        ARGB argb = 0;
        REAL width = 0;
        DashStyle dash{};
        LineCap start{};
        LineCap end{};
        LineJoin join{};
        GdipGetPenColor(pen.hGet(), &argb);
        GdipGetPenWidth(pen.hGet(), &width);
        GdipGetPenDashStyle(pen.hGet(), &dash);
        GdipGetPenStartCap(pen.hGet(), &start);
        GdipGetPenEndCap(pen.hGet(), &end);
        GdipGetPenLineJoin(pen.hGet(), &join);
        EXPECT_EQ(argb, 0x40C86432u);
        EXPECT_EQ(width, 3.0f);
        EXPECT_EQ(dash, c.style == 42 || c.style == CDrawPen::kSolid ? DashStyleSolid : c.dash);
        // The descriptor has one cap field, and it must reach both ends of the line.
        EXPECT_EQ(start, c.lineCap);
        EXPECT_EQ(end, c.lineCap);
        EXPECT_EQ(join, c.lineJoin);
        // The status kept by the wrapper shows that no call of the setup was refused, which the
        // getters alone would not reveal.
        EXPECT_EQ(pen.nGetLastStatus(), Ok);
    }
}

TEST(GdiplusBrushPen, DashArraysWidthsAndShortRecords) {
    ASSERT_TRUE(bStartGdiplusOnce());
    const ColourValue colour{kOrange};
    const double lengths[] = {4.0, 2.5, 1.0};
    CDrawPen custom(CDrawPen::kCustomDashes, 2, &colour);
    custom.pDashes = lengths;
    custom.nDashCount = 3;
    // The constructor took the integer width 2; the fractional width set afterwards wins, as the
    // 1.5 read back shows.
    custom.SetWidth(1.5);
    CGdipPen pen;
    SetupGdipPen(&custom, &pen);
    INT count = 0;
    GdipGetPenDashCount(pen.hGet(), &count);
    // Fatal, because the array read below asks for exactly this many elements and a wrong count
    // would make its contents meaningless.
    ASSERT_EQ(count, 3);
    std::vector<REAL> dashes(3);
    GdipGetPenDashArray(pen.hGet(), dashes.data(), 3);
    // These lengths have exact float values, so converting them from double loses nothing and they
    // can be compared for equality.
    EXPECT_EQ(dashes, (std::vector<REAL>{4.0f, 2.5f, 1.0f}));
    REAL width = 0;
    GdipGetPenWidth(pen.hGet(), &width);
    EXPECT_EQ(width, 1.5f);

    CDrawPen alternate(CDrawPen::kAlternate, 1, &colour);
    CGdipPen every;
    SetupGdipPen(&alternate, &every);
    GdipGetPenDashCount(every.hGet(), &count);
    // The alternate style becomes a custom array of one unit on and one off. GDI+ measures dashes
    // in pen widths, so at width 1 this is every other pixel.
    ASSERT_EQ(count, 2);
    GdipGetPenDashArray(every.hGet(), dashes.data(), 2);
    EXPECT_EQ(dashes[0], 1.0f);
    EXPECT_EQ(dashes[1], 1.0f);

    // A record of 28 bytes ends before the join and the double width: miter, integer width.
    CDrawPen old(CDrawPen::kSolid, 4, &colour);
    // Join 0 would mean round and the width 3.5 would replace 4, as in the cases above. Both
    // fields lie past the stated size of 28 bytes, so the setup must ignore them although they
    // hold values.
    old.nLineJoin = 0;
    old.dWidth = 3.5;
    old.nSize = 28;
    CGdipPen shortPen;
    SetupGdipPen(&old, &shortPen);
    LineJoin join{};
    GdipGetPenLineJoin(shortPen.hGet(), &join);
    GdipGetPenWidth(shortPen.hGet(), &width);
    EXPECT_EQ(join, LineJoinMiter);
    EXPECT_EQ(width, 4.0f);
    REAL limit = 0;
    GdipGetPenMiterLimit(shortPen.hGet(), &limit);
    EXPECT_EQ(limit, 10.0f) << "a record without the field";
    // Sets up the same pen again from a full record: the limit of 10 left by the short one must be
    // replaced and not kept.
    CDrawPen sharp(CDrawPen::kSolid, 4, &colour);
    sharp.dMiterLimit = 2.5;
    SetupGdipPen(&sharp, &shortPen);
    GdipGetPenMiterLimit(shortPen.hGet(), &limit);
    EXPECT_EQ(limit, 2.5f);

    // A none colour keeps white RGB bits.
    const ColourValue none{kColourNone};
    CDrawPen invisible(CDrawPen::kSolid, 1, &none);
    CGdipPen blank;
    SetupGdipPen(&invisible, &blank);
    ARGB argb = 0;
    GdipGetPenColor(blank.hGet(), &argb);
    // Pens differ from brushes here: a none colour comes out as opaque white, not as transparent
    // 0, so this pen would still mark a surface that is not white.
    EXPECT_EQ(argb, 0xFFFFFFFFu);
    SetupGdipPen(nullptr, &blank);  // ignored
}

TEST_F(GdiplusBrushTest, PenStrokesItsColourExactly) {
    const ColourValue colour{kOrange};
    CDrawPen descriptor(CDrawPen::kSolid, 3, &colour);
    CGdipPen pen;
    SetupGdipPen(&descriptor, &pen);
    // A 3-pixel stroke centred on y 20 covers rows 19, 20 and 21 completely, so each has the exact
    // colour; row 24 is clear of it. x 20 is far from both ends, where caps could matter.
    EXPECT_EQ(GdipDrawLineI(canvas.pGraphics(), pen.hGet(), 5, 20, 35, 20), Ok);
    EXPECT_EQ(canvas.Pixel(20, 20), kArgbOrange);
    EXPECT_EQ(canvas.Pixel(20, 19), kArgbOrange);
    EXPECT_EQ(canvas.Pixel(20, 21), kArgbOrange);
    EXPECT_EQ(canvas.Pixel(20, 24), kArgbWhite);
}

TEST_F(GdiplusBrushTest, LinearGradientsRunAcrossTheWidenedRectangle) {
    const ARGB red = 0xFFFF0000;
    const ARGB blue = 0xFF0000FF;
    struct Case {
        int32_t vertical;
        double angle;
        bool alongX;
    };
    // The vertical flag and an angle of 90 degrees must give the same direction, so both are
    // sampled down a column; with neither, the gradient runs along a row.
    const Case cases[] = {{0, 0.0, true}, {1, 0.0, false}, {0, 90.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle + c.vertical);
        CGradientDesc gradient = Gradient(kRed, kBlue);
        gradient.nVertical = c.vertical;
        gradient.dAngle = c.angle;
        const CIntRect rect(0, 0, 40, 40);
        auto brush = pCreateGdipLinearGradientBrush(&gradient, &rect);
        ASSERT_NE(brush, nullptr);
        GpRect area{};
        GdipGetLineRectI(static_cast<GpLineGradient*>(brush->hGet()), &area);
        // The brush rectangle starts one pixel before the given one and is one pixel larger, {-1,
        // -1, 41, 41} for {0, 0, 40, 40}. The first painted pixel therefore lies inside the
        // gradient and not on its edge, where tiling could bring in the other end's colour.
        EXPECT_EQ(area.X, -1);
        EXPECT_EQ(area.Y, -1);
        EXPECT_EQ(area.Width, 41);
        EXPECT_EQ(area.Height, 41);
        Fill(canvas, brush->hGet(), 0, 0, 40, 40);
        for (const int at : {2, 19, 37}) {
            // Distance of the pixel's centre from the widened start, over the widened length:
            // pixel 2 gives 3.5 / 41 = 0.085, pixel 19 gives 20.5 / 41 = 0.5 and pixel 37 gives
            // 38.5 / 41 = 0.94.
            const double t = (at + 0.5 + 1.0) / 41.0;
            const ARGB pixel = c.alongX ? canvas.Pixel(at, 10) : canvas.Pixel(10, at);
            EXPECT_TRUE(ArgbNear(pixel, Mix(red, blue, t), 10)) << at;
        }
    }
}

TEST_F(GdiplusBrushTest, LinearGradientExtraColourSitsAtItsPosition) {
    CGradientDesc gradient = Gradient(kRed, kBlue);
    gradient.nVertical = 0;
    // The position is in percent: 50 has to come back from GDI+ as 0.5.
    gradient.SetExtraStop(0, ColourValue{kGreen}, 50);
    // Belongs to the second colour alone, so only the last entry of the blend carries 0x80.
    gradient.nSecondAlpha = 0x80;
    const CIntRect rect(0, 0, 40, 40);
    auto brush = pCreateGdipLinearGradientBrush(&gradient, &rect);
    ASSERT_NE(brush, nullptr);
    auto* line = static_cast<GpLineGradient*>(brush->hGet());
    INT count = 0;
    GdipGetLinePresetBlendCount(line, &count);
    // An extra colour switches the brush to a preset blend of first, extra and second. Fatal,
    // since the arrays below have room for three.
    ASSERT_EQ(count, 3);
    ARGB colours[3] = {};
    REAL positions[3] = {};
    GdipGetLinePresetBlend(line, colours, positions, 3);
    EXPECT_EQ(colours[0], 0xFFFF0000u);
    EXPECT_EQ(colours[1], 0xFF00FF00u);  // extra colours are opaque
    EXPECT_EQ(colours[2], 0x800000FFu);
    EXPECT_EQ(positions[0], 0.0f);
    EXPECT_EQ(positions[1], 0.5f);
    EXPECT_EQ(positions[2], 1.0f);
    Fill(canvas, brush->hGet(), 0, 0, 40, 40);
    // Position 0.5 of {-1, 41 wide} is x = 19.5.
    EXPECT_TRUE(ArgbNear(canvas.Pixel(19, 10), 0xFF00FF00, 16));
    // Pixel 0 is 1.5 / 41 = 0.037 along, or 0.073 of the way from red to green, a change of about
    // 19 that the tolerance of 24 allows. Both probes lie before the translucent half, so no white
    // shows through.
    EXPECT_TRUE(ArgbNear(canvas.Pixel(0, 10), 0xFFFF0000, 24));
}

TEST_F(GdiplusBrushTest, RadialGradientsGoFromTheCentreToTheCircle) {
    const ARGB red = 0xFFFF0000;
    const ARGB blue = 0xFF0000FF;
    const CIntRect rect(0, 0, 40, 40);
    CGradientDesc plain = Gradient(kRed, kBlue);
    auto brush = pCreateGdipRadialGradientBrush(&plain, &rect);
    ASSERT_NE(brush, nullptr);
    auto* path = static_cast<GpPathGradient*>(brush->hGet());
    GpPointF centre{};
    ARGB centreColour = 0;
    INT points = 0;
    GdipGetPathGradientCenterPoint(path, &centre);
    GdipGetPathGradientCenterColor(path, &centreColour);
    GdipGetPathGradientPointCount(path, &points);
    EXPECT_EQ(centre.X, 20.0f);
    EXPECT_EQ(centre.Y, 20.0f);
    EXPECT_EQ(centreColour, red);
    // The circle is approximated by a path of 100 points around the middle of the rectangle. The
    // centre colour is the first one, so the blend runs outwards.
    EXPECT_EQ(points, 100);
    Fill(canvas, brush->hGet(), 0, 0, 40, 40);
    EXPECT_TRUE(ArgbNear(canvas.Pixel(20, 20), red, 16));
    // Pixel centre 30.5 is 10.5 / 20 = 0.525 of the way out; the tolerance takes up the difference
    // from the 0.5 used here.
    EXPECT_TRUE(ArgbNear(canvas.Pixel(30, 20), Mix(red, blue, 0.5), 20));
    EXPECT_TRUE(ArgbNear(canvas.Pixel(38, 20), Mix(red, blue, 18.5 / 20.0), 20));

    // A third colour at 50 lies half-way between the centre and the circle.
    CGradientDesc three = Gradient(kRed, kBlue);
    three.SetExtraStop(0, ColourValue{kGreen}, 50);
    auto withExtra = pCreateGdipRadialGradientBrush(&three, &rect);
    ASSERT_NE(withExtra, nullptr);
    Fill(canvas, withExtra->hGet(), 0, 0, 40, 40);
    EXPECT_TRUE(ArgbNear(canvas.Pixel(20, 20), red, 16));
    EXPECT_TRUE(ArgbNear(canvas.Pixel(30, 20), 0xFF00FF00, 24));
    // The same distance is tested upwards as well as to the right, so the third colour must form a
    // ring and not a vertical band.
    EXPECT_TRUE(ArgbNear(canvas.Pixel(20, 10), 0xFF00FF00, 24));
    // Pixel centre 38.5 is 18.5 / 20 of the way out: 0.85 from the green to the blue.
    EXPECT_TRUE(ArgbNear(canvas.Pixel(38, 20), Mix(0xFF00FF00, blue, 0.85), 24));
    // Without a descriptor or a rectangle the factories return null instead of a brush.
    EXPECT_EQ(pCreateGdipRadialGradientBrush(nullptr, &rect), nullptr);
    EXPECT_EQ(pCreateGdipLinearGradientBrush(&three, nullptr), nullptr);
}
