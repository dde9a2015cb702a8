// Stretched to the display rectangle: once per key through an intermediate bitmap that the
// image's rendered-bitmap cache keeps, so that later draws are plain blits.
#include "draw/remote_session.h"
#include "image/dib_image.h"
#include "image/drawing/display_mode_drawer.h"
#include "image/drawing/gdi_scopes.h"
#include "image/drawing/rect_math.h"
#include "platform/win32/gdi.h"

// Tries the cheapest source first: a cached rendering, then a new rendering that is kept for the
// next draw, and finally a direct stretch when no intermediate bitmap can be made. Masked images
// share the cache lookup and then go their own way.
void CDisplayModeDrawer::DrawStretched(bool masked) {
    // Alpha drawing is passed over for metafiles, which continue with the ordinary paths below.
    if (m_bAlpha && !m_bMetafile) {
        DrawAlphaStretched();
        return;
    }
    CRenderedBitmapCache& cache = m_image.rGetCache();
    if (bUsesCache()) {
        STRenderedBitmaps entry{};
        // Comes before the masked branch because an entry records by its mask handle which kind it
        // is.
        if (cache.bFind(RenderedKey(), &entry)) {
            DrawRenderedBitmap(entry);
            return;
        }
    }
    if (masked) {
        DrawStretchedMasked();
        return;
    }
    const int32_t width = nDisplayWidth();
    const int32_t height = nDisplayHeight();
    if (width <= 0 || height <= 0) return;
    if (m_request.bDibDirect) {
        StretchFrameDirect(m_display, FramePart(0, 0, nFrameWidth(), nFrameHeight()), SRCCOPY);
        return;
    }
    HDC dc = m_request.hDc;
    if (!m_request.bNoIntermediate && bUsesCache()) {
        // Remote sessions get a 24-bit DIB section; otherwise 0 asks for a bitmap compatible with
        // the target.
        COffscreenBitmap rendering(dc, width, height, bIsRemoteSession() ? 24 : 0);
        if (rendering.bIsValid()) {
            // Needs no restoring, as the memory DC is destroyed with the rendering.
            SetStretchBltMode(rendering.hGetDc(), m_nStretchMode);
            StretchBlt(rendering.hGetDc(), 0, 0, width, height, m_hBitmapDc, m_frame.left,
                       m_frame.top, nFrameWidth(), nFrameHeight(), SRCCOPY);
            BitBlt(dc, m_display.left, m_display.top, width, height, rendering.hGetDc(), 0, 0,
                   SRCCOPY);
            // Detaching deselects the bitmap, which later draws need in order to select it into a
            // DC of their own.
            HBITMAP bitmap = rendering.hDetach();
            // Once detached the bitmap has no owner here, so a refused entry must be deleted or
            // its handle leaks. The null mask makes DrawRenderedBitmap use a plain copy.
            if (!cache.bAdd(RenderedKey(), {bitmap, nullptr})) DeleteObject(bitmap);
            return;
        }
    }
    CStretchModeScope mode(dc, m_nStretchMode);
    // Also reached when the off-screen bitmap could not be created, so a shortage of memory costs
    // the caching but not the picture.
    StretchBlt(dc, m_display.left, m_display.top, width, height, m_hBitmapDc, m_frame.left,
               m_frame.top, nFrameWidth(), nFrameHeight(), SRCCOPY);
}

void CDisplayModeDrawer::DrawRenderedBitmap(const STRenderedBitmaps& entry) {
    // A null reference gives a memory DC compatible with the screen.
    CBitmapDc bitmap(nullptr, entry.hBitmap);
    if (!bitmap.hGet()) return;
    const int32_t width = nDisplayWidth();
    const int32_t height = nDisplayHeight();
    if (!entry.hMask) {
        // Copies without stretching, so the entry must have been rendered at the current display
        // size.
        BitBlt(m_request.hDc, m_display.left, m_display.top, width, height, bitmap.hGet(), 0, 0,
               SRCCOPY);
        return;
    }
    CBitmapDc mask(nullptr, entry.hMask);
    // Drawing the bitmap without its mask would paint the transparent pixels, so nothing is drawn.
    if (!mask.hGet()) return;
    const RECT area = IntersectOf(m_display, m_clip);
    ComposeMasked(area, [&](HDC dc, int32_t dx, int32_t dy) {
        // Covers the full display box; only the part inside the clip was handed to ComposeMasked
        // as the area.
        BitBlt(dc, m_display.left + dx, m_display.top + dy, width, height, mask.hGet(), 0, 0,
               SRCAND);
        BitBlt(dc, m_display.left + dx, m_display.top + dy, width, height, bitmap.hGet(), 0, 0,
               SRCPAINT);
    });
}

// Renders mask and frame at the destination size first, so that composing takes two plain blits
// and the pair can be cached.
void CDisplayModeDrawer::DrawStretchedMasked() {
    const int32_t width = nDisplayWidth();
    const int32_t height = nDisplayHeight();
    if (width <= 0 || height <= 0) return;
    if (m_request.bDibDirect) {
        StretchMaskedDirect(m_display, FramePart(0, 0, nFrameWidth(), nFrameHeight()));
        return;
    }
    HDC dc = m_request.hDc;
    const RECT area = IntersectOf(m_display, m_clip);
    const int32_t left = m_display.left;
    const int32_t top = m_display.top;
    COffscreenBitmap mask(dc, width, height, 1);
    COffscreenBitmap frame(dc, width, height, bIsRemoteSession() ? 24 : 0);
    // Both bitmaps are needed; if either failed, the stretching is done inside the composition at
    // the end.
    if (mask.bIsValid() && frame.bIsValid()) {
        SetStretchBltMode(mask.hGetDc(), m_nStretchMode);
        SetStretchBltMode(frame.hGetDc(), m_nStretchMode);
        StretchBlt(mask.hGetDc(), 0, 0, width, height, m_hMaskDc, m_frame.left, m_frame.top,
                   nFrameWidth(), nFrameHeight(), SRCCOPY);
        StretchBlt(frame.hGetDc(), 0, 0, width, height, m_hBitmapDc, m_frame.left, m_frame.top,
                   nFrameWidth(), nFrameHeight(), SRCCOPY);
        // Has to happen before the bitmaps are detached, because hDetach deletes the DCs that the
        // blits read from.
        ComposeMasked(area, [&](HDC target, int32_t dx, int32_t dy) {
            BitBlt(target, left + dx, top + dy, width, height, mask.hGetDc(), 0, 0, SRCAND);
            BitBlt(target, left + dx, top + dy, width, height, frame.hGetDc(), 0, 0, SRCPAINT);
        });
        if (bUsesCache() && !m_request.bNoIntermediate) {
            // The frame comes first and the mask second, matching the members that
            // DrawRenderedBitmap reads.
            const STRenderedBitmaps entry = {frame.hDetach(), mask.hDetach()};
            if (!m_image.rGetCache().bAdd(RenderedKey(), entry)) {
                // A refused pair still belongs to this method, so both handles are released.
                DeleteObject(entry.hBitmap);
                DeleteObject(entry.hMask);
            }
        }
        return;
    }
    ComposeMasked(area, [&](HDC target, int32_t dx, int32_t dy) {
        // Mask and bitmap are stretched with identical boxes and source areas, so that their
        // pixels line up.
        StretchBlt(target, left + dx, top + dy, width, height, m_hMaskDc, m_frame.left, m_frame.top,
                   nFrameWidth(), nFrameHeight(), SRCAND);
        StretchBlt(target, left + dx, top + dy, width, height, m_hBitmapDc, m_frame.left,
                   m_frame.top, nFrameWidth(), nFrameHeight(), SRCPAINT);
    });
}
