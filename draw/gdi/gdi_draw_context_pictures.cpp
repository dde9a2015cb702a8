/*
 * Copies surface pixels into the context's device context and passes picture painting on to shared
 * code. BlitSurface borrows the source's device context, chooses AlphaBlend, StretchBlt or BitBlt
 * from the option flags, and hands the borrowed context back at the end. The AlphaBlend entry
 * point is looked up on first need and kept in the context for later calls. The picture methods do
 * no pixel work here: one filters and defers to the base class, the other sets up a nine-part
 * renderer that is given this context to draw on.
 */
#include <algorithm>
#include <cmath>

#include "draw/draw_surface.h"
#include "draw/gdi/context_dc.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/msimg32_library.h"
#include "draw/nine_part_renderer.h"
#include "draw/picture.h"
#include "platform/win32/gdi.h"
#include "platform/win32/kernel.h"

namespace {

// Halves round upwards: 2.5 gives 3 and -2.5 gives -2. Clamping comes before the cast because
// converting an out-of-range double to int32 is undefined.
int32_t nRounded(double v) {
    return static_cast<int32_t>(std::clamp(std::floor(v + 0.5), -2147483648.0, 2147483647.0));
}

int32_t nFloor(double v) {
    return static_cast<int32_t>(std::clamp(std::floor(v), -2147483648.0, 2147483647.0));
}

int32_t nCeil(double v) {
    return static_cast<int32_t>(std::clamp(std::ceil(v), -2147483648.0, 2147483647.0));
}

}  // namespace

void CDrawContextGdi::BlitSurface(IDrawSurface* source, const CDblRect* sourceRect,
                                  const CDblRect* destination, const CBlitParams* options) {
    if (source == nullptr || sourceRect == nullptr || destination == nullptr) return;
    ISurfaceDc* side = source->pGetDcSide();
    if (side == nullptr) return;
    HDC from = side->hGetDC();
    if (from == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() != nullptr) {
        const int32_t sx = nRounded(sourceRect->x);
        const int32_t sy = nRounded(sourceRect->y);
        const int32_t sw = nRounded(sourceRect->width);
        const int32_t sh = nRounded(sourceRect->height);
        // Origin and size are converted separately: x 10.4 with width 20.2 becomes 10 and 21, so
        // the copy ends at 31.
        const int32_t dx = nFloor(destination->x);
        const int32_t dy = nFloor(destination->y);
        const int32_t dw = nCeil(destination->width);
        const int32_t dh = nCeil(destination->height);
        const int32_t flags = options != nullptr ? options->nFlags : 0;
        const uint8_t alpha = options != nullptr ? options->nAlpha : 255;
        if ((flags & CBlitParams::kBlendConstantAlpha) != 0 && !m_bAlphaBlendLooked) {
            // Set before the lookup, so a failed one is not repeated on later blits; those use
            // StretchBlt or BitBlt instead.
            m_bAlphaBlendLooked = true;
            if (HMODULE library = hGetMsimg32Library()) {
                m_pfnAlphaBlend = reinterpret_cast<QxAlphaBlendProc>(
                    reinterpret_cast<void (*)()>(GetProcAddress(library, "AlphaBlend")));
            }
        }
        if ((flags & CBlitParams::kBlendConstantAlpha) != 0 && m_pfnAlphaBlend != nullptr) {
            // A constant alpha below 255 ignores the source's own alpha.
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha,
                                      static_cast<BYTE>(alpha == 255 ? AC_SRC_ALPHA : 0)};
            // AlphaBlend scales by itself, so kStretch is not consulted here. Alpha 255 uses the
            // source's per-pixel alpha, while 128 weighs each source pixel at about half.
            m_pfnAlphaBlend(dc.hGet(), dx, dy, dw, dh, from, sx, sy, sw, sh, blend);
        } else if ((flags & CBlitParams::kStretch) != 0) {
            StretchBlt(dc.hGet(), dx, dy, dw, dh, from, sx, sy, sw, sh, SRCCOPY);
        } else {
            // BitBlt cannot scale, so the source size is ignored and dw by dh pixels are read from
            // (sx, sy).
            BitBlt(dc.hGet(), dx, dy, dw, dh, from, sx, sy, SRCCOPY);
        }
    }
    // Reached even when this context has no device context, so each successful hGetDC is paired
    // with a release.
    side->ReleaseDC(from);
}

void CDrawContextGdi::PaintImage(CPicture* picture, CDrawParams* params,
                                 const CDblRect* destination) {
    // A picture that holds a GDI+ image is skipped without drawing.
    if (picture == nullptr || picture->pGetGdiplusImage() != nullptr) return;
    CDrawContextBase::PaintImage(picture, params, destination);
}

void CDrawContextGdi::PaintNinePartImage(CPicture* picture, CDrawParams* params,
                                         const CNinePartDesc* parts, const CIntRect* destination,
                                         const CIntRect* source) {
    if (destination == nullptr) return;
    CNinePartRenderer renderer;
    if (source != nullptr) {
        // RECT holds edges rather than sizes: x 4 with width 10 gives right 14.
        const RECT part{source->x, source->y, source->x + source->width,
                        source->y + source->height};
        renderer.SetSourceRect(&part);
    }
    renderer.SetPicture(picture, params);
    renderer.SetDescriptor(parts);
    renderer.DrawAt(this, destination->x, destination->y, destination->width, destination->height);
}
