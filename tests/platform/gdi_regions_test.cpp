// Regions, clipping and paths.
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/user.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using qx::test::DibCanvas;
using qx::test::Selected;
using Rows = std::vector<std::string>;

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kGrey() {
    return 0x00808080;
}

// The kind that GetRgnBox returns is dropped here; callers that need it take it from the call that
// built the region.
RECT Box(HRGN region) {
    RECT r{};
    GetRgnBox(region, &r);
    return r;
}

TEST(GdiRegions, CombineModesGiveTheRightPixelsAndKinds) {
    struct Case {
        int mode;
        int kind;
        RECT box;
        int pixels;
    };
    // Two 4x4 squares overlapping in a 2x2 square.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {2, 2, 4, 4}, 4},   {RGN_OR, COMPLEXREGION, {0, 0, 6, 6}, 28},
        {RGN_XOR, COMPLEXREGION, {0, 0, 6, 6}, 24}, {RGN_DIFF, COMPLEXREGION, {0, 0, 4, 4}, 12},
        {RGN_COPY, SIMPLEREGION, {0, 0, 4, 4}, 16},
    };
    for (const Case& k : cases) {
        HRGN a = CreateRectRgn(0, 0, 4, 4);
        HRGN b = CreateRectRgn(2, 2, 6, 6);
        // CombineRgn writes into an existing region and does not create one, so an empty region
        // serves as the target.
        HRGN result = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(result, a, b, k.mode), k.kind) << k.mode;
        const RECT box = Box(result);
        EXPECT_EQ(box.left, k.box.left);
        EXPECT_EQ(box.bottom, k.box.bottom);
        int pixels = 0;
        // Counting pixels over an 8 x 8 grid, wider than both squares, catches a wrong shape that
        // happens to have the right box.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pixels += PtInRegion(result, x, y) ? 1 : 0;
        EXPECT_EQ(pixels, k.pixels) << k.mode;
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(result);
    }
    HRGN a = CreateRectRgn(0, 0, 1, 1);
    // The target may also be a source. A null second region is an error for RGN_AND, while a
    // region less itself is a valid empty result and not a failure.
    EXPECT_EQ(CombineRgn(a, a, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(CombineRgn(a, a, a, RGN_DIFF), NULLREGION);
    DeleteObject(a);
}

TEST(GdiRegions, ShapedRegionsLeaveOutTheirRightAndBottomEdge) {
    HRGN rect = CreateRectRgn(1, 1, 4, 3);
    EXPECT_TRUE(PtInRegion(rect, 3, 2));
    EXPECT_FALSE(PtInRegion(rect, 4, 2));
    EXPECT_FALSE(PtInRegion(rect, 3, 3));

    // The slanted side is x + y = 8. (3, 3) sums to 6 and is inside; (4, 4) sums to 8, lies on
    // that side and is left out.
    const POINT triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    HRGN polygon = CreatePolygonRgn(triangle, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(polygon, 0, 0));
    EXPECT_TRUE(PtInRegion(polygon, 6, 0));
    EXPECT_FALSE(PtInRegion(polygon, 4, 4));
    EXPECT_TRUE(PtInRegion(polygon, 3, 3));

    HRGN ellipse = CreateEllipticRgn(0, 0, 10, 6);
    const RECT box = Box(ellipse);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 6);
    EXPECT_FALSE(PtInRegion(ellipse, 0, 0));
    EXPECT_TRUE(PtInRegion(ellipse, 5, 3));

    // The last two arguments are the full width and height of the corner ellipse, so each corner
    // has a radius of 2. That removes (0, 0) but leaves the middle of each side whole.
    HRGN round = CreateRoundRectRgn(0, 0, 10, 10, 4, 4);
    EXPECT_FALSE(PtInRegion(round, 0, 0));
    EXPECT_TRUE(PtInRegion(round, 0, 5));
    EXPECT_TRUE(PtInRegion(round, 5, 0));
    // OffsetRgn moves the region in place and returns its kind. The edge pixel (0, 5) is now at
    // (5, 10).
    EXPECT_EQ(OffsetRgn(round, 5, 5), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(round, 5, 10));

    RECT inside{2, 2, 3, 3}, outside{20, 20, 30, 30};
    EXPECT_TRUE(RectInRegion(rect, &inside));
    EXPECT_FALSE(RectInRegion(rect, &outside));
    HRGN same = CreateRectRgn(1, 1, 4, 3);
    // Equality is about the area covered, so two separate handles with the same rectangle are
    // equal.
    EXPECT_TRUE(EqualRgn(rect, same));
    for (HRGN r : {rect, polygon, ellipse, round, same})
        DeleteObject(r);
}

TEST(GdiRegions, GetRegionDataListsTheBands) {
    // The two rectangles form an L: four columns wide in rows 0 and 1, two columns wide in rows 2
    // and 3. The change of width at row 2 splits it into two bands of one rectangle each.
    HRGN a = CreateRectRgn(0, 0, 4, 2);
    HRGN b = CreateRectRgn(0, 2, 2, 4);
    CombineRgn(a, a, b, RGN_OR);
    // With a null buffer the call returns the bytes needed, here the header and two RECTs.
    const DWORD size = GetRegionData(a, 0, nullptr);
    EXPECT_EQ(size, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
    std::vector<uint8_t> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    ASSERT_EQ(GetRegionData(a, size, data), size);
    EXPECT_EQ(data->rdh.nCount, 2u);
    EXPECT_EQ(data->rdh.iType, static_cast<DWORD>(RDH_RECTANGLES));
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    // Bands are listed from top to bottom, so the second rectangle is the narrow lower one.
    EXPECT_EQ(rects[1].right, 2);
    // A buffer one byte short gives 0 and not a partial list.
    EXPECT_EQ(GetRegionData(a, size - 1, data), 0u);
    DeleteObject(a);
    DeleteObject(b);
}

TEST(GdiRegions, FillFrameAndInvertPaintRegions) {
    DibCanvas c(6, 5);
    c.Fill(kWhite);
    HRGN region = CreateRectRgn(0, 0, 5, 4);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The frame is drawn inside the region, one pixel thick on each side, so columns 0 to 4 and
    // rows 0 to 3 are its outer limits.
    ASSERT_TRUE(FrameRgn(c.Dc(), region, black, 1, 1));
    EXPECT_EQ(c.Mask(kWhite), (Rows{"#####.", "#...#.", "#...#.", "#####.", "......"}));
    // Inverting flips every bit of the pixel, the alpha byte too.
    ASSERT_TRUE(InvertRgn(c.Dc(), region));
    EXPECT_EQ(c.Picture({{kWhite, '.'}, {0xFFFFFFFF, 'w'}, {0xFF000000, 'k'}}),
              (Rows{"wwwww.", "wkkkw.", "wkkkw.", "wwwww.", "......"}));
    c.Fill(kWhite);
    SetViewportOrgEx(c.Dc(), 1, 1, nullptr);  // regions drawn in logical coordinates
    // The region still holds columns 0 to 4 and rows 0 to 3; the viewport origin moves the
    // painting to columns 1 to 5 and rows 1 to 4.
    ASSERT_TRUE(FillRgn(c.Dc(), region, black));
    EXPECT_EQ(c.Mask(kWhite), (Rows{"......", ".#####", ".#####", ".#####", ".#####"}));
    DeleteObject(region);
}

TEST(GdiClipping, ClipCombinationsLimitDrawing) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*clip)(HDC);
        Rows expected;
    };
    const Case cases[] = {
        {"intersect",
         [](HDC dc) { IntersectClipRect(dc, 1, 1, 3, 3); },
         {"....", ".##.", ".##.", "...."}},
        {"exclude",
         [](HDC dc) { ExcludeClipRect(dc, 1, 0, 3, 4); },
         {"#..#", "#..#", "#..#", "#..#"}},
        {"select then and",
         [](HDC dc) {
             HRGN a = CreateRectRgn(0, 0, 2, 4);
             HRGN b = CreateRectRgn(1, 1, 4, 3);
             // The DC keeps its own copy of the clip region, so both handles can be deleted before
             // anything is drawn.
             SelectClipRgn(dc, a);
             // Columns 0 and 1 meet columns 1 to 3 in column 1 only, and rows 1 and 2 limit it
             // further, which leaves two pixels.
             ExtSelectClipRgn(dc, b, RGN_AND);
             DeleteObject(a);
             DeleteObject(b);
         },
         {"....", ".#..", ".#..", "...."}},
        {"or without clip keeps all",
         [](HDC dc) {
             HRGN a = CreateRectRgn(0, 0, 1, 1);
             // A DC without a clip counts as one that lets the whole surface through, so adding
             // one pixel to it changes nothing.
             ExtSelectClipRgn(dc, a, RGN_OR);
             DeleteObject(a);
         },
         {"####", "####", "####", "####"}},
        {"xor",
         [](HDC dc) {
             HRGN a = CreateRectRgn(0, 0, 2, 2);
             HRGN b = CreateRectRgn(1, 1, 3, 3);
             SelectClipRgn(dc, a);
             // The two 2 x 2 squares share only pixel (1, 1), which XOR removes: it becomes the
             // gap in the second row.
             ExtSelectClipRgn(dc, b, RGN_XOR);
             DeleteObject(a);
             DeleteObject(b);
         },
         {"##..", "#.#.", ".##.", "...."}},
        {"diff",
         [](HDC dc) {
             HRGN a = CreateRectRgn(1, 1, 3, 3);
             // The subtraction starts from the whole surface, since no clip was set, and so cuts a
             // hole in its middle.
             ExtSelectClipRgn(dc, a, RGN_DIFF);
             DeleteObject(a);
         },
         {"####", "#..#", "#..#", "####"}},
        {"removed",
         [](HDC dc) {
             IntersectClipRect(dc, 0, 0, 1, 1);
             // A null region removes the clip altogether; it does not set an empty one, which
             // would let nothing through.
             SelectClipRgn(dc, nullptr);
         },
         {"####", "####", "####", "####"}},
    };
    for (const Case& k : cases) {
        // A new canvas for each case starts without a clip, so no case inherits the previous
        // one's.
        DibCanvas c(4, 4);
        c.Fill(kWhite);
        k.clip(c.Dc());
        const RECT all{0, 0, 4, 4};
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        HRGN whole = CreateRectRgnIndirect(&all);
        FillRgn(c.Dc(), whole, black);
        DeleteObject(whole);
        EXPECT_EQ(c.Mask(kWhite), k.expected) << k.name;
    }
}

TEST(GdiClipping, QueriesReportTheClip) {
    DibCanvas c(10, 10);
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(c.Dc(), copy), 0);
    EXPECT_EQ(IntersectClipRect(c.Dc(), 2, 2, 5, 5), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(c.Dc(), copy), 1);
    RECT box = Box(copy);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 5);
    RECT clipBox{};
    EXPECT_EQ(GetClipBox(c.Dc(), &clipBox), SIMPLEREGION);
    EXPECT_EQ(clipBox.bottom, 5);
    // The clip covers columns and rows 2 to 4. The first rectangle meets it in the single pixel
    // (4, 4); the second starts at 5, the edge that is left out.
    const RECT visible{4, 4, 8, 8}, hidden{5, 5, 8, 8};
    EXPECT_TRUE(RectVisible(c.Dc(), &visible));
    EXPECT_FALSE(RectVisible(c.Dc(), &hidden));
    EXPECT_TRUE(PtVisible(c.Dc(), 4, 4));
    EXPECT_FALSE(PtVisible(c.Dc(), 5, 4));
    // Clip rectangles are logical; clip regions are in device pixels.
    SetViewportOrgEx(c.Dc(), 3, 0, nullptr);
    // With the origin at 3, logical columns -1 to 0 are device columns 2 to 3, so the clip loses
    // its first column and is still one rectangle.
    EXPECT_EQ(ExcludeClipRect(c.Dc(), -1, 0, 0, 10), SIMPLEREGION);
    GetClipRgn(c.Dc(), copy);
    box = Box(copy);
    EXPECT_EQ(box.left, 3);
    // This removes device pixel (3, 3), the middle of the clip's left column. The notch means one
    // rectangle can no longer describe it.
    EXPECT_EQ(ExcludeClipRect(c.Dc(), 0, 3, 1, 4), COMPLEXREGION);
    // A null region is accepted only with RGN_COPY, where it removes the clip.
    EXPECT_EQ(ExtSelectClipRgn(c.Dc(), nullptr, RGN_AND), ERROR);
    EXPECT_EQ(GetClipRgn(nullptr, copy), -1);
    DeleteObject(copy);
}

TEST(GdiPaths, PathsFillStrokeAndBecomeRegions) {
    DibCanvas c(8, 6);
    c.Fill(kWhite);
    // No BeginPath has been called yet, so there is nothing to end.
    EXPECT_FALSE(EndPath(c.Dc()));
    ASSERT_TRUE(BeginPath(c.Dc()));
    MoveToEx(c.Dc(), 1, 1, nullptr);
    LineTo(c.Dc(), 6, 1);
    LineTo(c.Dc(), 6, 4);
    LineTo(c.Dc(), 1, 4);
    ASSERT_TRUE(CloseFigure(c.Dc()));
    ASSERT_TRUE(EndPath(c.Dc()));
    EXPECT_EQ(c.Mask(kWhite)[1], "........");  // recorded, not drawn
    SelectObject(c.Dc(), GetStockObject(BLACK_BRUSH));
    // The figure runs from 1 to 6 and from 1 to 4, and the fill leaves out the right and bottom
    // edge: columns 1 to 5, rows 1 to 3.
    ASSERT_TRUE(FillPath(c.Dc()));
    EXPECT_EQ(c.Mask(kWhite),
              (Rows{"........", ".#####..", ".#####..", ".#####..", "........", "........"}));
    EXPECT_FALSE(FillPath(c.Dc()));  // the path went with the fill

    c.Fill(kWhite);
    BeginPath(c.Dc());
    Rectangle(c.Dc(), 1, 1, 7, 5);
    EndPath(c.Dc());
    // A Rectangle in a path stops one short of its right and bottom arguments, so the stroke lands
    // on columns 1 and 6 and rows 1 and 4.
    ASSERT_TRUE(StrokePath(c.Dc()));
    EXPECT_EQ(c.Mask(kWhite),
              (Rows{"........", ".######.", ".#....#.", ".#....#.", ".######.", "........"}));

    BeginPath(c.Dc());
    Ellipse(c.Dc(), 0, 0, 8, 6);
    EndPath(c.Dc());
    // The region belongs to the caller, who must delete it. Making it uses up the path, so the
    // second call below returns null.
    HRGN region = PathToRegion(c.Dc());
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(PtInRegion(region, 4, 3));
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_EQ(PathToRegion(c.Dc()), nullptr);
    DeleteObject(region);

    // A path as the clip.
    c.Fill(kWhite);
    BeginPath(c.Dc());
    Rectangle(c.Dc(), 0, 0, 3, 3);
    EndPath(c.Dc());
    // In the path this rectangle runs from 0 to 2. Taken as a region it loses its right and bottom
    // edge again, so only columns and rows 0 and 1 let the fill through.
    ASSERT_TRUE(SelectClipPath(c.Dc(), RGN_COPY));
    const RECT all{0, 0, 8, 6};
    FillRect(c.Dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Mask(kWhite)[0], "##......");
    EXPECT_EQ(c.Mask(kWhite)[2], "........");
}

// Rectangles on whole pixels: touching ones join, overlapping ones keep the fill rule's
// answer in their overlap (alternate leaves it out, winding counts the directions).
TEST(GdiPaths, RectanglePathRegionsFollowTheFillRule) {
    struct Case {
        const char* name;
        int fillMode;
        std::vector<std::vector<POINT>> polygons;
        int pixels;
        POINT inside, outside;
    };
    const std::vector<POINT> left{{1, 1}, {3, 1}, {3, 4}, {1, 4}};
    const std::vector<POINT> right{{3, 1}, {5, 1}, {5, 4}, {3, 4}};
    const std::vector<POINT> first{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const std::vector<POINT> second{{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    // The same square as second with its corners in the opposite order. Its overlap with first
    // counts +1 and -1, which is zero and so outside under winding.
    const std::vector<POINT> secondBack{{2, 2}, {2, 6}, {6, 6}, {6, 2}};
    // The touching boxes add up to 6 + 6 = 12 pixels. The overlap is 2 x 2: counted once it gives
    // 16 + 16 - 4 = 28, and left out 28 - 4 = 24.
    const Case cases[] = {
        {"touching", ALTERNATE, {left, right}, 12, {3, 2}, {5, 2}},
        {"overlap, alternate", ALTERNATE, {first, second}, 24, {1, 1}, {3, 3}},
        {"overlap, winding", WINDING, {first, second}, 28, {3, 3}, {7, 7}},
        {"overlap against, winding", WINDING, {first, secondBack}, 24, {5, 5}, {3, 3}},
    };
    for (const Case& k : cases) {
        DibCanvas c(8, 8);
        SetPolyFillMode(c.Dc(), k.fillMode);
        BeginPath(c.Dc());
        // Each Polygon adds a closed figure to the one open path, so the fill rule sees both
        // figures together and not one after the other.
        for (const std::vector<POINT>& polygon : k.polygons)
            Polygon(c.Dc(), polygon.data(), static_cast<int>(polygon.size()));
        EndPath(c.Dc());
        HRGN region = PathToRegion(c.Dc());
        ASSERT_NE(region, nullptr) << k.name;
        int pixels = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                pixels += PtInRegion(region, x, y) ? 1 : 0;
        }
        EXPECT_EQ(pixels, k.pixels) << k.name;
        EXPECT_TRUE(PtInRegion(region, k.inside.x, k.inside.y)) << k.name;
        EXPECT_FALSE(PtInRegion(region, k.outside.x, k.outside.y)) << k.name;
        DeleteObject(region);
    }
}

TEST(GdiPaths, StrokeAndFillPathAndAbort) {
    DibCanvas c(6, 6);
    c.Fill(kGrey());
    SelectObject(c.Dc(), GetStockObject(WHITE_BRUSH));
    BeginPath(c.Dc());
    const POINT triangle[] = {{0, 0}, {5, 0}, {0, 5}};
    Polygon(c.Dc(), triangle, 3);
    EndPath(c.Dc());
    // Unlike the region calls, this one draws the outline too: the default black pen covers the
    // edge, and the white brush fills the rest.
    ASSERT_TRUE(StrokeAndFillPath(c.Dc()));
    EXPECT_EQ(c.Raw(0, 0), 0u);       // outline
    EXPECT_EQ(c.Raw(1, 1), kWhite);   // fill
    EXPECT_EQ(c.Raw(5, 5), kGrey());  // outside
    BeginPath(c.Dc());
    LineTo(c.Dc(), 3, 3);
    // Aborting throws away the path being recorded, so there is no path left for StrokePath.
    ASSERT_TRUE(AbortPath(c.Dc()));
    EXPECT_FALSE(StrokePath(c.Dc()));
}

}  // namespace
