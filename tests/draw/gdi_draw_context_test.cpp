// The GDI drawing context on offscreen bitmaps: shapes and their corners, paths, clipping in
// every mode, saved states and selections, transforms and single pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "draw/gdi/surface_dc.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/draw_path.h"
#include "draw/model/matrix.h"
#include "draw/model/path_list.h"
#include "draw/model/path_paint.h"
#include "gdi_canvas.h"
#include "platform/win32/user_colours.h"

namespace {

using namespace qx_test;

// Side of the square canvases; bSamePixels and FillAll rely on it, so canvases handed to them must
// have this size.
constexpr int kSize = 40;

// Reports the first difference with its position and stops there, because one shifted shape would
// otherwise produce hundreds of failures.
bool bSamePixels(const GdiCanvas& a, const GdiCanvas& b) {
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (a.Pixel(x, y) != b.Pixel(x, y)) {
                ADD_FAILURE() << "first difference at (" << x << ", " << y << ")";
                return false;
            }
        }
    }
    return true;
}

// Draws with the context on one canvas and with plain GDI on another (the reference selects
// a black 1-pixel pen and a red brush), and compares every pixel.
void ExpectLikeGdi(
    const std::function<void(IDrawContext*, const CDrawPen*, const CDrawBrush*)>& draw,
    const std::function<void(HDC)>& reference, DWORD layout = 0) {
    GdiCanvas ours(kSize, kSize);
    GdiCanvas theirs(kSize, kSize);
    // Both device contexts get the same layout, so a mirrored case compares mirrored with
    // mirrored.
    SetLayout(ours.hDc(), layout);
    SetLayout(theirs.hDc(), layout);
    const CDrawPen pen = SolidPen(kBlack);
    const CDrawBrush brush = SolidBrush(kRed);
    draw(ours.context, &pen, &brush);
    HPEN gdiPen = CreatePen(PS_SOLID, 1, kBlack);
    HBRUSH gdiBrush = CreateSolidBrush(kRed);
    HGDIOBJ oldPen = SelectObject(theirs.hDc(), gdiPen);
    HGDIOBJ oldBrush = SelectObject(theirs.hDc(), gdiBrush);
    reference(theirs.hDc());
    // The old objects go back in first: GDI does not delete a pen or brush that is still selected
    // into a device context.
    SelectObject(theirs.hDc(), oldPen);
    SelectObject(theirs.hDc(), oldBrush);
    DeleteObject(gdiPen);
    DeleteObject(gdiBrush);
    SetLayout(ours.hDc(), 0);
    SetLayout(theirs.hDc(), 0);
    EXPECT_TRUE(bSamePixels(ours, theirs));
}

TEST(GdiDrawContextShapes, RectangleCornersWithAndWithoutPen) {
    // The far corner is 10 + 5 = 15. GDI's Rectangle leaves out its right and bottom edge, so 16
    // has to be passed for the outline to reach column and row 15. Without a pen the fill ends at
    // 14, which gives the 25 pixels counted below.
    const CIntRect rect{10, 10, 5, 5};
    // With a pen the outline covers the right and bottom edge.
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* pen,
                      const CDrawBrush* brush) { c->DrawRectFilled(brush, pen, &rect); },
                  [](HDC dc) { Rectangle(dc, 10, 10, 16, 16); });
    // A mirrored device context moves the extra column to the left.
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* pen,
                      const CDrawBrush* brush) { c->DrawRectFilled(brush, pen, &rect); },
                  [](HDC dc) { Rectangle(dc, 9, 10, 16, 16); }, LAYOUT_RTL);

    GdiCanvas canvas(kSize, kSize);
    const CDrawBrush brush = SolidBrush(kRed);
    canvas.context->DrawRectFilled(&brush, nullptr, &rect);
    EXPECT_EQ(canvas.nCount(0, 0, kSize, kSize, kRed), 25);
    EXPECT_EQ(canvas.Pixel(10, 10), kRed);
    EXPECT_EQ(canvas.Pixel(14, 14), kRed);
    EXPECT_EQ(canvas.Pixel(15, 15), kWhite);

    canvas.Fill(kWhite);
    const CDrawPen pen = SolidPen(kBlack);
    canvas.context->DrawRectOutline(&pen, &rect);
    // The outline alone reaches the same far corner as the filled shape with a pen.
    EXPECT_EQ(canvas.Pixel(15, 15), kBlack);
    EXPECT_EQ(canvas.Pixel(12, 12), kWhite);  // no interior
}

TEST(GdiDrawContextShapes, ShapesDrawAsTheirGdiCalls) {
    // The far corner of this box is passed on as x + width and y + height, 25 and 20, without the
    // extra pixel that rectangles with a pen get.
    const CIntRect box{5, 6, 20, 14};
    const POINT start{30, 6};
    const POINT end{5, 30};
    const POINT triangle[] = {{5, 5}, {30, 8}, {12, 33}};
    const POINT chain[] = {{2, 2}, {10, 30}, {20, -5}, {35, 20}};
    // The far corner is summed first and truncated afterwards: 4.9 + 20.6 = 25.5 gives 25, while
    // truncating the parts first would give 24.
    const CDblRect ellipse{4.9, 6.7, 20.6, 14.2};

    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush* b) { c->DrawRoundRectFilled(b, p, &box, 6); },
                  [](HDC dc) { RoundRect(dc, 5, 6, 25, 20, 6, 6); });
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush* b) { c->DrawPolygonFilled(b, p, triangle, 3); },
                  [&](HDC dc) { Polygon(dc, triangle, 3); });
    // Doubles are truncated toward zero.
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush* b) { c->DrawEllipseFilled(b, p, &ellipse); },
                  [](HDC dc) { Ellipse(dc, 4, 6, 25, 20); });
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush*) { c->DrawArcOutline(p, &box, &start, &end); },
                  [&](HDC dc) { Arc(dc, 5, 6, 25, 20, 30, 6, 5, 30); });
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush* b) { c->DrawPieFilled(b, p, &box, &start, &end); },
                  [&](HDC dc) { Pie(dc, 5, 6, 25, 20, 30, 6, 5, 30); });
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush* b) { c->DrawChordFilled(b, p, &box, &start, &end); },
                  [&](HDC dc) { Chord(dc, 5, 6, 25, 20, 30, 6, 5, 30); });
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush*) { c->DrawPolylineOutline(p, triangle, 3); },
                  [&](HDC dc) { Polyline(dc, triangle, 3); });
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush*) { c->DrawBezierChain(p, chain, 4); },
                  [&](HDC dc) { PolyBezier(dc, chain, 4); });
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush*) { c->DrawLineSegment(p, &triangle[0], &triangle[1]); },
                  [&](HDC dc) {
                      MoveToEx(dc, 5, 5, nullptr);
                      LineTo(dc, 30, 8);
                  });
}

// Language functions take any 32-bit value: far corners are summed in 64 bits and clamped to
// the 32-bit range, as GDI clamps, and the visible part draws as GDI draws it.
TEST(GdiDrawContextShapes, CoordinatesAtTheEndsOfThe32BitRangeAreClamped) {
    constexpr int32_t kMin = INT32_MIN;
    constexpr int32_t kMax = INT32_MAX;
    // 10 + INT32_MAX does not fit in 32 bits; the corner is held at INT32_MAX instead of wrapping
    // to a negative value, which would turn the shape towards the left.
    const CIntRect farRight{10, 10, kMax, kMax};
    const CIntRect whole{kMin, kMin, kMax, kMax};  // right and bottom -1
    // The right edge is already the largest value, so the extra pixel for the pen is lost in the
    // clamp, while the bottom still becomes 5 + 10 + 1 = 16. In a mirrored device context the left
    // edge moves to INT32_MAX - 1 instead.
    const CIntRect lastColumn{kMax, 5, 0, 10};
    const POINT start{kMin, 20};
    const POINT end{kMax, kMin};
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush* b) { c->DrawRectFilled(b, p, &farRight); },
                  [](HDC dc) { Rectangle(dc, 10, 10, kMax, kMax); });
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush* b) { c->DrawRectFilled(b, p, &lastColumn); },
                  [](HDC dc) { Rectangle(dc, kMax, 5, kMax, 16); });
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush* b) { c->DrawRectFilled(b, p, &lastColumn); },
                  [](HDC dc) { Rectangle(dc, kMax - 1, 5, kMax, 16); }, LAYOUT_RTL);
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush*) { c->DrawArcOutline(p, &whole, &start, &end); },
                  [&](HDC dc) { Arc(dc, kMin, kMin, -1, -1, kMin, 20, kMax, kMin); });
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush* b) { c->DrawPieFilled(b, p, &farRight, &start, &end); },
                  [&](HDC dc) { Pie(dc, 10, 10, kMax, kMax, kMin, 20, kMax, kMin); });
    ExpectLikeGdi([&](IDrawContext* c, const CDrawPen* p,
                      const CDrawBrush* b) { c->DrawRoundRectFilled(b, p, &farRight, 6); },
                  [](HDC dc) { RoundRect(dc, 10, 10, kMax, kMax, 6, 6); });

    GdiCanvas canvas(kSize, kSize);
    const CDrawPen pen = SolidPen(kBlack);
    const CDrawBrush brush = SolidBrush(kRed);
    // The right and bottom outline lie far outside the canvas, so the last visible pixel shows the
    // brush and just the left and top edges show the pen.
    canvas.context->DrawRectFilled(&brush, &pen, &farRight);
    EXPECT_EQ(canvas.Pixel(10, 10), kBlack);
    EXPECT_EQ(canvas.Pixel(kSize - 1, kSize - 1), kRed);
    EXPECT_EQ(canvas.Pixel(9, 9), kWhite);
}

TEST(GdiDrawContextShapes, OutlinesLeaveTheInteriorAlone) {
    GdiCanvas canvas(kSize, kSize);
    const CIntRect box{5, 5, 30, 30};
    // Seen from the centre (20, 20), the start point lies to the right and the end point straight
    // above. GDI runs counter-clockwise by default, so the pie is the upper right quarter, which
    // holds the probe (25, 15).
    const POINT start{35, 20};
    const POINT end{20, 5};
    const CDrawPen pen = SolidPen(kBlack);
    canvas.context->DrawPieOutline(&pen, &box, &start, &end);
    EXPECT_EQ(canvas.Pixel(25, 15), kWhite);  // inside the pie
    EXPECT_GT(canvas.nCount(0, 0, kSize, kSize, kBlack), 20);
    const CDrawBrush brush = SolidBrush(kRed);
    canvas.context->DrawPieFilled(&brush, &pen, &box, &start, &end);
    // The filled pie colours the same probe, which shows that the white found before really was
    // the interior.
    EXPECT_EQ(canvas.Pixel(25, 15), kRed);

    canvas.Fill(kWhite);
    // The next three outlines are drawn over each other without wiping the canvas. The probes lie
    // well inside the shapes and away from the lines drawn earlier, so a white pixel still means
    // that nothing was filled.
    const CDblRect ellipse{5, 5, 30, 30};
    canvas.context->DrawEllipseOutline(&pen, &ellipse);
    EXPECT_EQ(canvas.Pixel(20, 20), kWhite);
    const POINT triangle[] = {{5, 5}, {35, 5}, {20, 35}};
    canvas.context->DrawPolygonOutline(&pen, triangle, 3);
    EXPECT_EQ(canvas.Pixel(20, 15), kWhite);
    canvas.context->DrawRoundRectOutline(&pen, &box, 8);
    EXPECT_EQ(canvas.Pixel(20, 20), kWhite);
}

// One bad argument per call: a count of zero or below, a null pointer, a Bezier chain of the wrong
// length, a missing pen. The single count at the end covers them together, since the canvas must
// still be wholly white.
TEST(GdiDrawContextShapes, BadArgumentsDrawNothing) {
    GdiCanvas canvas(kSize, kSize);
    const CDrawPen pen = SolidPen(kBlack);
    const CDrawBrush brush = SolidBrush(kRed);
    const POINT points[] = {{1, 1}, {30, 30}, {1, 30}};
    canvas.context->DrawPolygonFilled(&brush, &pen, points, 0);
    canvas.context->DrawPolygonFilled(&brush, &pen, nullptr, 3);
    canvas.context->DrawPolylineOutline(&pen, points, -1);
    canvas.context->DrawBezierChain(&pen, points, 3);  // not 1 + 3n
    canvas.context->DrawRectFilled(&brush, &pen, nullptr);
    canvas.context->DrawLineSegment(&pen, nullptr, &points[1]);
    canvas.context->DrawLineSegment(nullptr, &points[0], &points[1]);  // no pen, no line
    EXPECT_EQ(canvas.nCount(0, 0, kSize, kSize, kWhite), kSize * kSize);
}

// ---- Paths

TEST(GdiDrawContextPaths, SegmentsWithinTwoPixelsJoin) {
    const CDrawPen pen = SolidPen(kBlack);
    GdiCanvas joined(kSize, kSize);
    CDrawPath near;
    // The second line starts 1.5 units after the first one ends, so the path goes on from (10, 5)
    // and the gap is drawn too. GDI leaves out the last point of a line, hence 20 pixels from 0 to
    // 19.
    near.AddLine(0, 5, 10, 5);
    near.AddLine(11.5, 5, 20, 5);  // a gap of one pixel
    joined.context->DrawPathOutline(&pen, &near);
    EXPECT_EQ(joined.nCount(0, 5, 20, 1, kBlack), 20);

    GdiCanvas apart(kSize, kSize);
    CDrawPath far;
    far.AddLine(0, 5, 10, 5);
    far.AddLine(14, 5, 20, 5);  // a gap of four: a new figure
    apart.context->DrawPathOutline(&pen, &far);
    // Columns 10 to 13 stay white. Column 9 is the last pixel of the first line, as its end point
    // is not drawn, and 14 is the first pixel of the new figure.
    EXPECT_EQ(apart.nCount(10, 5, 4, 1, kBlack), 0);
    EXPECT_EQ(apart.Pixel(9, 5), kBlack);
    EXPECT_EQ(apart.Pixel(14, 5), kBlack);
}

TEST(GdiDrawContextPaths, AFigureNeverStartsFromTheLastDrawingPosition) {
    GdiCanvas canvas(kSize, kSize);
    const CDrawPen pen = SolidPen(kBlack);
    const POINT from{30, 35};
    const POINT to{35, 35};
    // A path that went on from this position would draw a line from (35, 35) up to (1, 1), across
    // rows 2 to 34. The first count covers just those rows and leaves out row 35, where this line
    // itself lies.
    canvas.context->DrawLineSegment(&pen, &from, &to);  // leaves the position at (35, 35)
    CDrawPath path;
    path.AddLine(1, 1, 10, 1);
    canvas.context->DrawPathOutline(&pen, &path);
    EXPECT_EQ(canvas.nCount(0, 2, kSize, 33, kBlack), 0);
    EXPECT_EQ(canvas.nCount(1, 1, 9, 1, kBlack), 9);
}

TEST(GdiDrawContextPaths, ArcsBeziersAndPolylinesReplay) {
    GdiCanvas canvas(kSize, kSize);
    const CDrawPen pen = SolidPen(kBlack);
    CDrawPath path;
    // The box is centred on (20, 20) and the angles are degrees from the right-hand side. The
    // probe areas are quadrants around that centre, so a wrong direction or start angle puts
    // pixels into an area expected to be empty.
    path.AddArc(5, 5, 30, 30, 0, 90);  // lower right quarter, clockwise on screen
    canvas.context->DrawPathOutline(&pen, &path);
    EXPECT_GT(canvas.nCount(20, 20, 20, 20, kBlack), 10);
    EXPECT_EQ(canvas.nCount(0, 0, 20, 20, kBlack), 0);

    canvas.Fill(kWhite);
    CDrawPath counter;
    counter.AddArc(5, 5, 30, 30, 0, -90);  // upper right quarter
    canvas.context->DrawPathOutline(&pen, &counter);
    EXPECT_GT(canvas.nCount(20, 0, 20, 20, kBlack), 10);
    // Starts at row 21, because the arc begins on the centre line and may touch row 20.
    EXPECT_EQ(canvas.nCount(0, 21, kSize, 19, kBlack), 0);

    canvas.Fill(kWhite);
    // Row 2 and column 20 count 18 pixels each: the corner (20, 2) belongs to the second stretch.
    // The curve starts where the polyline ends, and its own count begins at column 21 to keep the
    // two apart.
    const CDblPoint zigzag[] = {{2, 2}, {20, 2}, {20, 20}};
    CDrawPath poly;
    poly.AddPolyline(zigzag, 3);
    poly.AddBezier(20, 20, 25, 25, 30, 25, 35, 20);
    canvas.context->DrawPathOutline(&pen, &poly);
    EXPECT_EQ(canvas.nCount(2, 2, 18, 1, kBlack), 18);
    EXPECT_EQ(canvas.nCount(20, 2, 1, 18, kBlack), 18);
    EXPECT_GT(canvas.nCount(21, 20, 15, 6, kBlack), 8);
}

// The same shift by (10, 10) moves a filled path but not an outlined one. Each half counts once at
// the expected place and once over the whole canvas, so pixels drawn in a second place would be
// noticed.
TEST(GdiDrawContextPaths, FillsTakeTheTransformOutlinesDoNot) {
    GdiCanvas canvas(kSize, kSize);
    CMatrix shift;
    shift.SetTranslation(10, 10);
    canvas.context->ConcatTransform(&shift);
    const CDblRect square{2, 2, 5, 5};
    CDrawPath path;
    path.AddRectangle(&square);
    const ColourValue red{kRed};
    const CPathPaint paint(&red, 255);
    canvas.context->DrawPathFilled(&paint, &path);
    EXPECT_EQ(canvas.nCount(12, 12, 5, 5, kRed), 25);
    EXPECT_EQ(canvas.nCount(0, 0, kSize, kSize, kRed), 25);
    canvas.Fill(kWhite);
    const CDrawPen pen = SolidPen(kBlack);
    CDrawPath line;
    line.AddLine(2, 2, 8, 2);
    canvas.context->DrawPathOutline(&pen, &line);
    EXPECT_EQ(canvas.nCount(2, 2, 6, 1, kBlack), 6);
    EXPECT_EQ(canvas.nCount(0, 0, kSize, kSize, kBlack), 6);
    // The transform is back afterwards.
    CMatrix after;
    ASSERT_TRUE(canvas.context->bGetTransform(&after));
    // The third column of the matrix holds the translation. Drawing the outline without the
    // transform must not leave it switched off for the caller.
    EXPECT_EQ(after.At(0, 2), 10.0);
    EXPECT_EQ(after.At(1, 2), 10.0);
}

// A path filled again is not rasterized again only while the device context would give the
// same pixels: a new fill mode or origin, or other numbers, make it anew.
TEST(GdiDrawContextPaths, AFilledPathAgainFollowsTheDeviceContextAndItsNumbers) {
    GdiCanvas canvas(40, 40);
    // Two 6 x 6 squares that share 4 x 4 pixels. Alternate filling leaves the shared part out: 36
    // + 36 - 2 * 16 = 40. Winding filling includes it once: 72 - 16 = 56.
    const CDblRect first{2, 2, 6, 6};
    const CDblRect second{4, 4, 6, 6};
    CDrawPath path;
    path.AddRectangle(&first);
    path.AddRectangle(&second);
    const ColourValue red{kRed}, blue{kBlue}, green{RGB(0, 160, 0)};
    const CPathPaint redPaint(&red, 255), bluePaint(&blue, 255), greenPaint(&green, 255);
    canvas.context->DrawPathFilled(&redPaint, &path);
    EXPECT_EQ(canvas.nCount(0, 0, 40, 40, kRed), 40);  // alternate: the overlap stays out
    // Set on the device context behind the context's back, so the fill mode has to be looked up at
    // the time of drawing, not remembered from the last fill.
    SetPolyFillMode(canvas.hDc(), WINDING);
    canvas.context->DrawPathFilled(&bluePaint, &path);
    EXPECT_EQ(canvas.nCount(0, 0, 40, 40, kBlue), 56);
    // An origin of -5 moves the drawing by +5 in both directions, so the path's first square now
    // starts at (7, 7) and the blue pixel at (3, 3) survives.
    const POINT origin{-5, -5};
    canvas.context->SetViewOrigin(&origin);
    canvas.context->DrawPathFilled(&greenPaint, &path);
    EXPECT_EQ(canvas.nCount(0, 0, 40, 40, RGB(0, 160, 0)), 56);
    EXPECT_EQ(canvas.Pixel(3, 3), kBlue);  // drawn elsewhere, not where the last one was
    const POINT back{0, 0};
    canvas.context->SetViewOrigin(&back);
    const CDblRect moved{30, 2, 4, 4};
    // Adding to the path changes its numbers. The green fill must cover the old 56 blue pixels
    // completely and also show the new 4 x 4 square.
    path.AddRectangle(&moved);
    canvas.context->DrawPathFilled(&greenPaint, &path);
    EXPECT_EQ(canvas.nCount(0, 0, 40, 40, kBlue), 0);
    EXPECT_EQ(canvas.nCount(30, 2, 4, 4, RGB(0, 160, 0)), 16);
}

TEST(GdiDrawContextPaths, GradientPaintsFillWithTheirFirstStop) {
    GdiCanvas canvas(kSize, kSize);
    const CDblRect square{2, 2, 5, 5};
    CDrawPath path;
    path.AddRectangle(&square);
    CPathPaint paint;
    // A linear gradient from blue to red. GDI paints it flat in the colour of the first stop, so
    // the 25 pixels are blue and none is mixed.
    paint.nKind = CPathPaint::kLinear;
    const ColourValue blue{kBlue};
    const ColourValue red{kRed};
    ASSERT_TRUE(paint.AddStop(0.0, &blue, 255));
    ASSERT_TRUE(paint.AddStop(1.0, &red, 255));
    canvas.context->DrawPathFilled(&paint, &path);
    EXPECT_EQ(canvas.nCount(0, 0, kSize, kSize, kBlue), 25);
}

TEST(GdiDrawContextPaths, BrokenPathsStopWithoutReadingPastTheirNumbers) {
    GdiCanvas canvas(kSize, kSize);
    const CDrawPen pen = SolidPen(kBlack);
    // The first line is complete and must be drawn; the second command has no coordinates left to
    // read, so the replay ends there and keeps what was drawn before.
    CDrawPath truncated;
    truncated.AddLine(1, 1, 20, 1);
    const int32_t line = kPathLine;
    truncated.commands.Append(&line);  // a line without its numbers
    canvas.context->DrawPathOutline(&pen, &truncated);
    EXPECT_EQ(canvas.nCount(1, 1, 19, 1, kBlack), 19);

    // The unknown command comes first. How many numbers belong to it cannot be told, so the line
    // after it is not drawn either.
    CDrawPath unknown;
    const int32_t bad = 42;
    unknown.commands.Append(&bad);
    unknown.AddLine(1, 5, 20, 5);
    canvas.context->DrawPathOutline(&pen, &unknown);
    EXPECT_EQ(canvas.nCount(0, 5, kSize, 1, kBlack), 0);

    // The point count of a polyline is stored among the coordinates as a double. This one promises
    // far more points than the path holds and does not fit in 32 bits; the call has to return
    // without trying to read them.
    CDrawPath hugePolyline;
    const int32_t polyline = kPathPolyline;
    const double count = 1e12;
    hugePolyline.commands.Append(&polyline);
    hugePolyline.coordinates.Append(&count);
    canvas.context->DrawPathOutline(&pen, &hugePolyline);
}

TEST(GdiDrawContextPaths, GdiComputesNoPathBounds) {
    GdiCanvas canvas(kSize, kSize);
    CDrawPath path;
    path.AddLine(1, 2, 30, 40);
    // Filled with nines so that the zeros expected below must have been written. The function
    // returns the pointer it was given.
    CIntRect bounds{9, 9, 9, 9};
    EXPECT_EQ(canvas.context->GetPathBounds(&bounds, &path, CMatrix::pIdentity()), &bounds);
    EXPECT_TRUE(bounds.bEquals(CIntRect(0, 0, 0, 0)));
}

// ---- Clipping

void FillAll(IDrawContext* context) {
    const CDrawBrush brush = SolidBrush(kRed);
    const CIntRect all{0, 0, kSize, kSize};
    context->DrawRectFilled(&brush, nullptr, &all);
}

TEST(GdiDrawContextClip, RectangleModes) {
    // The squares cover 0 to 19 and 10 to 29 and share 10 x 10 pixels. Intersecting leaves 100,
    // excluding the second from the first 400 - 100 = 300, and replacing the 400 of the second.
    // The rows with 3 and -7 show that values other than 0, 1 and 2 replace.
    const CIntRect first{0, 0, 20, 20};
    const CIntRect second{10, 10, 20, 20};
    const struct {
        int32_t mode;
        int32_t red;    // pixels filled
        POINT inside;   // one that is red
        POINT outside;  // one that is not
    } cases[] = {
        {0, 100, {15, 15}, {5, 5}},   // intersect
        {2, 100, {15, 15}, {5, 5}},   // intersect
        {1, 300, {5, 5}, {15, 15}},   // exclude
        {3, 400, {25, 25}, {5, 5}},   // replace
        {-7, 400, {25, 25}, {5, 5}},  // replace
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        GdiCanvas canvas(kSize, kSize);
        // On a fresh canvas there is no clip yet, so intersecting simply sets the first square.
        canvas.context->ClipToRect(&first, 2);
        canvas.context->ClipToRect(&second, c.mode);
        FillAll(canvas.context);
        EXPECT_EQ(canvas.nCount(0, 0, kSize, kSize, kRed), c.red);
        EXPECT_EQ(canvas.Pixel(c.inside.x, c.inside.y), kRed);
        EXPECT_NE(canvas.Pixel(c.outside.x, c.outside.y), kRed);
    }
}

TEST(GdiDrawContextClip, ModesZeroAndTwoAgreeForEveryShape) {
    const CIntRect box{5, 7, 22, 17};
    const POINT polygon[] = {{3, 3}, {35, 10}, {10, 36}};
    CDrawPath path;
    // A full turn, so the path encloses an area and can serve as a clip.
    path.AddArc(4, 4, 30, 26, 0, 360);
    using Clip = std::function<void(IDrawContext*, int32_t)>;
    const Clip clips[] = {
        [&](IDrawContext* c, int32_t mode) { c->ClipToRect(&box, mode); },
        [&](IDrawContext* c, int32_t mode) { c->ClipToEllipse(&box, mode); },
        [&](IDrawContext* c, int32_t mode) { c->ClipToPolygon(polygon, 3, mode); },
        [&](IDrawContext* c, int32_t mode) { c->ClipToRoundRect(&box, 8, mode); },
        [&](IDrawContext* c, int32_t mode) { c->ClipToPath(&path, mode); },
    };
    for (size_t i = 0; i < std::size(clips); ++i) {
        SCOPED_TRACE(testing::Message() << "clip " << i);
        // Three fresh canvases per shape, because clips add up on a context and a second mode
        // would otherwise start from the first one's result.
        GdiCanvas zero(kSize, kSize);
        GdiCanvas two(kSize, kSize);
        GdiCanvas exclude(kSize, kSize);
        clips[i](zero.context, 0);
        clips[i](two.context, 2);
        clips[i](exclude.context, 1);
        FillAll(zero.context);
        FillAll(two.context);
        FillAll(exclude.context);
        EXPECT_TRUE(bSamePixels(zero, two));
        const int32_t inside = zero.nCount(0, 0, kSize, kSize, kRed);
        // The bounds keep the comparison meaningful: a clip that hid everything or nothing would
        // also make modes 0 and 2 agree.
        EXPECT_GT(inside, 100);
        EXPECT_LT(inside, kSize * kSize);
        // Excluding paints exactly the rest.
        EXPECT_EQ(exclude.nCount(0, 0, kSize, kSize, kRed), kSize * kSize - inside);
    }
}

TEST(GdiDrawContextClip, EllipseAndPolygonHonourTheViewOrigin) {
    GdiCanvas moved(kSize, kSize);
    // The clip region works in device units while the corners are logical, so the clip has to
    // subtract the origin itself: (10, 10) - (5, 3) = (5, 7). The polygon keeps its 20 x 20 = 400
    // pixels and ends at (24, 26).
    const POINT origin{5, 3};
    moved.context->SetViewOrigin(&origin);
    const POINT polygon[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    moved.context->ClipToPolygon(polygon, 4, 0);
    // Large enough to cover the canvas even after the shift by the origin, so that the clip alone
    // decides what turns red.
    const CIntRect all{-20, -20, 80, 80};
    const CDrawBrush brush = SolidBrush(kRed);
    moved.context->DrawRectFilled(&brush, nullptr, &all);
    // Logical (10, 10) shows at (5, 7).
    EXPECT_EQ(moved.nCount(0, 0, kSize, kSize, kRed), 400);
    EXPECT_EQ(moved.Pixel(5, 7), kRed);
    EXPECT_EQ(moved.Pixel(4, 7), kWhite);
    EXPECT_EQ(moved.Pixel(24, 26), kRed);

    GdiCanvas ellipse(kSize, kSize);
    ellipse.context->SetViewOrigin(&origin);
    // The centre (20, 20) shows at (15, 17). The corner of the box lies outside the ellipse and
    // stays white, which a clip to the plain rectangle would not give.
    const CIntRect box{10, 10, 20, 20};
    ellipse.context->ClipToEllipse(&box, 0);
    ellipse.context->DrawRectFilled(&brush, nullptr, &all);
    EXPECT_EQ(ellipse.Pixel(15, 17), kRed);  // the centre, moved
    EXPECT_EQ(ellipse.Pixel(5, 7), kWhite);  // a corner of the box
}

TEST(GdiDrawContextClip, PathListIsTheUnionEachUnderItsMatrix) {
    GdiCanvas canvas(kSize, kSize);
    const CIntRect square{0, 0, 5, 5};
    CDrawPath path;
    path.AddRectangleInt(&square);
    // The one 5 x 5 square appears at the origin and again at (20, 20), so the union holds 2 * 25
    // = 50 pixels. The matrices of the items are applied just for building the clip, and the
    // context's own transform is still the identity afterwards.
    CMatrix shift;
    shift.SetTranslation(20, 20);
    CPathList list;
    ASSERT_NE(list.AddItem(&path, nullptr), nullptr);  // a matrix never set: identity
    ASSERT_NE(list.AddItem(&path, &shift), nullptr);
    canvas.context->ClipToPathList(&list);
    FillAll(canvas.context);
    EXPECT_EQ(canvas.nCount(0, 0, kSize, kSize, kRed), 50);
    EXPECT_EQ(canvas.Pixel(0, 0), kRed);
    EXPECT_EQ(canvas.Pixel(24, 24), kRed);
    EXPECT_EQ(canvas.Pixel(10, 10), kWhite);
    CMatrix after;
    ASSERT_TRUE(canvas.context->bGetTransform(&after));
    EXPECT_TRUE(after.bIsIdentity());
}

// ---- Saved states and selections

TEST(GdiDrawContextState, RestoreWithAnEmptyStackChangesNothing) {
    GdiCanvas canvas(kSize, kSize);
    // Clip and pen are both set outside any saved level. A restore without a matching save must
    // leave both: the pen handle stays the same and the fill still covers 10 x 10 = 100 pixels.
    const CIntRect clip{0, 0, 10, 10};
    canvas.context->ClipToRect(&clip, 2);
    const CDrawPen pen = SolidPen(kBlue);
    canvas.context->SelectPen(&pen);
    HGDIOBJ selected = GetCurrentObject(canvas.hDc(), OBJ_PEN);
    canvas.context->RestoreState();
    EXPECT_EQ(GetCurrentObject(canvas.hDc(), OBJ_PEN), selected);
    FillAll(canvas.context);
    EXPECT_EQ(canvas.nCount(0, 0, kSize, kSize, kRed), 100);
}

// Follows the life of the GDI objects the context creates for its pens and brushes. GetObjectType
// answers 0 for a handle that has been deleted, so it shows when the context lets go of an object.
// The rule is that an object lives as long as the level it was selected in, and replacing it
// within that level deletes it at once.
TEST(GdiDrawContextState, SelectionsInsideALevelGoWithIt) {
    GdiCanvas canvas(kSize, kSize);
    HGDIOBJ stockPen = GetCurrentObject(canvas.hDc(), OBJ_PEN);
    const CDrawPen outer = SolidPen(kBlue);
    canvas.context->SelectPen(&outer);
    HGDIOBJ outerPen = GetCurrentObject(canvas.hDc(), OBJ_PEN);
    EXPECT_NE(outerPen, stockPen);

    // From here on the saved state of the device context refers to the outer pen. Deleting that
    // pen now would leave the restore with a dead handle to select again.
    canvas.context->SaveState();
    const CDrawBrush brush = SolidBrush(kRed);
    canvas.context->SelectBrush(&brush);
    HGDIOBJ innerBrush = GetCurrentObject(canvas.hDc(), OBJ_BRUSH);
    const CDrawPen inner = SolidPen(kRed, 2);
    canvas.context->SelectPen(&inner);
    HGDIOBJ innerPen = GetCurrentObject(canvas.hDc(), OBJ_PEN);
    EXPECT_NE(innerPen, outerPen);
    // The outer pen is still the saved level's: it stays alive underneath.
    EXPECT_NE(GetObjectType(outerPen), 0u);
    const CDrawPen again = SolidPen(kRed, 3);
    canvas.context->SelectPen(&again);  // replaces the inner one at the same level
    EXPECT_EQ(GetObjectType(innerPen), 0u);
    innerPen = GetCurrentObject(canvas.hDc(), OBJ_PEN);

    // Closes the level: its pen and brush are deleted, and the device context goes back to the
    // objects that were current at the save.
    canvas.context->RestoreState();
    EXPECT_EQ(GetObjectType(innerPen), 0u);
    EXPECT_EQ(GetObjectType(innerBrush), 0u);
    EXPECT_NE(GetCurrentObject(canvas.hDc(), OBJ_BRUSH), innerBrush);
    // The outer pen is current again, alive.
    EXPECT_EQ(GetCurrentObject(canvas.hDc(), OBJ_PEN), outerPen);
    EXPECT_EQ(GetObjectType(outerPen), static_cast<DWORD>(OBJ_PEN));

    // A pen of style none inside a level covers the outer pen until the level is restored.
    CDrawPen none = SolidPen(kBlue);
    none.nStyle = CDrawPen::kNone;
    canvas.context->SaveState();
    canvas.context->SelectPen(&none);
    // Style none shows up as the stock pen the device context started with, while the outer pen
    // stays alive for the restore below.
    EXPECT_EQ(GetCurrentObject(canvas.hDc(), OBJ_PEN), stockPen);
    canvas.context->RestoreState();
    EXPECT_EQ(GetCurrentObject(canvas.hDc(), OBJ_PEN), outerPen);
    // Outside any level it clears the selection.
    canvas.context->SelectPen(&none);
    EXPECT_EQ(GetCurrentObject(canvas.hDc(), OBJ_PEN), stockPen);
    EXPECT_EQ(GetObjectType(outerPen), 0u);
}

TEST(GdiDrawContextState, RestoreBringsBackTheClip) {
    GdiCanvas canvas(kSize, kSize);
    canvas.context->SaveState();
    // The clip is set inside the level, so after the restore the fill must reach the full 1600
    // pixels again.
    const CIntRect clip{0, 0, 10, 10};
    canvas.context->ClipToRect(&clip, 2);
    canvas.context->RestoreState();
    FillAll(canvas.context);
    EXPECT_EQ(canvas.nCount(0, 0, kSize, kSize, kRed), kSize * kSize);
}

// ---- Transforms

TEST(GdiDrawContextTransform, RotationMapsXOntoY) {
    GdiCanvas canvas(kSize, kSize);
    CMatrix shift;
    shift.SetTranslation(10, 10);
    // A quarter turn that maps (x, y) to (-y, x). The cells left unset count as zero, as the
    // checks on the combined matrix show.
    CMatrix rotation;
    rotation.Init(3);
    rotation.At(0, 1) = -1;
    rotation.At(1, 0) = 1;
    rotation.At(2, 2) = 1;
    // The matrix added last acts first. (1, 0) is turned to (0, 1) and then shifted to (10, 11).
    // In the other order it would be shifted to (11, 10) and turned to (-10, 11), off the canvas.
    canvas.context->ConcatTransform(&shift);
    canvas.context->ConcatTransform(&rotation);  // acts before the shift
    CMatrix now;
    ASSERT_TRUE(canvas.context->bGetTransform(&now));
    EXPECT_EQ(now.At(0, 0), 0.0);
    EXPECT_EQ(now.At(0, 1), -1.0);
    EXPECT_EQ(now.At(1, 0), 1.0);
    EXPECT_EQ(now.At(1, 1), 0.0);
    EXPECT_EQ(now.At(0, 2), 10.0);
    EXPECT_EQ(now.At(1, 2), 10.0);
    // (1, 0) rotates to (0, 1); (3, 0) lands at (10, 13).
    POINT mapped{1, 0};
    LPtoDP(canvas.hDc(), &mapped, 1);
    EXPECT_EQ(mapped.x, 10);
    EXPECT_EQ(mapped.y, 11);
    const CDrawPen pen = SolidPen(kBlue);
    const POINT point{3, 0};
    canvas.context->PlotPixel(&pen, &point);
    EXPECT_EQ(canvas.Pixel(10, 13), kBlue);
    // One pixel in total: under a transform the plot still sets a single point and leaves none at
    // the untransformed place.
    EXPECT_EQ(canvas.nCount(0, 0, kSize, kSize, kBlue), 1);
}

TEST(GdiDrawContextTransform, WithoutASurfaceNothingAnswers) {
    // Made without a surface, the state a context is in before its first attach. The getters must
    // answer fixed values: false, null, an alpha of 255, a resolution of 0. Saving and restoring
    // must simply return.
    auto* context = new TestContext<>();
    CMatrix out;
    EXPECT_FALSE(context->bGetTransform(&out));
    EXPECT_EQ(context->pGetSurface(), nullptr);
    EXPECT_FALSE(context->bAttachSurface(nullptr));
    PackedColour colour{};
    const POINT point{0, 0};
    EXPECT_FALSE(context->bReadPixel(&point, &colour));
    EXPECT_EQ(context->nGetPixelAlpha(&point), 255);
    EXPECT_EQ(context->dGetPixelsPerMillimetre(true), 0.0);
    context->SaveState();
    context->RestoreState();
    context->Release();
}

// ---- Pixels

TEST(GdiDrawContextPixels, PlotAndReadInsideAndOutsideTheBitmap) {
    GdiCanvas canvas(8, 6);
    const CDrawPen pen = SolidPen(RGB(10, 20, 30));
    // One point just beyond each of the four sides. With direct access to the pixel memory, a
    // missing range check would hit a neighbouring row or memory outside the bitmap.
    for (const POINT outside : {POINT{-1, 0}, POINT{8, 0}, POINT{0, -1}, POINT{0, 6}}) {
        canvas.context->PlotPixel(&pen, &outside);
        PackedColour colour{};
        EXPECT_FALSE(canvas.context->bReadPixel(&outside, &colour));
    }
    EXPECT_EQ(canvas.nCount(0, 0, 8, 6, kWhite), 48);

    const POINT corner{7, 5};
    canvas.context->PlotPixel(&pen, &corner);
    EXPECT_EQ(canvas.Pixel(7, 5), RGB(10, 20, 30));
    PackedColour colour{};
    ASSERT_TRUE(canvas.context->bReadPixel(&corner, &colour));
    EXPECT_EQ(colour.nRed, 10);
    EXPECT_EQ(colour.nGreen, 20);
    EXPECT_EQ(colour.nBlue, 30);
    // GDI leaves the alpha byte at 0, as the raw bits below show, yet the pixel is reported as
    // opaque.
    EXPECT_EQ(colour.nAlpha, 255);
    // As GDI leaves it: alpha byte 0.
    const auto* bits = static_cast<const uint32_t*>(canvas.surface->pGetBits());
    // The bitmap is stored from the bottom up, so row 5 of 6 comes first in memory and (7, 5) is
    // element 7. The bytes 0A, 14 and 1E are 10, 20 and 30 for red, green and blue.
    EXPECT_EQ(bits[7], 0x000A141Eu);  // bottom row first

    // A pen of style none plots nothing.
    CDrawPen none = pen;
    none.nStyle = CDrawPen::kNone;
    const POINT origin{0, 0};
    canvas.context->PlotPixel(&none, &origin);
    EXPECT_EQ(canvas.Pixel(0, 0), kWhite);
}

TEST(GdiDrawContextPixels, SystemColoursGoThroughSetPixel) {
    GdiCanvas canvas(8, 6);
    const ColourValue window{0xF2000000};  // the button-face system colour
    const CDrawPen pen(CDrawPen::kSolid, 1, &window);
    const POINT point{2, 3};
    canvas.context->PlotPixel(&pen, &point);
    // Compared both with the shared resolver and with the live system colour, so the two must
    // agree as well.
    EXPECT_EQ(canvas.Pixel(2, 3), ::nResolveColour(&window));
    EXPECT_EQ(canvas.Pixel(2, 3), GetSysColor(COLOR_BTNFACE));
}

// Three blocks with a canvas each, because origin, clip and transform would otherwise add up. A
// plot that writes straight into the bitmap has to take account of what GDI would apply by itself.
TEST(GdiDrawContextPixels, DirectAccessHonoursOriginsTransformAndClip) {
    const CDrawPen pen = SolidPen(kBlue);
    {
        GdiCanvas canvas(20, 20);
        const POINT origin{5, 5};
        canvas.context->SetViewOrigin(&origin);
        // Logical (6, 7) minus the origin (5, 5) is device (1, 2). Reading back takes the same
        // logical point, so both directions must convert alike.
        const POINT point{6, 7};
        canvas.context->PlotPixel(&pen, &point);
        EXPECT_EQ(canvas.Pixel(1, 2), kBlue);
        PackedColour colour{};
        ASSERT_TRUE(canvas.context->bReadPixel(&point, &colour));
        EXPECT_EQ(colour.nBlue, 255);
    }
    {
        GdiCanvas canvas(20, 20);
        const CIntRect clip{0, 0, 5, 5};
        // Mode 1 cuts the square 0 to 4 out of the drawable area: (2, 2) is hidden, (8, 8) is not.
        canvas.context->ClipToRect(&clip, 1);
        const POINT hidden{2, 2};
        const POINT shown{8, 8};
        canvas.context->PlotPixel(&pen, &hidden);
        canvas.context->PlotPixel(&pen, &shown);
        EXPECT_EQ(canvas.Pixel(2, 2), kWhite);
        EXPECT_EQ(canvas.Pixel(8, 8), kBlue);
    }
    {
        GdiCanvas canvas(20, 20);
        CMatrix scale;
        scale.SetScaling(2, 2);
        canvas.context->ConcatTransform(&scale);
        // Scaled by two, (3, 4) lands at (6, 8), and nothing may be left at the unscaled place.
        const POINT point{3, 4};
        canvas.context->PlotPixel(&pen, &point);
        EXPECT_EQ(canvas.Pixel(6, 8), kBlue);
        EXPECT_EQ(canvas.Pixel(3, 4), kWhite);
    }
}

TEST(GdiDrawContextPixels, MirroredDeviceContextsPlotLikeSetPixel) {
    GdiCanvas ours(20, 20);
    GdiCanvas theirs(20, 20);
    // Under this layout x counts from the right edge. The expected column is not written down but
    // taken from SetPixel on a second canvas with the same layout.
    SetLayout(ours.hDc(), LAYOUT_RTL);
    SetLayout(theirs.hDc(), LAYOUT_RTL);
    const CDrawPen pen = SolidPen(kBlue);
    const POINT point{3, 4};
    ours.context->PlotPixel(&pen, &point);
    SetPixel(theirs.hDc(), 3, 4, kBlue);
    PackedColour colour{};
    ASSERT_TRUE(ours.context->bReadPixel(&point, &colour));
    EXPECT_EQ(colour.nBlue, 255);
    // The layout is taken off again before the bitmaps are compared. Row 4 has to match column by
    // column, and the count of one rules out a stray pixel in another row.
    SetLayout(ours.hDc(), 0);
    SetLayout(theirs.hDc(), 0);
    EXPECT_EQ(ours.nCount(0, 0, 20, 20, kBlue), 1);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(ours.Pixel(x, 4), theirs.Pixel(x, 4)) << x;
}

TEST(GdiDrawContextPixels, ReadingWithoutDirectAccess) {
    GdiCanvas canvas(8, 6, 1);  // 24 bits: through GetPixel
    const CDrawPen pen = SolidPen(RGB(1, 2, 3));
    const POINT point{4, 4};
    canvas.context->PlotPixel(&pen, &point);
    PackedColour colour{};
    ASSERT_TRUE(canvas.context->bReadPixel(&point, &colour));
    EXPECT_EQ(colour.nRed, 1);
    EXPECT_EQ(colour.nBlue, 3);
    EXPECT_EQ(colour.nAlpha, 255);
    const POINT outside{20, 20};
    // Filled with nines to show that a failed read clears the colour instead of leaving the old
    // one.
    colour = PackedColour{9, 9, 9, 9};
    EXPECT_FALSE(canvas.context->bReadPixel(&outside, &colour));
    EXPECT_EQ(colour.nRed, 0);
    EXPECT_EQ(colour.nAlpha, 0);
}

// ---- Surfaces

TEST(GdiDrawContextSurface, AttachTakesAReferenceAndReattachDropsIt) {
    const SIZE size{4, 4};
    auto* first = new CSurfaceGdiBitmap(nullptr, &size, 2);
    auto* second = new CSurfaceGdiBitmap(nullptr, &size, 2);
    auto* context = new TestContext<>();
    ASSERT_TRUE(context->bAttachSurface(first));
    // AddRef answers the count after adding, whereas Release answers the count before dropping.
    // The numbers in this test rest on that difference.
    EXPECT_EQ(first->AddRef(), 3);  // ours, the context's, this one
    first->Release();
    IDrawSurface* got = context->pGetSurface();
    EXPECT_EQ(got, first);
    // pGetSurface added a reference for the caller: ours, the context's and this one make 3 before
    // it is dropped.
    EXPECT_EQ(got->Release(), 3);

    const CDrawPen pen = SolidPen(kBlue);
    context->SelectPen(&pen);
    HGDIOBJ selected = GetCurrentObject(first->hGetDC(), OBJ_PEN);
    // Moving to another surface must first take the context's pen out of the old device context
    // and delete it, then give back the reference. A Release that answers 1 was the last one.
    ASSERT_TRUE(context->bAttachSurface(second));
    EXPECT_EQ(GetObjectType(selected), 0u);  // undone on the first surface
    EXPECT_EQ(first->Release(), 1);          // the context let go of it

    // Attaching the surface already attached, held by the context alone, keeps it alive.
    EXPECT_EQ(second->Release(), 2);
    ASSERT_TRUE(context->bAttachSurface(second));
    EXPECT_EQ(second->AddRef(), 2);
    EXPECT_EQ(second->hGetDC() != nullptr, true);
    second->Release();
    EXPECT_EQ(context->Release(), 1);  // and with it the surface
}

TEST(GdiDrawContextSurface, DeviceFacts) {
    GdiCanvas canvas(8, 8);
    HDC dc = canvas.hDc();
    const int size = GetDeviceCaps(dc, HORZSIZE);
    // Pixels across divided by millimetres across. A device that reports a width of 0 mm gives 0
    // instead of a division by zero.
    const double expected =
        size != 0 ? static_cast<double>(GetDeviceCaps(dc, HORZRES)) / size : 0.0;
    EXPECT_EQ(canvas.context->dGetPixelsPerMillimetre(true), expected);
    const ColourValue plain{0x123456};
    EXPECT_EQ(canvas.context->nResolveColour(&plain), 0x123456u);
    EXPECT_TRUE(canvas.context->bIsFontFamilyAvailable(u"Anything"));
    EXPECT_EQ(canvas.context->pCreateHtmlRenderer(), nullptr);
}

TEST(GdiDrawContextSurface, LeavingACallersDcUnwindsItsLevelsAndSelections) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen, not with the memory device context, which starts out with a
    // monochrome 1 x 1 bitmap and would give a monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 10, 10);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ stockPen = GetCurrentObject(dc, OBJ_PEN);
    // SaveDC answers the number of the level it has just saved, which makes it usable below as a
    // measure of how many levels are open.
    const int levelsBefore = SaveDC(dc);  // the caller's own level
    {
        auto* surface = new CSurfaceDc(nullptr, dc);
        auto* context = new TestContext<>();
        ASSERT_TRUE(context->bAttachSurface(surface));
        // Drops the test's reference, so the context is the last holder and the surface goes with
        // it, while the device context stays the caller's.
        surface->Release();
        const CDrawPen pen = SolidPen(RGB(1, 2, 3));
        context->SelectPen(&pen);
        context->SaveState();
        const CIntRect clip{0, 0, 2, 2};
        context->ClipToRect(&clip, 2);
        // A second selection, inside the open level. Together with the one before SaveState there
        // are two pens to take out, one per level, before the stock pen is current again.
        context->SelectPen(&pen);
        context->Release();  // with a level still open
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), stockPen);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 0 when the device context has no clip region.
    EXPECT_EQ(GetClipRgn(dc, region), 0);  // the context's clip is gone
    DeleteObject(region);
    // If the context had left its level open, this save would get a number higher by one.
    EXPECT_EQ(SaveDC(dc), levelsBefore + 1);  // only the caller's level is left
    // Goes back to the caller's own level and drops the one just saved for counting along with it.
    RestoreDC(dc, levelsBefore);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

}  // namespace

TEST(GdiContextBlit, SurfacesAreCopiedStretchedOrBlended) {
    // A 4 x 4 source: red on its left half, blue on its right; the target is white.
    struct Case {
        const char* name;
        int32_t flags;
        uint8_t alpha;
        CDblRect destination;
        POINT probe;
        COLORREF expected;
    };
    // Unstretched, the 4 x 4 source fills 10 to 13 of the 8 x 8 destination: (13, 10) is its last,
    // blue column and (15, 15) lies beyond it. Stretched by two, (15, 15) comes from source column
    // 2, blue, and (12, 17) from column 1, red. Alpha 128 over white leaves 255 - 128 = 127 of
    // green and blue.
    const Case cases[] = {
        {"copy at the destination's corner, unstretched", 0, 255, {10, 10, 8, 8}, {13, 10}, kBlue},
        {"copy leaves what lies beyond the source", 0, 255, {10, 10, 8, 8}, {15, 15}, kWhite},
        {"stretched to the destination",
         CBlitParams::kStretch,
         255,
         {10, 10, 8, 8},
         {15, 15},
         kBlue},
        {"stretched, left half", CBlitParams::kStretch, 255, {10, 10, 8, 8}, {12, 17}, kRed},
        // A constant alpha below 255 blends the source with that opacity.
        {"blended at half",
         CBlitParams::kBlendConstantAlpha,
         128,
         {10, 10, 4, 4},
         {11, 11},
         RGB(255, 127, 127)},
    };
    for (const Case& c : cases) {
        // Source and target are made anew for each case, so a pixel drawn by an earlier case
        // cannot satisfy a later one.
        GdiCanvas source(4, 4);
        const RECT left{0, 0, 2, 4};
        const RECT right{2, 0, 4, 4};
        HBRUSH red = CreateSolidBrush(kRed);
        HBRUSH blue = CreateSolidBrush(kBlue);
        FillRect(source.hDc(), &left, red);
        FillRect(source.hDc(), &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
        GdiCanvas target(20, 20);
        CBlitParams options;
        options.nFlags = c.flags;
        options.nAlpha = c.alpha;
        const CDblRect from{0, 0, 4, 4};
        target.context->BlitSurface(source.surface, &from, &c.destination, &options);
        const COLORREF pixel = target.Pixel(c.probe.x, c.probe.y);
        // A tolerance of one step per channel, since blending may round either way. For the copied
        // colours it makes no practical difference.
        EXPECT_NEAR(GetRValue(pixel), GetRValue(c.expected), 1) << c.name;
        EXPECT_NEAR(GetGValue(pixel), GetGValue(c.expected), 1) << c.name;
        EXPECT_NEAR(GetBValue(pixel), GetBValue(c.expected), 1) << c.name;
    }
}
