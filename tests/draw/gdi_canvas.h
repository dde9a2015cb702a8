// Test helpers: GDI contexts on offscreen 32-bit bitmaps, read back pixel by pixel.
#pragma once

#include <cstdint>

#include "draw/draw_surface.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/surface_gdi_bitmap.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_pen.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace qx_test {

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

// A context class tests can create: the destructor of the real one is protected.
template <typename Context = CDrawContextGdi>
class TestContext final : public Context {
public:
    TestContext() : Context(nullptr) {}
};

// A surface of `type` of width x height, white, with a GDI context attached. The test holds
// one reference to each.
class GdiCanvas {
public:
    // `own`: a context of the test's own, taken over (null: a plain GDI context).
    GdiCanvas(int32_t width, int32_t height, int32_t type = 2, CDrawContextGdi* own = nullptr) {
        const SIZE size{width, height};
        surface = new CSurfaceGdiBitmap(nullptr, &size, type);
        context = own != nullptr ? own : new TestContext<>();
        context->bAttachSurface(surface);
        Fill(kWhite);
    }
    ~GdiCanvas() {
        context->Release();
        surface->Release();
    }
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    HDC hDc() const { return surface->hGetDC(); }

    void Fill(COLORREF colour) const {
        SIZE size{};
        surface->GetPixelSize(&size);
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT all{0, 0, size.cx, size.cy};
        FillRect(hDc(), &all, brush);
        DeleteObject(brush);
    }

    // The pixel's colour as GDI reads it, independent of the context's clip and transform.
    COLORREF Pixel(int32_t x, int32_t y) const {
        HDC probe = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = surface->hDetachBitmap();
        HGDIOBJ old = SelectObject(probe, bitmap);
        const COLORREF colour = GetPixel(probe, x, y);
        SelectObject(probe, old);
        DeleteDC(probe);
        surface->ReattachBitmap();
        return colour;
    }

    // Pixels of the colour within {x, y, w, h}.
    int32_t nCount(int32_t x, int32_t y, int32_t w, int32_t h, COLORREF colour) const {
        int32_t n = 0;
        for (int32_t j = y; j < y + h; ++j) {
            for (int32_t i = x; i < x + w; ++i)
                n += Pixel(i, j) == colour ? 1 : 0;
        }
        return n;
    }

    CSurfaceGdiBitmap* surface;
    CDrawContextGdi* context;
};

inline CDrawPen SolidPen(COLORREF colour, int32_t width = 1) {
    const ColourValue value{colour};
    return CDrawPen(CDrawPen::kSolid, width, &value);
}

inline CDrawBrush SolidBrush(COLORREF colour) {
    const ColourValue value{colour};
    return CDrawBrush(&value);
}

}  // namespace qx_test
