// Which pixels lines and shapes touch, and how raster modes combine them.
#include <cmath>
#include <cstdint>
#include <random>

#include "platform/win32/gdi.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using qx::test::DibCanvas;
using qx::test::Selected;
using Rows = std::vector<std::string>;

constexpr uint32_t kGrey = 0x00808080;
constexpr uint32_t kWhite = 0x00FFFFFF;

TEST(GdiShapes, RectangleOutlinesColumnsLeftAndRightMinusOneAndFillsInside) {
    DibCanvas c(7, 5);
    c.Fill(kGrey);
    // The box (1, 1)-(6, 4) leaves out its right and bottom edge, so the pen covers columns 1 and
    // 5 and rows 1 and 3. The default white brush fills columns 2 to 4 of row 2.
    ASSERT_TRUE(Rectangle(c.Dc(), 1, 1, 6, 4));
    EXPECT_EQ(c.Picture({{kGrey, '.'}, {0, 'k'}, {kWhite, 'w'}}),
              (Rows{".......", ".kkkkk.", ".kwwwk.", ".kkkkk.", "......."}));
}

TEST(GdiShapes, ShapesWithoutPenLoseTheirRightAndBottomEdge) {
    DibCanvas c(7, 5);
    c.Fill(kGrey);
    SelectObject(c.Dc(), GetStockObject(NULL_PEN));
    // With no pen there is no outline in column 5 and row 3, and the fill does not grow into them:
    // it ends at column 4 and row 2.
    ASSERT_TRUE(Rectangle(c.Dc(), 1, 1, 6, 4));
    EXPECT_EQ(c.Mask(kGrey), (Rows{".......", ".####..", ".####..", ".......", "......."}));
    // Reversed corners are the same rectangle.
    c.Fill(kGrey);
    ASSERT_TRUE(Rectangle(c.Dc(), 6, 4, 1, 1));
    EXPECT_EQ(c.Mask(kGrey), (Rows{".......", ".####..", ".####..", ".......", "......."}));
}

TEST(GdiShapes, ShapesOfOnePixelDrawThatPixel) {
    DibCanvas c(3, 3);
    c.Fill(kWhite);
    ASSERT_TRUE(Rectangle(c.Dc(), 1, 1, 2, 2));
    EXPECT_EQ(c.Mask(kWhite), (Rows{"...", ".#.", "..."}));
    c.Fill(kWhite);
    ASSERT_TRUE(Ellipse(c.Dc(), 0, 0, 1, 1));
    EXPECT_EQ(c.Mask(kWhite), (Rows{"#..", "...", "..."}));
    c.Fill(kWhite);
    // The left and right sides are equal, so the box has no width. The call still reports success
    // and draws nothing.
    ASSERT_TRUE(Rectangle(c.Dc(), 1, 1, 1, 3));  // empty
    EXPECT_EQ(c.Mask(kWhite), (Rows{"...", "...", "..."}));
}

// Corners and radial points anywhere in the 32-bit range, with thin and wide pens: no sum
// overflows, and a box that covers the surface fills all of it.
TEST(GdiShapes, CornersAtTheEndsOfThe32BitRangeDrawWithoutOverflow) {
    constexpr int32_t kMin = INT32_MIN;
    constexpr int32_t kMax = INT32_MAX;
    using Shape = BOOL (*)(HDC, int, int, int, int, int, int, int, int);
    // Arc, Pie and Chord take the same arguments, so one function pointer type serves all three.
    const Shape radial[] = {Arc, Pie, Chord};
    const int32_t ends[] = {kMin, kMin + 1, -1, 0, 3, kMax - 1, kMax};
    for (int width : {1, kMax}) {
        DibCanvas c(6, 6);
        HPEN pen = CreatePen(PS_SOLID, width, 0);
        HBRUSH brush = CreateSolidBrush(kGrey);
        HGDIOBJ oldPen = SelectObject(c.Dc(), pen);
        HGDIOBJ oldBrush = SelectObject(c.Dc(), brush);
        // The two loops try each pair in both orders, so the boxes include reversed ones and,
        // where a equals b, empty ones. No pixels are compared here; that is left to the single
        // rectangle after the loops.
        for (int32_t a : ends) {
            for (int32_t b : ends) {
                Rectangle(c.Dc(), a, b, b, a);
                Ellipse(c.Dc(), a, a, b, b);
                RoundRect(c.Dc(), a, b, b, a, kMax, kMin);
                for (Shape shape : radial)
                    shape(c.Dc(), a, a, b, b, a, b, b, a);
                MoveToEx(c.Dc(), a, b, nullptr);
                LineTo(c.Dc(), b, a);
            }
        }
        SelectObject(c.Dc(), GetStockObject(NULL_PEN));
        // The surface is cleared of the earlier drawing, so the full mask below can come only from
        // the next rectangle.
        c.Fill(kWhite);
        ASSERT_TRUE(Rectangle(c.Dc(), kMin, kMin, kMax, kMax));
        EXPECT_EQ(c.Mask(kWhite), Rows(6, "######"));
        // The old pen and brush go back before the deletes, so that the DC no longer holds the
        // objects being deleted.
        SelectObject(c.Dc(), oldPen);
        SelectObject(c.Dc(), oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

TEST(GdiShapes, LineToLeavesOutTheLastPixel) {
    struct Case {
        POINT from, to;
        Rows expected;
    };
    // In the second case y grows by a third per column: x = 1 gives 0.33, so row 0, and x = 2
    // gives 0.67, so row 1. In the fifth, x = 3 falls on y = 3.5 and stays in row 4, where the
    // line came from.
    const Case cases[] = {
        {{0, 0}, {4, 0}, {"####.", ".....", ".....", ".....", "....."}},
        {{0, 0}, {3, 1}, {"##...", "..#..", ".....", ".....", "....."}},
        {{0, 0}, {3, 3}, {"#....", ".#...", "..#..", ".....", "....."}},
        {{2, 4}, {2, 0}, {".....", "..#..", "..#..", "..#..", "..#.."}},
        {{4, 4}, {0, 2}, {".....", ".....", ".....", ".##..", "...##"}},
        {{1, 1}, {1, 1}, {".....", ".....", ".....", ".....", "....."}},
    };
    for (const Case& k : cases) {
        DibCanvas c(5, 5);
        c.Fill(kWhite);
        MoveToEx(c.Dc(), k.from.x, k.from.y, nullptr);
        ASSERT_TRUE(LineTo(c.Dc(), k.to.x, k.to.y));
        EXPECT_EQ(c.Mask(kWhite), k.expected)
            << k.from.x << "," << k.from.y << " to " << k.to.x << "," << k.to.y;
        POINT at{};
        // The position moves to the end point although that pixel was not drawn. The next LineTo
        // starts there, so joined lines touch each corner once, which matters for modes such as
        // R2_XORPEN.
        GetCurrentPositionEx(c.Dc(), &at);
        EXPECT_EQ(at.x, k.to.x);
        EXPECT_EQ(at.y, k.to.y);
    }
}

// Unclipped shapes without a pen are filled run by run (32-bit ones through pixman); a clip,
// even one holding the whole bitmap, takes them through regions and, on 24 bits, pixel by
// pixel. The same random shapes must give the same colours, in either row order and with a
// raster mode that reads the old pixels.
TEST(GdiShapes, FastSolidFillsMatchThePixelByPixelOnes) {
    // A fixed seed gives the same shapes on each run, so a failure can be repeated.
    std::mt19937 random(24);
    for (const bool topDown : {true, false}) {
        for (const int rop2 : {R2_COPYPEN, R2_XORPEN}) {
            DibCanvas fast(37, 23, 32, topDown);
            DibCanvas plain(37, 23, 24, topDown);
            HRGN everything = CreateRectRgn(-10, -10, 100, 100);
            // This clip is larger than the bitmap and hides nothing; having a clip at all is what
            // selects the slower route for plain.
            SelectClipRgn(plain.Dc(), everything);
            DeleteObject(everything);
            for (DibCanvas* c : {&fast, &plain}) {
                SelectObject(c->Dc(), GetStockObject(NULL_PEN));
                // DC_BRUSH takes its colour from SetDCBrushColor, so the colour can change for
                // each shape without creating and deleting brushes.
                SelectObject(c->Dc(), GetStockObject(DC_BRUSH));
                SetROP2(c->Dc(), rop2);
            }
            for (int i = 0; i < 60; ++i) {
                // The x values run from -4 to 40 and the y values from -4 to 25, so shapes also
                // cross the edges of the 37 x 23 bitmap, have reversed corners or come out empty.
                // Each number is drawn in its own statement, which fixes their order, and before
                // the inner loop, so both canvases get the same shape.
                const int x0 = static_cast<int>(random() % 45) - 4;
                const int y0 = static_cast<int>(random() % 30) - 4;
                const int x1 = static_cast<int>(random() % 45) - 4;
                const int y1 = static_cast<int>(random() % 30) - 4;
                const COLORREF colour = random() & 0xFFFFFF;
                for (DibCanvas* c : {&fast, &plain}) {
                    SetDCBrushColor(c->Dc(), colour);
                    if (i % 2 == 0)
                        Rectangle(c->Dc(), x0, y0, x1, y1);
                    else
                        Ellipse(c->Dc(), x0, y0, x1, y1);
                }
            }
            for (int y = 0; y < fast.Height(); ++y) {
                for (int x = 0; x < fast.Width(); ++x) {
                    // GetPixel returns a COLORREF for both depths, which makes 32-bit and 24-bit
                    // pixels comparable and leaves the fourth byte of the 32-bit ones out.
                    ASSERT_EQ(GetPixel(fast.Dc(), x, y), GetPixel(plain.Dc(), x, y))
                        << x << ", " << y << " topDown " << topDown << " rop2 " << rop2;
                }
            }
        }
    }
}

TEST(GdiShapes, EveryRop2CodeIsBitwiseOnThePixelValue) {
    constexpr uint32_t kDest = 0x80F0CC0A;  // with an alpha byte, which the codes reach too
    constexpr COLORREF kPen = RGB(0x55, 0x0F, 0x3C);  // pixel value 0x00550F3C
    // The table is indexed by the ROP2 code itself, which starts at 1, so entry 0 is filler. For
    // R2_XORPEN, code 7, 0x00550F3C ^ 0x80F0CC0A = 0x80A5C336. For R2_COPYPEN, code 13, the pen
    // value replaces the whole pixel and its alpha byte becomes 0.
    const uint32_t expected[17] = {0,          0x00000000, 0x7F0A30C1, 0x80A0C002, 0xFFAAF0C3,
                                   0x00050334, 0x7F0F33F5, 0x80A5C336, 0xFFAFF3F7, 0x00500C08,
                                   0x7F5A3CC9, 0x80F0CC0A, 0xFFFAFCCB, 0x00550F3C, 0x7F5F3FFD,
                                   0x80F5CF3E, 0xFFFFFFFF};
    for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
        DibCanvas c(3, 1);
        c.Fill(kDest);
        Selected pen(c.Dc(), CreatePen(PS_SOLID, 1, kPen));
        // SetROP2 returns the mode it replaces, which is R2_COPYPEN in a new DC.
        EXPECT_EQ(SetROP2(c.Dc(), rop), R2_COPYPEN);
        MoveToEx(c.Dc(), 0, 0, nullptr);
        // The line ends before x = 2, so the third pixel keeps its value and shows that nothing
        // beyond the line was touched.
        LineTo(c.Dc(), 2, 0);
        EXPECT_EQ(c.Raw(0, 0), expected[rop]) << "ROP2 " << rop;
        EXPECT_EQ(c.Raw(1, 0), expected[rop]) << "ROP2 " << rop;
        EXPECT_EQ(c.Raw(2, 0), kDest) << "ROP2 " << rop;
    }
}

TEST(GdiShapes, PaletteSurfacesCombineIndexes) {
    // RGBQUAD stores blue first, then green and red: {0, 0, 255, 0} is red, {0, 255, 0, 0} green
    // and {255, 0, 0, 0} blue.
    const std::vector<RGBQUAD> palette = {
        {0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    DibCanvas c(4, 1, 8, true, palette);
    c.Row(0)[0] = 1;                                               // red
    Selected pen(c.Dc(), CreatePen(PS_SOLID, 1, RGB(0, 255, 0)));  // index 2
    // The mode works on the stored indexes and not on the colours behind them. Red ^ green as
    // colours would be yellow, which this palette does not have, while the indexes give 1 ^ 2 = 3.
    SetROP2(c.Dc(), R2_XORPEN);
    MoveToEx(c.Dc(), 0, 0, nullptr);
    LineTo(c.Dc(), 2, 0);
    EXPECT_EQ(c.Index(0, 0), 3);  // 1 ^ 2: blue
    EXPECT_EQ(c.Index(1, 0), 2);
    EXPECT_EQ(GetPixel(c.Dc(), 0, 0), RGB(0, 0, 255));
}

TEST(GdiShapes, PolygonIncludesItsVerticesAndFillModeDecidesOverlaps) {
    DibCanvas c(7, 6);
    c.Fill(kGrey);
    const POINT square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    // Unlike Rectangle, which stops one short of its right and bottom arguments, a polygon draws
    // its outline through the given points, so column 5 and row 4 are black.
    ASSERT_TRUE(Polygon(c.Dc(), square, 4));
    EXPECT_EQ(c.Picture({{kGrey, '.'}, {0, 'k'}, {kWhite, 'w'}}),
              (Rows{".......", ".kkkkk.", ".kwwwk.", ".kwwwk.", ".kkkkk.", "......."}));

    // A five-pointed star: its middle is inside twice.
    const POINT star[] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
    DibCanvas s(21, 21);
    s.Fill(kWhite);
    SelectObject(s.Dc(), GetStockObject(NULL_PEN));
    SelectObject(s.Dc(), GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(GetPolyFillMode(s.Dc()), ALTERNATE);
    Polygon(s.Dc(), star, 5);
    // Two turns make an even count, so ALTERNATE leaves the middle out. The tip at (10, 3) is
    // enclosed once and is filled in both modes.
    EXPECT_EQ(s.Raw(10, 11), kWhite);
    EXPECT_EQ(s.Raw(10, 3), 0u);
    // Winding counts two turns in the same direction, which is not zero, so the middle is filled
    // too. The surface needs no clearing, as the pixel was still white.
    SetPolyFillMode(s.Dc(), WINDING);
    Polygon(s.Dc(), star, 5);
    EXPECT_EQ(s.Raw(10, 11), 0u);
}

TEST(GdiShapes, PolyPolygonAndPolylineShareGdiRules) {
    DibCanvas c(8, 4);
    c.Fill(kWhite);
    const POINT line[] = {{0, 0}, {3, 0}, {3, 3}};
    ASSERT_TRUE(Polyline(c.Dc(), line, 3));
    // The corner (3, 0) is drawn once, and only the final point (3, 3) is left out, as with
    // LineTo.
    EXPECT_EQ(c.Mask(kWhite), (Rows{"####....", "...#....", "...#....", "........"}));
    // One point makes no line, and the call fails instead of drawing a dot.
    EXPECT_FALSE(Polyline(c.Dc(), line, 1));

    DibCanvas p(8, 4);
    p.Fill(kWhite);
    SelectObject(p.Dc(), GetStockObject(NULL_PEN));
    SelectObject(p.Dc(), GetStockObject(BLACK_BRUSH));
    const POINT boxes[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {4, 1}, {7, 1}, {7, 4}, {4, 4}};
    // The counts cut the single array into figures: the first four points are a 2 x 2 box, the
    // next four a 3 x 3 one. No line joins them.
    const INT counts[] = {4, 4};
    ASSERT_TRUE(PolyPolygon(p.Dc(), boxes, counts, 2));
    EXPECT_EQ(p.Mask(kWhite), (Rows{"##......", "##..###.", "....###.", "....###."}));
}

TEST(GdiShapes, StyledCosmeticPensDrawGapsOnlyOnAnOpaqueBackground) {
    DibCanvas c(14, 2);
    c.Fill(kGrey);
    Selected pen(c.Dc(), CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
    SetBkColor(c.Dc(), RGB(255, 255, 255));
    MoveToEx(c.Dc(), 0, 0, nullptr);
    // The line covers columns 0 to 12 in runs of three: dots in the pen's colour, gaps in the
    // background colour because a new DC is OPAQUE. In the second row TRANSPARENT leaves the grey
    // in the gaps, and the pattern starts afresh at the new line.
    LineTo(c.Dc(), 13, 0);
    SetBkMode(c.Dc(), TRANSPARENT);
    MoveToEx(c.Dc(), 0, 1, nullptr);
    LineTo(c.Dc(), 13, 1);
    EXPECT_EQ(c.Picture({{kGrey, '.'}, {0, 'k'}, {kWhite, 'w'}}),
              (Rows{"kkkwwwkkkwwwk.", "kkk...kkk...k."}));

    LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
    DibCanvas a(8, 1);
    a.Fill(kGrey);
    Selected alternate(a.Dc(), ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &black, 0, nullptr));
    SetBkMode(a.Dc(), TRANSPARENT);
    MoveToEx(a.Dc(), 0, 0, nullptr);
    // Pixels 0, 2, 4 and 6 are drawn and the odd ones skipped. The end point 8 is off the surface,
    // so the whole row is covered.
    LineTo(a.Dc(), 8, 0);
    EXPECT_EQ(a.Mask(kGrey), (Rows{"#.#.#.#."}));
}

TEST(GdiShapes, WidePensAreRoundCappedAndCentredOnTheLine) {
    DibCanvas c(14, 9);
    c.Fill(kWhite);
    Selected pen(c.Dc(), CreatePen(PS_SOLID, 3, RGB(0, 0, 0)));
    MoveToEx(c.Dc(), 2, 4, nullptr);
    LineTo(c.Dc(), 10, 4);
    const Rows mask = c.Mask(kWhite);
    // The line runs from column 2 to column 10, and the round caps add one pixel at each end:
    // columns 1 to 11. A wide line therefore covers its end point, unlike a one-pixel one.
    EXPECT_EQ(mask[4], ".###########..");
    // Width 3 centred on row 4 covers rows 3 to 5. Only columns 2 to 10 are compared in the outer
    // rows, so the exact shape of the caps is left open.
    EXPECT_EQ(mask[3].substr(2, 9), "#########");
    EXPECT_EQ(mask[5].substr(2, 9), "#########");
    EXPECT_EQ(mask[2], "..............");
    EXPECT_EQ(mask[6], "..............");
}

TEST(GdiShapes, InsideFramePensKeepTheirWidthInsideTheBox) {
    DibCanvas c(12, 12);
    c.Fill(kWhite);
    SelectObject(c.Dc(), GetStockObject(NULL_BRUSH));
    // A plain pen of this width would be centred on the outline and spill into column 0.
    // PS_INSIDEFRAME moves the stroke inwards, so the left side fills columns 1 to 3 and the right
    // side columns 8 to 10.
    Selected pen(c.Dc(), CreatePen(PS_INSIDEFRAME, 3, RGB(0, 0, 0)));
    ASSERT_TRUE(Rectangle(c.Dc(), 1, 1, 11, 11));
    const Rows mask = c.Mask(kWhite);
    EXPECT_EQ(mask[0], "............");
    EXPECT_EQ(mask[5], ".###....###.");
    EXPECT_EQ(mask[11], "............");
}

TEST(GdiShapes, GeometricDashesAndCapsFollowThePenStyle) {
    LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
    DibCanvas c(40, 9);
    c.Fill(kWhite);
    Selected pen(c.Dc(),
                 ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 3, &black, 0, nullptr));
    MoveToEx(c.Dc(), 0, 4, nullptr);
    LineTo(c.Dc(), 39, 4);
    // Dashes of three widths, gaps of one width; within a pixel at each end.
    const std::string row = c.Mask(kWhite)[4];
    int runs = 0;
    // The loop header does not advance i; each pass consumes one whole run of gap or dash. Runs
    // that start at column 30 or later are not looked at.
    for (size_t i = 0; i < 30;) {
        if (row[i] != '#') {
            const size_t start = i;
            while (i < row.size() && row[i] != '#')
                ++i;
            // A gap that touches either end of the row may be cut short, so it is not measured.
            // The dash branch likewise skips one that reaches the end of the row.
            if (start > 0 && i < row.size()) {
                EXPECT_NEAR(static_cast<double>(i - start), 3.0, 1.0) << row;
            }
            continue;
        }
        const size_t start = i;
        while (i < row.size() && row[i] == '#')
            ++i;
        if (i < row.size()) {
            EXPECT_NEAR(static_cast<double>(i - start), 9.0, 1.0) << row;
        }
        ++runs;
    }
    // A dash of 9 and a gap of 3 repeat every 12 pixels, so dashes begin near columns 0, 12 and
    // 24, all before column 30.
    EXPECT_GE(runs, 3);
    EXPECT_EQ(c.Mask(kWhite)[2], std::string(40, '.'));
    EXPECT_EQ(c.Mask(kWhite)[3][1], '#');

    LOGPEN logPen{};
    // The pen came from ExtCreatePen, so it is described by an EXTLOGPEN and not a LOGPEN, and a
    // buffer of LOGPEN's size gets 0 bytes.
    EXPECT_EQ(GetObjectW(GetCurrentObject(c.Dc(), OBJ_PEN), sizeof(logPen), &logPen), 0);
    EXPECT_EQ(GetObjectType(GetCurrentObject(c.Dc(), OBJ_PEN)), static_cast<DWORD>(OBJ_EXTPEN));
}

// Every pixel of a curve lies within `tolerance` of its ideal outline, and every point of the
// ideal outline has a pixel within `tolerance`.
void ExpectNearEllipse(const DibCanvas& c, double cx, double cy, double rx, double ry, double from,
                       double to, double tolerance) {
    std::vector<std::pair<int, int>> ink;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.Raw(x, y) != kWhite) ink.emplace_back(x, y);
    // In a helper, ASSERT returns only from the helper and not from the calling test. It stops
    // here because, with no ink, the first check below would pass without testing anything.
    ASSERT_FALSE(ink.empty());
    // The curve is sampled at 2001 angles and the nearest sample counts. On a full circle of
    // radius 10 the samples lie about 0.03 pixels apart, far below the tolerance in use. Rows grow
    // downwards, so the sine is subtracted and angles run counter-clockwise from the right.
    auto distance = [&](double px, double py) {
        double best = 1e9;
        for (int i = 0; i <= 2000; ++i) {
            const double a = from + (to - from) * i / 2000;
            best = std::min(best,
                            std::hypot(px - (cx + rx * std::cos(a)), py - (cy - ry * std::sin(a))));
        }
        return best;
    };
    // This direction finds stray ink, such as an arc that runs too far. The loop after it finds
    // gaps, where the curve has no pixel near it. Either check alone would accept one of the two
    // faults.
    for (const auto& [x, y] : ink) {
        EXPECT_LE(distance(x, y), tolerance) << x << "," << y;
    }
    for (int i = 0; i <= 200; ++i) {
        const double a = from + (to - from) * i / 200;
        const double px = cx + rx * std::cos(a), py = cy - ry * std::sin(a);
        double best = 1e9;
        for (const auto& [x, y] : ink)
            best = std::min(best, std::hypot(px - x, py - y));
        EXPECT_LE(best, tolerance) << "angle " << a;
    }
}

TEST(GdiShapes, EllipseOutlineFitsItsBox) {
    DibCanvas c(24, 18);
    c.Fill(kWhite);
    SelectObject(c.Dc(), GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(Ellipse(c.Dc(), 1, 1, 22, 16));
    // The outline's pixels span columns 1 to 21 and rows 1 to 15 (the box less its right and bottom
    // edge).
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            if (c.Raw(x, y) == kWhite) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    EXPECT_EQ(minX, 1);
    EXPECT_EQ(maxX, 21);
    EXPECT_EQ(minY, 1);
    EXPECT_EQ(maxY, 15);
    // The centre is the middle of the drawn span, (1 + 21) / 2 = 11 and (1 + 15) / 2 = 8, and the
    // radii are 10 and 7.
    ExpectNearEllipse(c, 11, 8, 10, 7, 0, 2 * M_PI, 1.0);
}

TEST(GdiShapes, ArcsRunCounterClockwiseUnlessTheDcSaysOtherwise) {
    DibCanvas c(23, 23);
    c.Fill(kWhite);
    // From the right-hand point to the top one.
    ASSERT_TRUE(Arc(c.Dc(), 1, 1, 22, 22, 30, 11, 11, -10));
    // Only the directions of the two radial points count, not their distance: (30, 11) lies
    // straight to the right of the centre (11, 11), angle 0, and (11, -10) straight above it,
    // angle pi / 2.
    ExpectNearEllipse(c, 11, 11, 10, 10, 0, M_PI / 2, 1.0);

    DibCanvas w(23, 23);
    w.Fill(kWhite);
    EXPECT_EQ(SetArcDirection(w.Dc(), AD_CLOCKWISE), AD_COUNTERCLOCKWISE);
    ASSERT_TRUE(Arc(w.Dc(), 1, 1, 22, 22, 30, 11, 11, -10));
    // The same two points taken clockwise go from the right through the bottom and the left to the
    // top: three quarters of the circle, from 0 down to -3 * pi / 2.
    ExpectNearEllipse(w, 11, 11, 10, 10, -3 * M_PI / 2, 0, 1.0);
}

TEST(GdiShapes, PieAndChordCloseTheirArc) {
    DibCanvas pie(23, 23);
    pie.Fill(kWhite);
    SelectObject(pie.Dc(), GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Pie(pie.Dc(), 1, 1, 22, 22, 30, 11, 11, -10));
    // The pixel is 4 to the right of the centre (11, 11) and 4 above it, so it lies within the
    // quarter between the two radii.
    EXPECT_EQ(pie.Raw(15, 7), 0u);      // inside the upper-right quarter
    EXPECT_EQ(pie.Raw(7, 15), kWhite);  // the other quarters stay empty
    EXPECT_EQ(pie.Raw(7, 7), kWhite);

    DibCanvas chord(23, 23);
    chord.Fill(kWhite);
    SelectObject(chord.Dc(), GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Chord(chord.Dc(), 1, 1, 22, 22, 30, 11, 11, -10));
    // The chord joins (21, 11) and (11, 1), the line x - y = 10. Here 17 - 5 = 12 lies beyond it,
    // between chord and arc; at (13, 9) the difference is 4, on the side that stays empty.
    EXPECT_EQ(chord.Raw(17, 5), 0u);
    EXPECT_EQ(chord.Raw(13, 9), kWhite);  // on the centre's side of the chord
}

TEST(GdiShapes, RoundRectKeepsItsSidesStraightAndCutsItsCorners) {
    DibCanvas c(12, 10);
    c.Fill(kGrey);
    SelectObject(c.Dc(), GetStockObject(NULL_BRUSH));
    // The corner ellipse is 6 x 6, a radius of 3, so the corner pixels are cut while the middle of
    // each side reaches the box's outermost columns and rows, 0 and 11 by 0 and 9.
    ASSERT_TRUE(RoundRect(c.Dc(), 0, 0, 12, 10, 6, 6));
    const Rows mask = c.Mask(kGrey);
    EXPECT_EQ(mask[0][0], '.');
    EXPECT_EQ(mask[0][5], '#');
    EXPECT_EQ(mask[5][0], '#');
    EXPECT_EQ(mask[5][11], '#');
    EXPECT_EQ(mask[9][5], '#');
    EXPECT_EQ(mask[9][11], '.');
}

TEST(GdiShapes, SetPixelIgnoresTheRasterModeAndGetPixelReadsColours) {
    DibCanvas c(3, 3);
    c.Fill(0xAA112233);
    SetROP2(c.Dc(), R2_XORPEN);
    // The result is the colour stored. Had R2_XORPEN applied, 0x112233 ^ 0x010203 would have left
    // 0x102030 in the colour bytes.
    EXPECT_EQ(SetPixel(c.Dc(), 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(c.Raw(1, 1), 0x00010203u);  // B, G, R and a zero alpha byte
    EXPECT_EQ(GetPixel(c.Dc(), 0, 0), RGB(0x11, 0x22, 0x33));
    // Outside the surface both calls return CLR_INVALID, a value no RGB colour has.
    EXPECT_EQ(GetPixel(c.Dc(), 3, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.Dc(), -1, 0, 0), CLR_INVALID);
}

TEST(GdiShapes, FloodFillStopsAtTheBorderOrKeepsToTheSurface) {
    DibCanvas c(7, 5);
    c.Fill(kWhite);
    SelectObject(c.Dc(), GetStockObject(NULL_BRUSH));
    Rectangle(c.Dc(), 1, 0, 6, 5);
    SelectObject(c.Dc(), GetStockObject(GRAY_BRUSH));
    // With FLOODFILLBORDER the colour is the one to stop at: the fill spreads from (3, 2) over
    // whatever is not black, so the frame in columns 1 and 5 holds it in.
    ASSERT_TRUE(ExtFloodFill(c.Dc(), 3, 2, RGB(0, 0, 0), FLOODFILLBORDER));
    EXPECT_EQ(c.Picture({{kWhite, '.'}, {0, 'k'}, {kGrey, 'g'}}),
              (Rows{".kkkkk.", ".kgggk.", ".kgggk.", ".kgggk.", ".kkkkk."}));
    SelectObject(c.Dc(), GetStockObject(BLACK_BRUSH));
    // With FLOODFILLSURFACE the colour is the one to replace. White joined to (0, 0) is column 0
    // only, since the frame reaches the top and bottom rows and cuts off column 6.
    ASSERT_TRUE(ExtFloodFill(c.Dc(), 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE));
    EXPECT_EQ(c.Raw(0, 4), 0u);
    EXPECT_EQ(c.Raw(6, 0), kWhite);  // not connected
    // The start pixel is grey by now and not the white asked for, so nothing is filled and the
    // call fails.
    EXPECT_FALSE(ExtFloodFill(c.Dc(), 3, 2, RGB(255, 255, 255), FLOODFILLSURFACE));
}

TEST(GdiShapes, HatchBrushesTileFromTheBrushOrigin) {
    DibCanvas c(8, 8);
    c.Fill(kGrey);
    Selected brush(c.Dc(), CreateHatchBrush(HS_CROSS, RGB(0, 0, 0)));
    SelectObject(c.Dc(), GetStockObject(NULL_PEN));
    SetBkMode(c.Dc(), TRANSPARENT);
    // Without a pen the fill loses one more column and row, so 9 is passed to cover all 8.
    Rectangle(c.Dc(), 0, 0, 9, 9);
    EXPECT_EQ(c.Mask(kGrey), (Rows{"....#...", "....#...", "....#...", "########", "....#...",
                                   "....#...", "....#...", "....#..."}));
    SetBkMode(c.Dc(), OPAQUE);
    SetBrushOrgEx(c.Dc(), 1, 0, nullptr);
    Rectangle(c.Dc(), 0, 0, 9, 9);
    // The brush origin moved by one, which shifts the upright hatch line from column 4 to column
    // 5. Column 4 is now a gap, painted in the white background colour because the mode is OPAQUE.
    EXPECT_EQ(c.Raw(5, 0), 0u);
    EXPECT_EQ(c.Raw(4, 0), kWhite);
}

}  // namespace
