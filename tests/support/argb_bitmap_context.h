// GDI+ contexts on transparent ARGB bitmaps for drawing tests, and their pixels as 0xAARRGGBB.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "foundation/held_reference.h"

namespace qxtest {

// `context` (a new GDI+ context with one reference) attached to a width x height bitmap.
template <class Context>
Held<Context> AttachArgbBitmap(Context* context, int32_t width, int32_t height) {
    Held<Context> held(context);
    CDrawServices services(nullptr);
    const SIZE size{width, height};
    Held<IDrawSurface> surface(
        services.pCreateBitmapSurface(&size, draw_bitmap_types::kGdiPlusArgb32, 0));
    EXPECT_TRUE(surface && held->bAttachSurface(surface.get()));
    return held;
}

// The pixel at (x, y) as 0xAARRGGBB; 0xDEADBEEF outside the surface.
inline uint32_t nReadArgb(IDrawContext* context, int32_t x, int32_t y) {
    PackedColour c;
    const POINT at{x, y};
    if (!context->bReadPixel(&at, &c)) return 0xDEADBEEF;
    return (uint32_t{c.nAlpha} << 24) | (uint32_t{c.nRed} << 16) | (uint32_t{c.nGreen} << 8) |
           c.nBlue;
}

}  // namespace qxtest
