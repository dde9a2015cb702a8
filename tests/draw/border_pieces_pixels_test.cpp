// The general strategy's pixels over a table of borders, checked against references recorded
// from the renderer that filled the whole ring once for every piece: any change in how the
// pieces are put together must leave every pixel as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "draw/border/border_renderer.h"
#include "draw/border/round_border.h"
#include "foundation/counted_ref.h"
#include "tests/draw/gdi_canvas.h"

using namespace qx_test;

namespace {

// Red sits in the lowest byte of these values, so 0x0000FF is red and 0xFF0000 is blue.
constexpr ColourValue kRedValue(0x0000FF);
constexpr ColourValue kBlueValue(0xFF0000);
constexpr ColourValue kGreenValue(0x00C000);
constexpr ColourValue kGreyValue(0x606060);

// The order is also the index into the four-element arrays of widths, colours and styles, so
// reordering the names would silently give every table below to different sides.
enum ESide { kTop, kLeft, kBottom, kRight };

// The pointer leads into the border itself, so writing through it changes the border. The right
// side is returned after the switch, which gives every path a return value.
STBorderSide* pSide(IRoundBorder* border, ESide side) {
    switch (side) {
        case kTop:
            return border->pGetTopSide();
        case kLeft:
            return border->pGetLeftSide();
        case kBottom:
            return border->pGetBottomSide();
        case kRight:
            break;
    }
    return border->pGetRightSide();
}

// Four visible sides: thickness, colour and style per side (top, left, bottom, right), one
// corner kind and radii for all.
CXCountedRef<IRoundBorder> MakeBorder(const double (&widths)[4], const ColourValue (&colours)[4],
                                      const int32_t (&styles)[4], int32_t corner, double vertical,
                                      double horizontal) {
    auto border = CXCountedRef<IRoundBorder>::Adopt(new CRoundBorder());
    border->SetAllVisible(1);
    border->SetAllCorners(corner, vertical, horizontal);
    // The loop writes thickness, colour and style only. Visibility and corners were set for all
    // sides above, and a case that needs an exception changes the returned border afterwards.
    for (const ESide side : {kTop, kLeft, kBottom, kRight}) {
        STBorderSide* s = pSide(border.pGet(), side);
        s->dThickness = widths[side];
        s->colour = colours[side];
        s->nStyle = styles[side];
    }
    return border;
}

// Width and height give both the canvas size and the area hashed. White pixels count in the hash
// too, so enlarging a canvas changes its reference even when the border is drawn the same.
struct STCase {
    const char* name;
    int32_t width, height;
    // Draws on the canvas's context (one or more borders, clips, origins).
    std::function<void(CDrawContextGdi*)> draw;
    uint64_t reference;
};

void DrawOne(CDrawContextGdi* context, IRoundBorder* border, CDblRect rect) {
    // Guards the purpose of the table: a border simple enough for a single outline would take
    // another strategy, and its hash would then say nothing about how pieces are joined.
    EXPECT_EQ(CBorderRenderer(border, nullptr).nStrategyFor(&rect), CBorderRenderer::kGeneral);
    DrawBorder(context, &rect, border, nullptr);
}

// FNV-1a over the bitmap's pixels read back as 24-bit rows, padding left out; `drawn` tells
// whether any pixel is not white.
uint64_t nPixelHash(const GdiCanvas& canvas, int32_t width, int32_t height, bool* drawn) {
    // Rows of a 24-bit bitmap are padded to a multiple of four bytes. A width of 90 gives 270
    // bytes of pixels, and (270 + 3) & ~3 makes a row of 272.
    const int32_t stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for the rows from the top down. With a positive one the first row
    // would be the bottom of the image, and every reference would change with the order of the
    // bytes.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC probe = CreateCompatibleDC(nullptr);
    // GetDIBits needs a bitmap that is not selected into a device context, so it is taken out of
    // the surface for the read and put back afterwards. The probe context is only there for the
    // call.
    HBITMAP bitmap = canvas.surface->hDetachBitmap();
    const int rows = GetDIBits(probe, bitmap, 0, height, bits.data(), &info, DIB_RGB_COLORS);
    DeleteDC(probe);
    canvas.surface->ReattachBitmap();
    // The buffer starts as zeros, so rows that failed to be read would hash as black and also
    // count as drawn. This check reports such a read for what it is.
    EXPECT_EQ(rows, height);
    uint64_t hash = 0xcbf29ce484222325u;
    *drawn = false;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t i = 0; i < width * 3; ++i) {
            const uint8_t byte = bits[static_cast<size_t>(y) * stride + i];
            *drawn = *drawn || byte != 0xFF;
            // The exclusive or comes before the multiplication, as FNV-1a requires. The product
            // wraps modulo 2^64, which is well defined for an unsigned type.
            hash ^= byte;
            hash *= 0x100000001b3u;
        }
    }
    return hash;
}

const int32_t kAllSolid[4] = {border_styles::kSolid, border_styles::kSolid, border_styles::kSolid,
                              border_styles::kSolid};
// In side order this dashes the top and bottom and leaves the left and right solid, so a dashed
// and a solid side meet at every corner.
const int32_t kDashedAcross[4] = {border_styles::kDashed, border_styles::kSolid,
                                  border_styles::kDashed, border_styles::kSolid};
// Top and bottom share one colour, left and right the other, so each corner also joins two
// colours.
const ColourValue kTwoColours[4] = {kRedValue, kBlueValue, kRedValue, kBlueValue};
const ColourValue kFourColours[4] = {kRedValue, kBlueValue, kGreenValue, kGreyValue};

// The drawing functions run later, from the test, and each builds its own border, so no case
// depends on another. Rectangles are x, y, width and height: {5, 5, 200, 100} ends at 205 by 105,
// inside the 220 by 120 canvas.
std::vector<STCase> Cases() {
    std::vector<STCase> cases;
    cases.push_back({"dashed two colours, round 12", 220, 120,
                     [](CDrawContextGdi* c) {
                         auto b = MakeBorder({3, 3, 3, 3}, kTwoColours, kDashedAcross, 1, 12, 12);
                         DrawOne(c, b.pGet(), {5, 5, 200, 100});
                     },
                     0x4a581c5f8b93353du});
    cases.push_back({"four colours and widths, solid, radii differ", 140, 100,
                     [](CDrawContextGdi* c) {
                         auto b = MakeBorder({1, 2, 3, 4}, kFourColours, kAllSolid, 1, 10, 5);
                         // The top right corner gets radii of its own and the bottom left becomes
                         // square, while the other two keep 10 vertically and 5 horizontally.
                         b->pGetTopRightCorner()->dVerticalRadius = 8;
                         b->pGetTopRightCorner()->dHorizontalRadius = 20;
                         b->pGetBottomLeftCorner()->nKind = 0;
                         DrawOne(c, b.pGet(), {10, 10, 110, 70});
                     },
                     0x17cd68edf92aac9eu});
    cases.push_back(
        {"dotted all round, one colour", 120, 80,
         [](CDrawContextGdi* c) {
             // The sides are equal in width and colour, but their style is not solid, which keeps
             // this uniform border on the general strategy.
             const int32_t dotted[4] = {border_styles::kDotted, border_styles::kDotted,
                                        border_styles::kDotted, border_styles::kDotted};
             const ColourValue one[4] = {kGreenValue, kGreenValue, kGreenValue, kGreenValue};
             auto b = MakeBorder({2, 2, 2, 2}, one, dotted, 1, 10, 10);
             DrawOne(c, b.pGet(), {4, 4, 100, 60});
         },
         0xd926789753f7b759u});
    cases.push_back({"dash-dot, oversized radii, fractional rectangle", 110, 70,
                     [](CDrawContextGdi* c) {
                         const int32_t dashDot[4] = {
                             border_styles::kDashDot, border_styles::kDashed,
                             border_styles::kDashDot, border_styles::kDotted};
                         // Two vertical radii of 30 need 60 on a height of 47.75 and must shrink.
                         // Two horizontal ones of 40 need 80 and fit the width of 90.5.
                         auto b = MakeBorder({5, 4, 3, 2}, kFourColours, dashDot, 1, 30, 40);
                         DrawOne(c, b.pGet(), {3.5, 4.25, 90.5, 47.75});
                     },
                     0xc22ef30a4ee0a3bau});
    cases.push_back({"one pixel sides, dashed top, two colours", 90, 60,
                     [](CDrawContextGdi* c) {
                         const int32_t styles[4] = {border_styles::kDashed, border_styles::kSolid,
                                                    border_styles::kSolid, border_styles::kSolid};
                         auto b = MakeBorder({1, 1, 1, 1}, kTwoColours, styles, 1, 9, 9);
                         DrawOne(c, b.pGet(), {5, 5, 70, 40});
                     },
                     0x610e6affefe1f866u});
    cases.push_back({"square corners blended, dashed top, thick", 90, 70,
                     [](CDrawContextGdi* c) {
                         const int32_t styles[4] = {border_styles::kDashed, border_styles::kSolid,
                                                    border_styles::kSolid, border_styles::kSolid};
                         auto b = MakeBorder({10, 10, 10, 10}, kFourColours, styles, 0, 0, 0);
                         DrawOne(c, b.pGet(), {10, 10, 60, 40});
                     },
                     0x031d978edffd0423u});
    cases.push_back({"hidden left side, dashed bottom, odd size", 90, 60,
                     [](CDrawContextGdi* c) {
                         const int32_t styles[4] = {border_styles::kSolid, border_styles::kSolid,
                                                    border_styles::kDashed, border_styles::kSolid};
                         auto b = MakeBorder({3, 1, 5, 2}, kFourColours, styles, 1, 7, 3);
                         // Hidden only after MakeBorder, which shows all four sides. The side
                         // keeps its thickness of 1, its colour and its style.
                         b->pGetLeftSide()->bVisible = 0;
                         DrawOne(c, b.pGet(), {6, 7, 61, 37});
                     },
                     0x12b16657a1478822u});
    cases.push_back({"dashed hidden side of no thickness beside a visible top", 80, 60,
                     [](CDrawContextGdi* c) {
                         // Built by hand because MakeBorder would make every side visible. Here
                         // only the top is, and the dashed left side is given no thickness, so
                         // dashes measured by it have no length to advance along the corner.
                         auto b = CXCountedRef<IRoundBorder>::Adopt(new CRoundBorder());
                         b->SetAllCorners(1, 12.0, 12.0);
                         b->pGetTopSide()->bVisible = 1;
                         b->pGetTopSide()->dThickness = 3.0;
                         b->pGetLeftSide()->nStyle = border_styles::kDashed;
                         DrawOne(c, b.pGet(), {10, 10, 60, 40});
                     },
                     0xa51f0bf11ed1566eu});
    cases.push_back({"half opaque sides", 100, 70,
                     [](CDrawContextGdi* c) {
                         auto b = MakeBorder({4, 4, 4, 4}, kTwoColours, kDashedAcross, 1, 14, 14);
                         // With sides that let the background through, a pixel covered by two
                         // pieces is blended twice and comes out darker, so overlaps that opaque
                         // colours would hide show in the hash.
                         b->pGetTopSide()->nOpacity = 128;
                         b->pGetLeftSide()->nOpacity = 200;
                         DrawOne(c, b.pGet(), {8, 8, 80, 50});
                     },
                     0xc8a26b03fef3b5ccu});
    // The same border at several places, under a clip and after the view origin moves: what
    // one piece reuses from the last must not leak into the next border.
    cases.push_back({"same border at places, clipped, origin moved", 200, 150,
                     [](CDrawContextGdi* c) {
                         auto b = MakeBorder({3, 2, 3, 2}, kTwoColours, kDashedAcross, 1, 11, 9);
                         DrawOne(c, b.pGet(), {2, 2, 90, 60});
                         DrawOne(c, b.pGet(), {100, 2, 90, 60});
                         c->SaveState();
                         // The clip spans x 20 to 80 and y 80 to 130. The border drawn under it
                         // has its inner edges at x 12 and 98 and y 78 and 132, so its straight
                         // sides lie outside the clip.
                         const CIntRect clip(20, 80, 60, 50);
                         c->ClipToRect(&clip, 0);
                         DrawOne(c, b.pGet(), {10, 75, 90, 60});
                         // The clip has to go before the origin moves, or it would still limit the
                         // last border.
                         c->RestoreState();
                         const POINT origin{-100, -75};
                         c->SetViewOrigin(&origin);
                         DrawOne(c, b.pGet(), {2, 2, 90, 60});
                         const POINT back{0, 0};
                         c->SetViewOrigin(&back);
                     },
                     0xfea6ccccc72907c3u});
    return cases;
}

}  // namespace

// Every case gets a fresh canvas, and the checks do not stop the loop, so one run reports all the
// cases that differ.
TEST(BorderPiecesPixels, EveryPieceLeavesThePixelsOfTheWholeRingFill) {
    const bool print = std::getenv("QX_PRINT_BORDER_HASHES") != nullptr;
    for (const STCase& c : Cases()) {
        GdiCanvas canvas(c.width, c.height, 1);
        c.draw(canvas.context);
        bool drawn = false;
        const uint64_t hash = nPixelHash(canvas, c.width, c.height, &drawn);
        // Printed before the comparison, so a mismatching hash is shown as well. The sixteen
        // digits keep leading zeros and match the form of the references in the table.
        if (print) std::printf("%s: 0x%016llx\n", c.name, static_cast<unsigned long long>(hash));
        EXPECT_EQ(hash, c.reference) << c.name;
        // Something was drawn: a white canvas would also hash the same every time.
        EXPECT_TRUE(drawn) << c.name;
    }
}
