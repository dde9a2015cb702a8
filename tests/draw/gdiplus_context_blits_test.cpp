// The GDI+ drawing context's surface blits at constant alpha, its near-uniform triangle
// gradients and its single pixels on 24-bit bitmaps, checked on pixels.
#include <gtest/gtest.h>

#include <memory>

#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_pen.h"
#include "tests/draw/gdi_canvas.h"

namespace {

using qx_test::kRed;
using qx_test::kWhite;
using qx_test::SolidBrush;
using qx_test::SolidPen;

// The template lets one deleter serve contexts and surfaces, both of which are given up through
// Release and not by delete.
struct ReleaseObject {
    template <class T>
    void operator()(T* object) const {
        object->Release();
    }
};
using ContextRef = std::unique_ptr<IDrawContext, ReleaseObject>;
using SurfaceRef = std::unique_ptr<IDrawSurface, ReleaseObject>;

ContextRef BitmapContext(int32_t width, int32_t height, int32_t type = 4) {
    // The services object ends with this function, so the context it made has to keep working
    // without it.
    CDrawServices services(nullptr);
    const SIZE size{width, height};
    return ContextRef(services.pCreateBitmapContext(&size, type, 0x04));
}

PackedColour Read(IDrawContext* context, int32_t x, int32_t y) {
    PackedColour colour;
    const POINT at{x, y};
    EXPECT_TRUE(context->bReadPixel(&at, &colour)) << x << ", " << y;
    return colour;
}

void Fill(IDrawContext* context, COLORREF colour, int32_t width, int32_t height) {
    const CDrawBrush brush = SolidBrush(colour);
    const CIntRect all(0, 0, width, height);
    context->DrawRectFilled(&brush, nullptr, &all);
}

TEST(GdiPlusBlit, ConstantAlphaBlendsAndUnequalSizesAreClippedToTheDestination) {
    ContextRef source = BitmapContext(10, 10);
    Fill(source.get(), kRed, 10, 10);
    // The surface is held in a releasing pointer of its own and stays alive through the three
    // blits, as does the context it came from.
    SurfaceRef surface(source->pGetSurface());
    CBlitParams blend;
    blend.nFlags = CBlitParams::kBlendConstantAlpha;
    blend.nAlpha = 128;

    ContextRef same = BitmapContext(20, 20);
    Fill(same.get(), kWhite, 20, 20);
    const CDblRect from{0, 0, 10, 10};
    const CDblRect to{5, 5, 10, 10};
    same->BlitSurface(surface.get(), &from, &to, &blend);
    const PackedColour mixed = Read(same.get(), 8, 8);
    EXPECT_EQ(mixed.nAlpha, 255);
    EXPECT_EQ(mixed.nRed, 255);
    // Red over white at 128 / 255 leaves 255 x (1 - 128 / 255) = 127 of green and blue. Red is 255
    // on both sides and does not change; the tolerance of 2 covers rounding.
    EXPECT_NEAR(mixed.nGreen, 127, 2);
    EXPECT_NEAR(mixed.nBlue, 127, 2);
    EXPECT_EQ(Read(same.get(), 2, 2).nGreen, 255);

    // A smaller destination without stretching: the source at its size, cut at the edge.
    ContextRef clipped = BitmapContext(20, 20);
    Fill(clipped.get(), kWhite, 20, 20);
    const CDblRect small{5, 5, 4, 4};
    clipped->BlitSurface(surface.get(), &from, &small, &blend);
    EXPECT_NEAR(Read(clipped.get(), 6, 6).nGreen, 127, 2);
    // The destination covers pixels 5 to 8. Uncut, the 10 x 10 source would reach pixel 14 and
    // tint (10, 10).
    EXPECT_EQ(Read(clipped.get(), 10, 10).nGreen, 255);
    // Stretched, the whole source lands in it.
    CBlitParams stretch = blend;
    stretch.nFlags |= CBlitParams::kStretch;
    ContextRef stretched = BitmapContext(20, 20);
    Fill(stretched.get(), kWhite, 20, 20);
    stretched->BlitSurface(surface.get(), &from, &small, &stretch);
    // Pixel 8 is the last one of the destination in both directions, so the stretched source must
    // fill it to its far corner without passing it.
    EXPECT_NEAR(Read(stretched.get(), 8, 8).nGreen, 127, 2);
    EXPECT_EQ(Read(stretched.get(), 10, 10).nGreen, 255);
}

TEST(GdiPlusTriangle, NearlyEqualColoursFillOneSolidColour) {
    const POINT corners[] = {{0, 0}, {19, 0}, {0, 19}};
    // Channels differ by 3 at most between the corners. The whole triangle must then take the
    // first corner's black instead of a gradient.
    const ColourValue colours[] = {ColourValue{0x000000}, ColourValue{0x020301},
                                   ColourValue{0x010101}};
    ContextRef context = BitmapContext(20, 20);
    context->FillTriangleGradient(corners, colours, 128);
    // One probe near each corner: x + y is at most 14, inside the slanted edge at 19. The point
    // (18, 18) lies beyond that edge and stays transparent.
    for (const POINT p : {POINT{1, 1}, POINT{12, 2}, POINT{2, 12}}) {
        const PackedColour c = Read(context.get(), p.x, p.y);
        EXPECT_EQ(c.nAlpha, 128) << p.x << ", " << p.y;
        EXPECT_EQ(c.nRed | c.nGreen | c.nBlue, 0) << p.x << ", " << p.y;
    }
    EXPECT_EQ(Read(context.get(), 18, 18).nAlpha, 0);
    // Opaque, GDI's triangle gradient fills it.
    ContextRef opaque = BitmapContext(20, 20);
    // As COLORREF values these are red, green and blue, in the order of the corners.
    const ColourValue distinct[] = {ColourValue{0x0000FF}, ColourValue{0x00FF00},
                                    ColourValue{0xFF0000}};
    opaque->FillTriangleGradient(corners, distinct, 255);
    const PackedColour near0 = Read(opaque.get(), 1, 1);
    const PackedColour near1 = Read(opaque.get(), 17, 1);
    // Only the direction is checked: red falls and green rises from the first corner to the
    // second, whatever the exact interpolation.
    EXPECT_GT(near0.nRed, near1.nRed);
    EXPECT_GT(near1.nGreen, near0.nGreen);
}

TEST(GdiPlusPixel, PlottedOverA24BitBitmapReplacesThePixel) {
    ContextRef context = BitmapContext(6, 6, 5);
    ASSERT_NE(context, nullptr);
    Fill(context.get(), kWhite, 6, 6);
    CDrawPen pen = SolidPen(kRed, 1);
    pen.nAlpha = 128;
    const POINT at{2, 3};
    context->PlotPixel(&pen, &at);
    const PackedColour c = Read(context.get(), 2, 3);
    // Copied, not blended: a 24-bit pixel keeps the colour and loses the alpha.
    EXPECT_EQ(c.nRed, 255);
    // Blending at alpha 128 over white would leave about 127 in green and blue; zero shows that
    // the pixel was overwritten.
    EXPECT_EQ(c.nGreen, 0);
    EXPECT_EQ(c.nBlue, 0);
    EXPECT_EQ(Read(context.get(), 3, 3).nGreen, 255);
}

}  // namespace
