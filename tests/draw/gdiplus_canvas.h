// Test helpers: GDI+ bitmap surfaces (type 4, 32-bit ARGB) cleared to white, read back with
// GdipBitmapGetPixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "draw/gdiplus/surface_gdiplus_bitmap.h"
#include "draw/gdiplus_runtime.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace qx_test {

inline constexpr ARGB kArgbWhite = 0xFFFFFFFF;

// Holds one surface from construction to destruction, where it is released once; copying is
// deleted because two owners would release it twice.
class GdiplusCanvas {
public:
    explicit GdiplusCanvas(int32_t width = 40, int32_t height = 40, int32_t type = 4) {
        const SIZE size{width, height};
        surface = new CSurfaceGdiPlusBitmap(nullptr, &size, type);
        if (GpGraphics* g = pGraphics()) GdipGraphicsClear(g, kArgbWhite);
    }
    ~GdiplusCanvas() { surface->Release(); }
    GdiplusCanvas(const GdiplusCanvas&) = delete;
    GdiplusCanvas& operator=(const GdiplusCanvas&) = delete;

    // Null when the surface has no graphics. The constructor then skips the clear, so a test has
    // to check this pointer before it relies on a white start.
    GpGraphics* pGraphics() const {
        CGraphicsHolder* holder = surface->pGetGraphics();
        return holder != nullptr ? static_cast<GpGraphics*>(holder->hGraphics) : nullptr;
    }
    ARGB Pixel(int32_t x, int32_t y) const {
        // A failed read is reported without ending the test, and the caller then normally sees
        // transparent black.
        ARGB colour = 0;
        EXPECT_EQ(GdipBitmapGetPixel(surface->pGetGdiplusBitmap(), x, y, &colour), Ok);
        return colour;
    }

    CSurfaceGdiPlusBitmap* surface;
};

// Each of the four channels of `actual` within `tolerance` of `expected`.
inline ::testing::AssertionResult ArgbNear(ARGB actual, ARGB expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        // The channels are signed here so that the difference may be negative. A difference equal
        // to the tolerance passes: with 10, channel values 127 and 137 match, 127 and 138 do not.
        if (std::abs(a - e) > tolerance) {
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " vs 0x" << expected << " (tolerance "
                   << std::dec << tolerance << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace qx_test
