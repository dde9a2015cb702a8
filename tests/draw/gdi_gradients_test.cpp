// Gradients of the GDI drawing context: the vertices and meshes it hands to GradientFill (seen
// through a spy put in Msimg32's place), the pixels they give, and the fall-backs when Msimg32
// is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "draw/gdi/msimg32_library.h"
#include "draw/model/draw_path.h"
#include "draw/model/gradient_desc.h"
#include "draw/model/path_paint.h"
#include "gdi_canvas.h"
#include "platform/win32/msimg32.h"
#include "platform/win32/standin_libraries.h"

namespace {

using namespace qx_test;

// One recorded call, with its arguments copied out: the arrays belong to the drawing code and need
// not outlive the call, while the tests look at them afterwards.
struct GradientCall {
    std::vector<TRIVERTEX> vertices;
    std::vector<ULONG> mesh;  // two indices per rectangle, three per triangle
    ULONG mode;
};

// Global because the spy is handed out as a bare function pointer and has nowhere else to keep
// state. Creating a SpyOnGradientFill empties it; a test that makes several fills under one spy
// has to clear it between them or count the entries.
std::vector<GradientCall> gCalls;

// Records the arguments, then passes them on to the real function, so a test can check the
// vertices and the resulting pixels of the same fill.
BOOL WINAPI SpyGradientFill(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, void* mesh,
                            ULONG meshCount, ULONG mode) {
    GradientCall call{{vertices, vertices + vertexCount}, {}, mode};
    const auto* indices = static_cast<const ULONG*>(mesh);
    // The mesh arrives untyped. Both GRADIENT_RECT and GRADIENT_TRIANGLE are plain runs of ULONG,
    // so it can be read as one flat array: two triangles give 2 * 3 = 6 indices, three strips give
    // 3 * 2 = 6.
    const ULONG perMesh = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    call.mesh.assign(indices, indices + meshCount * perMesh);
    gCalls.push_back(call);
    return GradientFill(dc, vertices, vertexCount, mesh, meshCount, mode);
}

// Swaps only GradientFill; AlphaBlend stays the real one, and other names resolve to null.
void* SpyResolver(const char* name) {
    if (std::strcmp(name, "GradientFill") == 0) return reinterpret_cast<void*>(&SpyGradientFill);
    if (std::strcmp(name, "AlphaBlend") == 0) return reinterpret_cast<void*>(&AlphaBlend);
    return nullptr;
}

// The same two names as SpyResolver, both answered with the real functions; it is what the library
// goes back to once a spy ends.
void* PlainResolver(const char* name) {
    if (std::strcmp(name, "GradientFill") == 0) return reinterpret_cast<void*>(&GradientFill);
    if (std::strcmp(name, "AlphaBlend") == 0) return reinterpret_cast<void*>(&AlphaBlend);
    return nullptr;
}

// Contexts made while this lives see the spy in place of GradientFill.
class SpyOnGradientFill {
public:
    // The record is emptied here and not in the destructor, so each spy starts from zero calls.
    // Declare it before the canvas, whose context has to find the spy.
    SpyOnGradientFill() {
        gCalls.clear();
        QxRegisterStandInLibrary(u"Msimg32.dll", &SpyResolver);
    }
    ~SpyOnGradientFill() { QxRegisterStandInLibrary(u"Msimg32.dll", &PlainResolver); }
};

// Contexts made while this lives find no Msimg32.
class WithoutMsimg32 {
public:
    // The library is released first and then marked as missing, both before the test makes its
    // canvas. The destructor only lifts the mark.
    WithoutMsimg32() {
        FreeMsimg32Library();
        QxSetLibraryMissing(u"Msimg32.dll", TRUE);
    }
    ~WithoutMsimg32() { QxSetLibraryMissing(u"Msimg32.dll", FALSE); }
};

// TRIVERTEX channels are 16 bits wide with the 8-bit colour in the high byte: 0xFF00 >> 8 is 255.
// A difference in the low byte is ignored.
COLORREF VertexColour(const TRIVERTEX& v) {
    return RGB(v.Red >> 8, v.Green >> 8, v.Blue >> 8);
}

// Compares channel by channel, with the tolerance included. The BYTE values are promoted to int
// before the subtraction, so a negative difference does not wrap.
bool bNear(COLORREF a, COLORREF b, int tolerance = 2) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The angle is in degrees. The vertical flag picks down (1) or across (0) at angle 0. The colour
// count is left alone, so tests with three or four colours set it and the extra colours
// themselves.
CGradientDesc Gradient(COLORREF first, COLORREF second, double angle, int32_t vertical = 1) {
    const ColourValue a{first}, b{second};
    CGradientDesc gradient(&a, &b);
    gradient.dAngle = angle;
    gradient.nVertical = vertical;
    return gradient;
}

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);

TEST(GdiGradientRect, TwoColourRampsWithoutMsimg32DrawOneLineAtATime) {
    const WithoutMsimg32 missing;
    GdiCanvas canvas(8, 8);
    // Down: rows of grey 0, 63, 127 and 191, nothing past the rectangle.
    CGradientDesc down = Gradient(kBlack, kWhite, 0);
    // Left, top, width, height: this covers columns 1 to 3 and rows 1 to 4, which are the 12
    // pixels subtracted in the count below.
    const CIntRect rect{1, 1, 3, 4};
    canvas.context->FillRectGradient(&down, &rect);
    // Step k of 4 is 255 * k / 4 rounded down: 0, 63, 127, 191. The divisor is the number of
    // lines, so the last line stops one step short of the second colour.
    const BYTE rows[4] = {0, 63, 127, 191};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(canvas.Pixel(1, 1 + k), RGB(rows[k], rows[k], rows[k])) << "row " << k;
        EXPECT_EQ(canvas.Pixel(3, 1 + k), RGB(rows[k], rows[k], rows[k])) << "row " << k;
    }
    // None of the four greys is white, so the white count also shows that nothing was painted
    // outside the rectangle.
    EXPECT_EQ(canvas.nCount(0, 0, 8, 8, kWhite), 64 - 12);
    // Across: columns.
    canvas.Fill(kWhite);
    CGradientDesc across = Gradient(kBlack, kWhite, 0, 0);
    const CIntRect wide{0, 0, 4, 2};
    canvas.context->FillRectGradient(&across, &wide);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(canvas.Pixel(k, 1), RGB(rows[k], rows[k], rows[k])) << "column " << k;
    // The first column past the right edge and the first row past the bottom edge stay untouched.
    EXPECT_EQ(canvas.Pixel(4, 0), kWhite);
    EXPECT_EQ(canvas.Pixel(0, 2), kWhite);
    // Empty rectangles draw nothing; other gradients are solid fills of the first colour.
    canvas.Fill(kWhite);
    const CIntRect flat{0, 0, 5, 0};
    canvas.context->FillRectGradient(&down, &flat);
    CGradientDesc angled = Gradient(kRed, kBlue, 30);
    const CIntRect box{2, 2, 3, 3};
    canvas.context->FillRectGradient(&angled, &box);
    // The canvas is not refilled after the flat rectangle, so these two counts cover both fills: 9
    // red pixels from the 3 x 3 box and none from the empty one.
    EXPECT_EQ(canvas.nCount(0, 0, 8, 8, kRed), 9);
    EXPECT_EQ(canvas.nCount(0, 0, 8, 8, kWhite), 64 - 9);
}

TEST(GdiGradientRect, StripsHandedToGradientFill) {
    // The colour count includes the two end colours. Positions are percentages along the ramp for
    // the extra ones. Points list the rectangle's two opposite corners first, then a pair of
    // points for each extra colour that splits the rectangle.
    struct Case {
        const char* name;
        double angle;
        int32_t vertical;
        int32_t colours;
        int32_t positions[2];
        std::vector<POINT> points;
        std::vector<ULONG> mesh;
        ULONG mode;
    };
    // In "four across", 20 and 60 add the pairs 2, 3 at x = 20 and 4, 5 at x = 60. The mesh pairs
    // {0, 3}, {2, 5}, {4, 1} are then the strips 0 to 20, 20 to 60 and 60 to 100, each from upper
    // left to lower right. At 180 degrees the positions become 100 - 60 = 40 and 100 - 20 = 80. An
    // extra at 0 adds no strip.
    const Case cases[] = {
        {"three across, extra at 50",
         0,
         0,
         3,
         {50, 0},
         {{0, 0}, {100, 10}, {50, 0}, {50, 10}},
         {0, 3, 2, 1},
         GRADIENT_FILL_RECT_H},
        {"four whose extras both sit at 0",
         90,
         1,
         4,
         {0, 0},
         {{0, 0}, {100, 10}},
         {0, 1},
         GRADIENT_FILL_RECT_V},
        {"three down at angle 0 stay vertical",
         0,
         1,
         3,
         {50, 0},
         {{0, 0}, {100, 10}, {0, 5}, {100, 5}},
         {0, 3, 2, 1},
         GRADIENT_FILL_RECT_V},
        {"four across",
         0,
         0,
         4,
         {20, 60},
         {{0, 0}, {100, 10}, {20, 0}, {20, 10}, {60, 0}, {60, 10}},
         {0, 3, 2, 5, 4, 1},
         GRADIENT_FILL_RECT_H},
        {"four across mirrored at 180",
         180,
         0,
         4,
         {20, 60},
         {{0, 0}, {100, 10}, {40, 0}, {40, 10}, {80, 0}, {80, 10}},
         {0, 3, 2, 5, 4, 1},
         GRADIENT_FILL_RECT_H},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, and before the canvas, so every case starts with an empty
        // record and a context that sees the spy.
        const SpyOnGradientFill spy;
        GdiCanvas canvas(120, 20);
        CGradientDesc gradient = Gradient(kRed, kBlue, c.angle, c.vertical);
        gradient.nColourCount = c.colours;
        gradient.extraColours[0] = ColourValue{kGreen};
        gradient.extraColours[1] = ColourValue{kBlack};
        gradient.nExtraPositions[0] = c.positions[0];
        gradient.nExtraPositions[1] = c.positions[1];
        // A width of 100 makes percentages and x coordinates the same number; down the height of
        // 10, 50 percent is y = 5.
        const CIntRect rect{0, 0, 100, 10};
        canvas.context->FillRectGradient(&gradient, &rect);
        // All strips go out in a single call. This is an ASSERT because the record is indexed
        // next.
        ASSERT_EQ(gCalls.size(), 1u);
        const GradientCall& call = gCalls[0];
        EXPECT_EQ(call.mode, c.mode);
        ASSERT_EQ(call.vertices.size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(call.vertices[i].x, c.points[i].x) << "vertex " << i;
            EXPECT_EQ(call.vertices[i].y, c.points[i].y) << "vertex " << i;
            EXPECT_EQ(call.vertices[i].Alpha, 0xFFFF);
        }
        EXPECT_EQ(call.mesh, c.mesh);
    }
}

TEST(GdiGradientRect, AnglesSwapAndShadeTheCorners) {
    // One spy serves the whole test, so the record is cleared by hand between the angles.
    const SpyOnGradientFill spy;
    GdiCanvas canvas(60, 60);
    const CIntRect rect{0, 0, 50, 50};
    // 180 degrees: the colours change ends.
    CGradientDesc reversed = Gradient(kRed, kBlue, 180);
    canvas.context->FillRectGradient(&reversed, &rect);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(VertexColour(gCalls[0].vertices[0]), kBlue);
    EXPECT_EQ(VertexColour(gCalls[0].vertices[1]), kRed);
    // At 180 degrees the ramp runs across although the vertical flag is 1: the left edge is blue
    // and the right edge red at the same height. Column 49 of 50 is one step of about 255 / 50 = 5
    // short of full red, hence the wider tolerance.
    EXPECT_TRUE(bNear(canvas.Pixel(0, 25), kBlue));
    EXPECT_TRUE(bNear(canvas.Pixel(49, 25), kRed, 6));
    // 45 degrees: top-left first, bottom-right second, the other two half-way.
    gCalls.clear();
    CGradientDesc diagonal = Gradient(kBlack, kWhite, 45);
    canvas.context->FillRectGradient(&diagonal, &rect);
    ASSERT_EQ(gCalls.size(), 1u);
    const GradientCall& d = gCalls[0];
    EXPECT_EQ(d.mode, GRADIENT_FILL_TRIANGLE);
    // Two triangles sharing the edge from vertex 0 to vertex 3, the diagonal between the two pure
    // colours.
    EXPECT_EQ(d.mesh, (std::vector<ULONG>{0, 2, 3, 0, 3, 1}));
    // Half-way is (0 + 255) / 2 rounded down, 127.
    const COLORREF expected45[4] = {kBlack, RGB(127, 127, 127), RGB(127, 127, 127), kWhite};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(VertexColour(d.vertices[k]), expected45[k]) << "corner " << k;
        // The triangle mesh carries alpha 0, unlike the strips, which carry 0xFFFF.
        EXPECT_EQ(d.vertices[k].Alpha, 0);
    }
    EXPECT_TRUE(bNear(canvas.Pixel(0, 0), kBlack, 6));
    EXPECT_TRUE(bNear(canvas.Pixel(49, 49), kWhite, 6));
    EXPECT_TRUE(bNear(canvas.Pixel(49, 0), RGB(127, 127, 127), 6));
    // 200 degrees: the diagonal at 20 with the colours swapped.
    gCalls.clear();
    CGradientDesc at200 = Gradient(kBlack, kWhite, 200);
    canvas.context->FillRectGradient(&at200, &rect);
    // An empty entry as a separator: the 200 degree call is entry 0 and the 20 degree call entry
    // 2, so a size of 3 means two fills in all.
    gCalls.push_back({});
    CGradientDesc at20 = Gradient(kWhite, kBlack, 20);
    canvas.context->FillRectGradient(&at20, &rect);
    ASSERT_EQ(gCalls.size(), 3u);
    ASSERT_EQ(gCalls[0].vertices.size(), 4u);
    EXPECT_EQ(gCalls[0].mode, GRADIENT_FILL_TRIANGLE);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(VertexColour(gCalls[0].vertices[k]), VertexColour(gCalls[2].vertices[k]));
    // The gradient was given as black to white, so white at vertex 0 and black at vertex 3 show
    // the swap itself, not just that the two calls agree.
    EXPECT_EQ(VertexColour(gCalls[0].vertices[0]), kWhite);
    EXPECT_EQ(VertexColour(gCalls[0].vertices[3]), kBlack);
}

TEST(GdiGradientTriangle, ShadedOrAveraged) {
    // A right-angled triangle whose long side is x + y = 30: (5, 5) lies inside and (20, 20)
    // outside.
    const POINT corners[3] = {{0, 0}, {30, 0}, {0, 30}};
    const ColourValue colours[3] = {ColourValue{kRed}, ColourValue{kGreen}, ColourValue{kBlue}};
    {
        GdiCanvas canvas(40, 40);
        canvas.context->FillTriangleGradient(corners, colours, 255);
        EXPECT_TRUE(bNear(canvas.Pixel(0, 0), kRed, 12));
        // Two pixels short of the green corner: green is about 255 * 28 / 30 = 238 and red about
        // 17, within the tolerance of 24.
        EXPECT_TRUE(bNear(canvas.Pixel(28, 0), kGreen, 24));
        EXPECT_EQ(canvas.Pixel(20, 20), kWhite);
    }
    // Declared after the block above, so the first canvas is gone before the library is released.
    const WithoutMsimg32 missing;
    GdiCanvas canvas(40, 40);
    canvas.context->FillTriangleGradient(corners, colours, 255);
    // Without GradientFill the triangle gets one flat colour, the mean of its corners: each
    // channel is 255 in one corner of three, and 255 / 3 = 85.
    EXPECT_EQ(canvas.Pixel(5, 5), RGB(85, 85, 85));
    EXPECT_EQ(canvas.Pixel(20, 20), kWhite);
}

TEST(GdiPieSector, FansOfTrianglesUnderThePen) {
    const double pi = std::numbers::pi;
    // Angles are in radians, clockwise from 12 o'clock. The drawn flag tells whether any pixel
    // changes, which is separate from whether GradientFill was called.
    struct Case {
        const char* name;
        int32_t radius;
        double a0, a1;
        size_t triangles;  // in the one GradientFill call, 0: no call
        bool drawn;
    };
    // At radius 20 a quarter turn takes 4 triangles and a full turn 16. A sweep of 9 * pi is held
    // to one turn and gives 16 as well. The sliver's arc is 3 * 0.001 pixels long and leaves no
    // mark. The reversed sweep makes no gradient call but still draws its outline.
    const Case cases[] = {
        {"quarter", 20, 0, pi / 2, 4, true},
        {"full turn", 20, 0, 2 * pi, 16, true},
        {"past a full turn", 20, 0, 9 * pi, 16, true},
        {"a sliver on a small radius", 3, 0, 0.001, 0, false},
        {"reversed", 20, pi / 2, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpyOnGradientFill spy;
        GdiCanvas canvas(50, 50);
        CGradientDesc gradient = Gradient(kRed, kBlue, 0);
        const CDrawPen pen = SolidPen(kBlack);
        const POINT centre{25, 25};
        canvas.context->DrawPieSector(&gradient, &pen, &centre, c.radius, c.a0, c.a1);
        if (c.triangles == 0) {
            EXPECT_TRUE(gCalls.empty());
        } else {
            ASSERT_EQ(gCalls.size(), 1u);
            EXPECT_EQ(gCalls[0].mesh.size(), c.triangles * 3);
            // A fan of n triangles needs one shared point and n + 1 points on the rim: the quarter
            // has 6 vertices and 12 indices, the full turn 18 and 48.
            EXPECT_EQ(gCalls[0].vertices.size(), c.triangles + 2);
            EXPECT_EQ(VertexColour(gCalls[0].vertices[0]), kRed);
        }
        // 2500 is the whole 50 x 50 canvas, so the comparison is true as soon as one pixel is no
        // longer white.
        EXPECT_EQ(canvas.nCount(0, 0, 50, 50, kWhite) != 2500, c.drawn);
    }
    // A full turn is a circle: shaded inside, outlined by the pen; a quarter shades only its
    // own quarter (from 12 o'clock to 3 o'clock).
    GdiCanvas canvas(50, 50);
    CGradientDesc gradient = Gradient(kRed, kBlue, 0);
    const CDrawPen pen = SolidPen(kBlack);
    const POINT centre{25, 25};
    canvas.context->DrawPieSector(&gradient, &pen, &centre, 20, 0, 2 * pi);
    EXPECT_TRUE(bNear(canvas.Pixel(25, 25), kRed, 40));
    // The topmost point of the circle, 25 - 20 = 5; the next check is its leftmost point.
    EXPECT_EQ(canvas.Pixel(25, 5), kBlack);
    EXPECT_EQ(canvas.Pixel(5, 25), kBlack);
    // Ten left and ten down of the centre, about 14 pixels away: inside the radius, in a quarter
    // the smaller sector below does not reach.
    EXPECT_NE(canvas.Pixel(15, 35), kWhite);
    canvas.Fill(kWhite);
    canvas.context->DrawPieSector(&gradient, &pen, &centre, 20, 0, pi / 2);
    // Seven right and seven up of the centre, inside the quarter; the next two points mirror it
    // into the lower left and upper left quarters.
    EXPECT_NE(canvas.Pixel(32, 18), kWhite);
    EXPECT_EQ(canvas.Pixel(18, 32), kWhite);
    EXPECT_EQ(canvas.Pixel(18, 18), kWhite);
    // Reversed: only the outline, nothing inside.
    canvas.Fill(kWhite);
    canvas.context->DrawPieSector(&gradient, &pen, &centre, 20, pi / 2, 0);
    EXPECT_EQ(canvas.nCount(0, 0, 50, 50, kBlue), 0);
    EXPECT_GT(canvas.nCount(0, 0, 50, 50, kBlack), 0);
}

TEST(GdiPieSector, WithoutMsimg32KeepsTheSolidSecondColour) {
    const WithoutMsimg32 missing;
    GdiCanvas canvas(50, 50);
    CGradientDesc gradient = Gradient(kRed, kBlue, 0);
    const POINT centre{25, 25};
    // No pen is passed, so the colours checked below come from the fill alone.
    canvas.context->DrawPieSector(&gradient, nullptr, &centre, 20, 0, std::numbers::pi / 2);
    EXPECT_EQ(canvas.Pixel(32, 18), kBlue);
    EXPECT_EQ(canvas.nCount(0, 0, 50, 50, kRed), 0);
}

// Linear paints from the first stop to the last.
void AddStops(CPathPaint* paint, const std::vector<std::pair<double, COLORREF>>& stops) {
    paint->nKind = CPathPaint::kLinear;
    // Stops are appended in the given order and earlier ones are not removed, so call this once on
    // a fresh paint.
    for (const auto& [offset, colour] : stops) {
        const ColourValue value{colour};
        paint->AddStop(offset, &value, 255);
    }
}

// Divisible by 4, so a stop at 0.25 falls exactly on row 50 and the middle on row 100.
constexpr int kTall = 200;

// Fills the band {10..60} x {0..kTall} with each of the four region fills.
void FillBand(IDrawContext* context, const CPathPaint* paint, const CDrawPen* pen, int which) {
    // Green is not among the colours expected from the two-stop paints, so a fill that used the
    // brush instead of the gradient would fail those tests.
    const CDrawBrush brush = SolidBrush(kGreen);
    const POINT corners[4] = {{10, 0}, {60, 0}, {60, kTall}, {10, kTall}};
    switch (which) {
        case 0:
            // The only one of the four fills that is given the pen; the others ignore that
            // argument.
            context->FillPolygonGradient(&brush, pen, corners, 4, paint);
            break;
        case 1: {
            // Straight Bézier segments from the top edge down the right side.
            const POINT start{10, kTall};
            // Start and end are the same bottom left corner, so the outline goes up the left edge,
            // along the chain, and back along the bottom.
            const POINT end{10, kTall};
            // Seven points are one start plus three for each of two cubic segments, which share
            // (60, 0). The control points lie on the straight edges, so the curves are straight
            // too.
            const POINT chain[7] = {{10, 0},  {30, 0},   {40, 0},    {60, 0},
                                    {60, 60}, {60, 120}, {60, kTall}};
            context->FillBezierArea(&brush, &start, &end, chain, 7, paint);
            break;
        }
        case 2: {
            // Two vertical chains: the band between x = 10 and x = 60.
            const POINT left[4] = {{10, 0}, {10, 60}, {10, 120}, {10, kTall}};
            const POINT right[4] = {{60, 0}, {60, 60}, {60, 120}, {60, kTall}};
            context->FillBetweenBeziers(&brush, left, right, 4, paint);
            break;
        }
        default: {
            // Left, top, width and height: a width of 50 from x = 10 gives the same right edge,
            // 60, as the other shapes.
            const CDblRect box{10, 0, 50, kTall};
            CDrawPath path;
            path.AddRectangle(&box);
            context->DrawPathFilled(paint, &path);
        }
    }
}

TEST(GdiGradientPaints, RegionFillsShowTheGradientFromFirstToLastStop) {
    const char* names[] = {"polygon", "Bezier area", "between Beziers", "path"};
    for (int which = 0; which < 4; ++which) {
        SCOPED_TRACE(names[which]);
        GdiCanvas canvas(80, kTall + 10);
        // The fixed-angle fills run top to bottom; the path follows its paint's end points.
        CPathPaint two;
        AddStops(&two, {{0.0, kBlack}, {1.0, kWhite}});
        // The path gets the band's corners as end points, (10, 0) to (60, 200), while the other
        // fills get a vertical line through the middle of the band.
        two.dX1 = which == 3 ? 10 : 35;
        two.dX2 = which == 3 ? 60 : 35;
        two.dY2 = kTall;
        FillBand(canvas.context, &two, nullptr, which);
        if (which == 3) {
            // Diagonal from the top-left to the bottom-right of the band.
            EXPECT_TRUE(bNear(canvas.Pixel(10, 0), kBlack, 3));
            EXPECT_TRUE(bNear(canvas.Pixel(59, kTall - 1), kWhite, 3));
        } else {
            EXPECT_TRUE(bNear(canvas.Pixel(35, 0), kBlack));
            EXPECT_TRUE(bNear(canvas.Pixel(35, kTall - 1), kWhite));
            // Row 100 of 200 is half-way, about 127.5, so the tolerance covers either rounding.
            EXPECT_TRUE(bNear(canvas.Pixel(35, kTall / 2), kGrey, 3));
            // Three stops: the middle one where its offset says, counted from the first stop.
            canvas.Fill(kWhite);
            CPathPaint three;
            AddStops(&three, {{0.0, kRed}, {0.25, kGreen}, {1.0, kBlue}});
            three.dX1 = three.dX2 = 35;
            three.dY2 = kTall;
            FillBand(canvas.context, &three, nullptr, which);
            EXPECT_TRUE(bNear(canvas.Pixel(35, 0), kRed));
            // Offset 0.25 of 200 rows is row 50. Counted from the last stop, green would be at row
            // 150 instead.
            EXPECT_TRUE(bNear(canvas.Pixel(35, kTall / 4), kGreen, 3));
            EXPECT_TRUE(bNear(canvas.Pixel(35, kTall - 1), kBlue));
        }
        // Nothing outside the shape.
        EXPECT_EQ(canvas.Pixel(5, 50), kWhite);
        // The two sample columns lie 5 pixels either side of the band's edges at 10 and 60.
        EXPECT_EQ(canvas.Pixel(65, 50), kWhite);
    }
}

TEST(GdiGradientPaints, ClipLimitsThePaintAndThePenGoesOver) {
    GdiCanvas canvas(80, kTall + 10);
    CPathPaint paint;
    AddStops(&paint, {{0.0, kBlack}, {1.0, kWhite}});
    // A top of 50 and a height of 100 leave rows 50 to 149; rows 40 and 160 are inside the band
    // but outside the clip.
    const CIntRect clip{0, 50, 80, 100};
    canvas.context->ClipToRect(&clip, 3);
    FillBand(canvas.context, &paint, nullptr, 0);
    EXPECT_EQ(canvas.Pixel(35, 40), kWhite);
    EXPECT_EQ(canvas.Pixel(35, 160), kWhite);
    // The spread covers the clipped part of the shape: black at its top, near white below.
    EXPECT_TRUE(bNear(canvas.Pixel(35, 50), kBlack));
    // The last row of the clip. Spread over the whole band, the ramp would be about 63 at row 50
    // and 190 here, so these two checks tell the cases apart.
    EXPECT_TRUE(bNear(canvas.Pixel(35, 149), kWhite, 3));

    GdiCanvas outlined(80, kTall + 10);
    CPathPaint red;
    // Both stops are red, so the inside has one exact colour and the pen's blue stands out against
    // it.
    AddStops(&red, {{0.0, kRed}, {1.0, kRed}});
    const CDrawPen pen = SolidPen(kBlue);
    FillBand(outlined.context, &red, &pen, 0);
    // The left edge and then the top edge of the band, where the pen covers the paint; the last
    // point is well inside.
    EXPECT_EQ(outlined.Pixel(10, 100), kBlue);
    EXPECT_EQ(outlined.Pixel(35, 0), kBlue);
    EXPECT_EQ(outlined.Pixel(35, 100), kRed);
}

TEST(GdiGradientPaints, WithoutMsimg32TheFillsAreSolid) {
    const WithoutMsimg32 missing;
    const char* names[] = {"polygon", "Bezier area", "between Beziers", "path"};
    for (int which = 0; which < 4; ++which) {
        SCOPED_TRACE(names[which]);
        GdiCanvas canvas(80, kTall + 10);
        CPathPaint paint;
        AddStops(&paint, {{0.0, kRed}, {1.0, kBlue}});
        paint.dX1 = 10;
        paint.dX2 = 60;
        paint.dY2 = kTall;
        FillBand(canvas.context, &paint, nullptr, which);
        // The path takes the first stop; the others the gradient's first colour, the last stop.
        const COLORREF expected = which == 3 ? kRed : kBlue;
        // One sample near the top and one near the bottom with the same exact colour: a ramp could
        // not match both.
        EXPECT_EQ(canvas.Pixel(35, 5), expected);
        EXPECT_EQ(canvas.Pixel(35, kTall - 5), expected);
    }
}

}  // namespace
