// Coordinate spaces: origins, extents, map modes, world transforms and mirrored layouts.
#include <cmath>

#include "platform/win32/gdi.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using qx::test::DibCanvas;
using Rows = std::vector<std::string>;

// Checks how a device context turns logical points into device pixels: a test sets up a mapping,
// then compares LPtoDP, DPtoLP, PtVisible, drawn shapes or blits with coordinates worked out by
// hand. Points pass through the world transform first, then the window and viewport mapping.
// ToDevice is the shared way from logical to device space; a failed conversion is recorded there,
// but the test goes on with the point it has. Drawing tests read pixels back from a DibCanvas,
// which ties the mapping to what is painted. Canvases are local to a test or loop pass, so no
// mapping carries over to the next case.
POINT ToDevice(HDC dc, int x, int y) {
    POINT p{x, y};
    EXPECT_TRUE(LPtoDP(dc, &p, 1));
    return p;
}

TEST(GdiTransforms, OriginsExtentsAndMapModesMapPoints) {
    struct Case {
        const char* name;
        void (*setup)(HDC);
        POINT logical;
        POINT device;
    };
    // The metric rows rely on 96 pixels to the inch: 254 tenths of a millimetre and 1440 twips are
    // both one inch, so both give 96. MM_LOMETRIC counts y upwards, which is why logical -254
    // lands on device +96.
    const Case cases[] = {
        {"origins",
         [](HDC dc) {
             // Device is logical minus window origin plus viewport origin: 0 - 3 + 10 = 7 and 0 -
             // 4 + 20 = 16.
             SetViewportOrgEx(dc, 10, 20, nullptr);
             SetWindowOrgEx(dc, 3, 4, nullptr);
         },
         {0, 0},
         {7, 16}},
        {"extents ignored in MM_TEXT",
         [](HDC dc) {
             // MM_TEXT fixes the scale at one pixel per unit, so these 2:1 extents must leave (10,
             // 10) where it is.
             SetWindowExtEx(dc, 100, 100, nullptr);
             SetViewportExtEx(dc, 50, 50, nullptr);
         },
         {10, 10},
         {10, 10}},
        {"anisotropic",
         [](HDC dc) {
             SetMapMode(dc, MM_ANISOTROPIC);
             SetWindowExtEx(dc, 100, 100, nullptr);
             // The negative extent turns the y axis over and the viewport origin brings the result
             // back into view: 20 * 50 / 100 = 10 and 40 * -25 / 100 + 50 = 40.
             SetViewportExtEx(dc, 50, -25, nullptr);
             SetViewportOrgEx(dc, 0, 50, nullptr);
         },
         {20, 40},
         {10, 40}},
        {"isotropic keeps the aspect",
         [](HDC dc) {
             SetMapMode(dc, MM_ISOTROPIC);
             // The window extent goes in before the viewport extent, because MM_ISOTROPIC adjusts
             // the viewport to keep the units square. Of the scales 40 / 10 and 20 / 10 the
             // smaller one holds on both axes, so 5 becomes 10.
             SetWindowExtEx(dc, 10, 10, nullptr);
             SetViewportExtEx(dc, 40, 20, nullptr);
         },
         {5, 5},
         {10, 10}},
        {"low metric: tenths of a millimetre, y up",
         [](HDC dc) { SetMapMode(dc, MM_LOMETRIC); },
         {254, -254},
         {96, 96}},
        {"twips", [](HDC dc) { SetMapMode(dc, MM_TWIPS); }, {1440, 0}, {96, 0}},
        {"world rotation",
         [](HDC dc) {
             SetGraphicsMode(dc, GM_ADVANCED);
             // The fields are eM11, eM12, eM21, eM22, eDx, eDy, with x' = x * eM11 + y * eM21 +
             // eDx and y' = x * eM12 + y * eM22 + eDy. That takes (3, 0) to (0, 3).
             const XFORM quarter{0, 1, -1, 0, 0, 0};
             SetWorldTransform(dc, &quarter);
         },
         {3, 0},
         {0, 3}},
        {"world then viewport",
         [](HDC dc) {
             SetGraphicsMode(dc, GM_ADVANCED);
             // The world step runs before the viewport origin is added: x is 3 * 2 + 1 = 7 and y
             // is 1 * 2 + 5 = 7.
             const XFORM scale{2, 0, 0, 2, 1, 0};
             SetWorldTransform(dc, &scale);
             SetViewportOrgEx(dc, 0, 5, nullptr);
         },
         {3, 1},
         {7, 7}},
        {"mirrored layout", [](HDC dc) { SetLayout(dc, LAYOUT_RTL); }, {0, 0}, {9, 0}},
    };
    for (const Case& k : cases) {
        DibCanvas c(10, 10);
        k.setup(c.Dc());
        const POINT p = ToDevice(c.Dc(), k.logical.x, k.logical.y);
        EXPECT_EQ(p.x, k.device.x) << k.name;
        EXPECT_EQ(p.y, k.device.y) << k.name;
        POINT back = p;
        ASSERT_TRUE(DPtoLP(c.Dc(), &back, 1)) << k.name;
        // The way back gets two units of slack, since device points are whole pixels and a pixel
        // can span several logical units, about 2.6 in MM_LOMETRIC.
        EXPECT_NEAR(back.x, k.logical.x, 2) << k.name;
        EXPECT_NEAR(back.y, k.logical.y, 2) << k.name;
    }
}

TEST(GdiTransforms, WorldTransformsNeedTheAdvancedMode) {
    DibCanvas c(4, 4);
    const XFORM shift{1, 0, 0, 1, 2, 0};
    // In the compatible mode a world transform can be neither set nor multiplied, while the reset
    // to identity is accepted.
    EXPECT_FALSE(SetWorldTransform(c.Dc(), &shift));
    EXPECT_FALSE(ModifyWorldTransform(c.Dc(), &shift, MWT_LEFTMULTIPLY));
    EXPECT_TRUE(ModifyWorldTransform(c.Dc(), nullptr, MWT_IDENTITY));
    // The return value is the mode being replaced, or 0 when the change is refused.
    EXPECT_EQ(SetGraphicsMode(c.Dc(), GM_ADVANCED), GM_COMPATIBLE);
    ASSERT_TRUE(SetWorldTransform(c.Dc(), &shift));
    // A matrix without an inverse is refused, and the earlier shift has to stay in force, as the
    // sums below build on it.
    const XFORM singular{0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(SetWorldTransform(c.Dc(), &singular));
    const XFORM twice{2, 0, 0, 2, 0, 0};
    ASSERT_TRUE(ModifyWorldTransform(c.Dc(), &twice, MWT_RIGHTMULTIPLY));  // shift, then scale
    XFORM now{};
    GetWorldTransform(c.Dc(), &now);
    // The shift of 2 is doubled by the scale that follows it: 2 * 2 = 4.
    EXPECT_FLOAT_EQ(now.eDx, 4);
    EXPECT_FLOAT_EQ(now.eM11, 2);
    ASSERT_TRUE(ModifyWorldTransform(c.Dc(), &shift, MWT_LEFTMULTIPLY));  // shift first
    GetWorldTransform(c.Dc(), &now);
    // The new shift runs ahead of the matrix already there, so its 2 is doubled and joins the old
    // offset: 2 * 2 + 4 = 8.
    EXPECT_FLOAT_EQ(now.eDx, 8);
    // Back to the compatible mode only without a world transform.
    EXPECT_EQ(SetGraphicsMode(c.Dc(), GM_COMPATIBLE), 0);
    ASSERT_TRUE(ModifyWorldTransform(c.Dc(), nullptr, MWT_IDENTITY));
    EXPECT_EQ(SetGraphicsMode(c.Dc(), GM_COMPATIBLE), GM_ADVANCED);
    XFORM combined{};
    ASSERT_TRUE(CombineTransform(&combined, &shift, &twice));
    EXPECT_FLOAT_EQ(combined.eDx, 4);
}

TEST(GdiTransforms, ShapesFollowTheMapping) {
    DibCanvas c(8, 8);
    c.Fill(0x00FFFFFF);
    SetMapMode(c.Dc(), MM_ANISOTROPIC);
    SetWindowExtEx(c.Dc(), 1, 1, nullptr);
    SetViewportExtEx(c.Dc(), 2, 2, nullptr);
    // With a null pen the fill stops one pixel short of the right and bottom edges, so the device
    // box (2, 2) to (6, 6) inks columns and rows 2 to 4.
    SelectObject(c.Dc(), GetStockObject(NULL_PEN));
    SelectObject(c.Dc(), GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Rectangle(c.Dc(), 1, 1, 3, 3));  // device (2, 2) to (6, 6)
    EXPECT_EQ(c.Mask(0x00FFFFFF), (Rows{"........", "........", "..###...", "..###...", "..###...",
                                        "........", "........", "........"}));

    // A quarter turn about the origin, moved back into view.
    DibCanvas r(8, 8);
    r.Fill(0x00FFFFFF);
    SetGraphicsMode(r.Dc(), GM_ADVANCED);
    // This gives x' = 8 - y and y' = x, so the 6 by 2 bar lands between columns 6 and 8 and rows 0
    // and 6. Without the 8 it would fall left of column 0.
    const XFORM quarter{0, 1, -1, 0, 8, 0};
    SetWorldTransform(r.Dc(), &quarter);
    SelectObject(r.Dc(), GetStockObject(NULL_PEN));
    SelectObject(r.Dc(), GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Rectangle(r.Dc(), 0, 0, 6, 2));  // a wide bar becomes a tall one
    // Column 7 measures the bar's height and row 1 its width. The limits are loose, so the test
    // does not pin down which edge pixels are inked.
    int inkRows = 0, inkColumns = 0;
    for (int y = 0; y < 8; ++y)
        inkRows += r.Raw(7, y) == 0 ? 1 : 0;
    for (int x = 0; x < 8; ++x)
        inkColumns += r.Raw(x, 1) == 0 ? 1 : 0;
    EXPECT_GE(inkRows, 4);
    EXPECT_LE(inkColumns, 2);
}

TEST(GdiTransforms, MirroredLayoutMapsXToWidthLessOneLessX) {
    DibCanvas c(10, 3);
    c.Fill(0x00FFFFFF);
    EXPECT_EQ(SetLayout(c.Dc(), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED), 0u);
    EXPECT_EQ(GetLayout(c.Dc()),
              static_cast<DWORD>(LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED));
    SelectObject(c.Dc(), GetStockObject(NULL_PEN));
    SelectObject(c.Dc(), GetStockObject(BLACK_BRUSH));
    // Corners (0, 0) and (4, 3) land on device columns 9 and 5: the shape covers 5 to 7.
    ASSERT_TRUE(Rectangle(c.Dc(), 0, 0, 4, 3));
    EXPECT_EQ(c.Mask(0x00FFFFFF)[0], ".....###..");
    // Blits are placed as the exact mirror image of their logical rectangle.
    DibCanvas source(2, 1);
    // The values 1 and 2 tell the source pixels apart. Logical columns 0 and 1 mirror to 9 and 8,
    // so both blits fill the same two columns and the orientation flag decides just the order
    // within them.
    source.SetRaw(0, 0, 1);
    source.SetRaw(1, 0, 2);
    ASSERT_TRUE(BitBlt(c.Dc(), 0, 2, 2, 1, source.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(c.Raw(8, 2), 1u);  // orientation preserved
    EXPECT_EQ(c.Raw(9, 2), 2u);
    SetLayout(c.Dc(), LAYOUT_RTL);
    ASSERT_TRUE(BitBlt(c.Dc(), 0, 2, 2, 1, source.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(c.Raw(9, 2), 1u);  // mirrored with the layout
    EXPECT_EQ(GetLayout(nullptr), GDI_ERROR);
}

// Calls that map single points (PtVisible here) agree with LPtoDP's matrix in every mode,
// the plain moves included, out to the ends of the coordinate range.
TEST(GdiTransforms, SinglePointsMapAsLPtoDPDoes) {
    struct Case {
        const char* name;
        void (*setup)(HDC);
    };
    const Case cases[] = {
        {"none", [](HDC) {}},
        {"origins",
         [](HDC dc) {
             SetViewportOrgEx(dc, 10, 20, nullptr);
             SetWindowOrgEx(dc, -3, 4, nullptr);
         }},
        {"far origins, clamped points",
         [](HDC dc) {
             // Logical x of 0 would map to 2000000000 + 2000000000 = 4000000000, beyond a 32-bit
             // int, so both calls also have to agree on results that do not fit.
             SetViewportOrgEx(dc, 2000000000, -2000000000, nullptr);
             SetWindowOrgEx(dc, -2000000000, 2000000000, nullptr);
         }},
        {"far origins",
         [](HDC dc) {
             SetViewportOrgEx(dc, 2000000000, -2000000000, nullptr);
             // The huge origins nearly cancel, leaving a move of +5 in x and -10 in y, so (-5, 11)
             // lands on (0, 1). Single-precision floats step by 128 at this size and would lose
             // that move.
             SetWindowOrgEx(dc, 1999999995, -1999999990, nullptr);
         }},
        {"identity world",
         [](HDC dc) {
             SetGraphicsMode(dc, GM_ADVANCED);
             SetViewportOrgEx(dc, 5, 6, nullptr);
         }},
        {"moved world",
         [](HDC dc) {
             SetGraphicsMode(dc, GM_ADVANCED);
             // The fractions bring in rounding: LPtoDP and PtVisible must round 2.5 and -1.25 to
             // the same pixel.
             const XFORM moved{1, 0, 0, 1, 2.5f, -1.25f};
             SetWorldTransform(dc, &moved);
         }},
        {"anisotropic",
         [](HDC dc) {
             SetMapMode(dc, MM_ANISOTROPIC);
             SetWindowExtEx(dc, 3, 2, nullptr);
             SetViewportExtEx(dc, 5, 7, nullptr);
         }},
        {"mirrored", [](HDC dc) { SetLayout(dc, LAYOUT_RTL); }},
    };
    const POINT points[] = {{0, 0}, {7, 3}, {-5, 11}, {19, 19}, {2000000000, -2000000000}};
    for (const Case& c : cases) {
        DibCanvas canvas(20, 20);
        c.setup(canvas.Dc());
        for (const POINT& logical : points) {
            const POINT device = ToDevice(canvas.Dc(), logical.x, logical.y);
            const bool inside = device.x >= 0 && device.x < 20 && device.y >= 0 && device.y < 20;
            // The clip shrinks to the one pixel LPtoDP named, so PtVisible holds just when it maps
            // there too. Points off the canvas get an empty region, which also keeps device.x + 1
            // from overflowing near the end of the int range.
            HRGN pixel = inside ? CreateRectRgn(device.x, device.y, device.x + 1, device.y + 1)
                                : CreateRectRgn(0, 0, 0, 0);
            SelectClipRgn(canvas.Dc(), pixel);
            // SelectClipRgn works with a copy of the region, so the handle can go at once.
            DeleteObject(pixel);
            EXPECT_EQ(PtVisible(canvas.Dc(), logical.x, logical.y) != FALSE, inside)
                << c.name << " " << logical.x << "," << logical.y;
            for (const POINT& next :
                 {POINT{logical.x + 1, logical.y}, POINT{logical.x, logical.y + 1}}) {
                const POINT other = ToDevice(canvas.Dc(), next.x, next.y);
                // Two logical neighbours can share a device pixel, and then the neighbour is
                // rightly visible.
                if (other.x == device.x && other.y == device.y) continue;
                EXPECT_FALSE(PtVisible(canvas.Dc(), next.x, next.y)) << c.name;
            }
        }
    }
}

}  // namespace
