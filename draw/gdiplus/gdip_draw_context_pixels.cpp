// CDrawContextGdiPlus: single pixels.
#include "draw/draw_surface.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdiplus/gdip_alpha_at_pixel.h"
#include "draw/gdiplus/gdip_colour.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus/gdip_draw_scope.h"
#include "draw/gdiplus/surface_gdiplus_bitmap.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/draw_pen.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/gdi.h"

namespace {

// Gives null for a null surface as well as for one of another class, because dynamic_cast passes
// null through, so callers test just the result.
GpBitmap* pBitmapOf(IDrawSurface* surface) {
    auto* bitmapSurface = dynamic_cast<CSurfaceGdiPlusBitmap*>(surface);
    return bitmapSurface != nullptr ? bitmapSurface->pGetGdiplusBitmap() : nullptr;
}

}  // namespace

void CDrawContextGdiPlus::PlotPixel(const CDrawPen* pen, const POINT* point) {
    if (bHandToFallback(nullptr, pen, false)) return pGetFallback()->PlotPixel(pen, point);
    if (pen == nullptr || point == nullptr || pen->nEffectiveStyle() == CDrawPen::kNone) return;
    CGraphicsHolder* holder = pGetGraphics();
    if (holder == nullptr) return;
    const ColourValue colour = pen->GetColour();
    const ARGB argb = nGdipArgb(::nResolveColour(&colour), pen->nGetAlpha());
    // On kind 4 the bitmap itself is written, in its own pixel coordinates, so the transform and
    // clip of the graphics play no part here.
    if (m_pSide->nGetKind() == 4) {
        if (GpBitmap* bitmap = pBitmapOf(m_pSurface)) {
            GdipBitmapSetPixel(bitmap, point->x, point->y, argb);
            return;
        }
    }
    // Elsewhere a 1 x 1 image replaces the pixel rather than blending over it.
    ARGB pixel = argb;
    GpBitmap* dot = nullptr;
    // GDI+ reads the pixel in place instead of copying it, so the variable has to outlive the
    // image. The stride of 4 is one 32-bit pixel.
    if (GdipCreateBitmapFromScan0(1, 1, 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(&pixel),
                                  &dot) != Ok)
        return;
    {
        CGdipDrawScope scope(this, nullptr, pen->nGetAntiAlias() != 0);
        scope.Check(GdipSetCompositingMode(scope.pGraphics(), CompositingModeSourceCopy));
        scope.Check(
            GdipDrawImageI(scope.pGraphics(), reinterpret_cast<GpImage*>(dot), point->x, point->y));
        // Source-over goes back in before the scope ends, or later drawing on these graphics would
        // replace pixels instead of blending.
        scope.Check(GdipSetCompositingMode(scope.pGraphics(), CompositingModeSourceOver));
    }
    GdipDisposeImage(reinterpret_cast<GpImage*>(dot));
}

// A bitmap target supplies all four channels itself. Elsewhere the fall-back supplies the colour,
// and alpha is looked up for kind 2 and set to 255 for the rest. The two alpha routes call each
// other, but on opposite answers of bIsBitmapTarget, so the recursion ends after one step.
bool CDrawContextGdiPlus::bReadPixel(const POINT* point, PackedColour* out) {
    if (point == nullptr || out == nullptr) return false;
    if (bIsBitmapTarget()) {
        GpBitmap* bitmap = pBitmapOf(m_pSurface);
        if (bitmap == nullptr) return false;
        ARGB value = 0xFF000000;
        if (GdipBitmapGetPixel(bitmap, point->x, point->y, &value) != Ok) return false;
        // The casts keep the low byte: 0x80FF4020 gives blue 0x20, green 0x40, red 0xFF and alpha
        // 0x80.
        out->nBlue = static_cast<uint8_t>(value);
        out->nGreen = static_cast<uint8_t>(value >> 8);
        out->nRed = static_cast<uint8_t>(value >> 16);
        out->nAlpha = static_cast<uint8_t>(value >> 24);
        return true;
    }
    if (!pGetFallback()->bReadPixel(point, out)) return false;
    out->nAlpha = m_pSide != nullptr && m_pSide->nGetKind() == 2
                      ? static_cast<uint8_t>(nGetPixelAlpha(point))
                      : 255;
    return true;
}

// Failure is reported as 255, so a caller cannot tell it from an opaque pixel.
int32_t CDrawContextGdiPlus::nGetPixelAlpha(const POINT* point) {
    if (point == nullptr || pGetGraphics() == nullptr) return 255;
    if (bIsBitmapTarget()) {
        PackedColour colour;
        return bReadPixel(point, &colour) ? colour.nAlpha : 255;
    }
    ISurfaceDc* dcSide = m_pSurface != nullptr ? m_pSurface->pGetDcSide() : nullptr;
    if (dcSide == nullptr) return 255;
    HDC dc = dcSide->hGetDC();
    if (dc == nullptr) return 255;
    const int32_t alpha = nGetAlphaAtPixel(dc, point->x, point->y);
    dcSide->ReleaseDC(dc);
    return alpha;
}
