// Natural size and centred: the frame at its size (times the scale) from the display
// rectangle's origin, cut to the display and clip rectangles.
#include <algorithm>
#include <cmath>

#include "image/drawing/display_mode_drawer.h"
#include "image/drawing/rect_math.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mul_div.h"

namespace {

// The source span shown by `drawn` destination pixels of a side scaled by `scale`.
int32_t nSourceSpan(int32_t drawn, double scale) {
    // Written as a negated test so that a NaN scale is refused along with zero and negative ones.
    if (!(scale > 0)) return 0;
    // At scale 1.5, 50 drawn pixels show 33 source pixels, the fraction being dropped.
    const double value = std::trunc(double(drawn) / scale);
    // The range check comes before the cast because converting a double that does not fit is
    // undefined. The 0 returned instead makes the bitmap paths skip the drawing.
    return value >= 0 && value < 2147483647.0 ? static_cast<int32_t>(value) : 0;
}

// A side times the scale, truncated; 0 when it does not fit.
int32_t nScaledSide(int32_t side, double scale) {
    const double value = std::trunc(double(side) * scale);
    return value >= 0 && value < 2147483647.0 ? static_cast<int32_t>(value) : 0;
}

}  // namespace

// Picks one of five ways to draw: alpha, masked, straight from the DIB, scaled from the bitmap, or
// copied one to one. Apart from the alpha case, they work from an m_display that is aligned for
// the duration of the call and restored at the end.
void CDisplayModeDrawer::DrawNatural(bool masked) {
    // Leaves before m_display is touched, so there is nothing to restore.
    if (m_bAlpha) {
        DrawAlphaNatural();
        return;
    }
    const SIZE natural = NaturalSize();
    // A scaled side that came out as 0 ends here, also before m_display changes.
    if (natural.cx <= 0 || natural.cy <= 0) return;
    const RECT saved = m_display;
    // The origin is read only after this step, and DrawNaturalMasked relies on it having been
    // done.
    AlignDisplay(natural.cx, natural.cy);
    const int32_t left = m_display.left;
    const int32_t top = m_display.top;
    if (masked) {
        DrawNaturalMasked();
    } else if (m_request.bDibDirect) {
        const int32_t width = std::min<int32_t>(natural.cx, nDisplayWidth());
        const int32_t height = std::min<int32_t>(natural.cy, nDisplayHeight());
        int32_t sourceWidth = nFrameWidth();
        int32_t sourceHeight = nFrameHeight();
        // A cut side shows the source the destination covers, back through the DPI pair.
        if (width < natural.cx) {
            sourceWidth = nSourceSpan(width, m_dScaleX);
            // With 600 by 300 dpi, a cut width of 300 at scale 1.0 stands for 150 source pixels,
            // since the finer axis needs twice the dots. The branch for the height does the same
            // when the vertical resolution is finer.
            if (m_dpi.x > m_dpi.y) sourceWidth = MulDiv(sourceWidth, m_dpi.y, m_dpi.x);
        }
        if (height < natural.cy) {
            sourceHeight = nSourceSpan(height, m_dScaleY);
            if (m_dpi.x < m_dpi.y) sourceHeight = MulDiv(sourceHeight, m_dpi.x, m_dpi.y);
        }
        StretchFrameDirect({left, top, left + width, top + height},
                           FramePart(0, 0, sourceWidth, sourceHeight), SRCCOPY);
    } else if (m_bScaled) {
        const int32_t width = std::min<int32_t>(natural.cx, nDisplayWidth());
        const int32_t height = std::min<int32_t>(natural.cy, nDisplayHeight());
        // An uncut side takes the full frame instead of dividing back, which could lose a pixel to
        // truncation.
        const int32_t sourceWidth =
            width < natural.cx ? nSourceSpan(width, m_dScaleX) : nFrameWidth();
        const int32_t sourceHeight =
            height < natural.cy ? nSourceSpan(height, m_dScaleY) : nFrameHeight();
        if (width > 0 && height > 0 && sourceWidth > 0 && sourceHeight > 0) {
            // The DC belongs to the request, so its stretch mode is changed for this call only.
            const int previous = SetStretchBltMode(m_request.hDc, m_nStretchMode);
            StretchBlt(m_request.hDc, left, top, width, height, m_hBitmapDc, m_frame.left,
                       m_frame.top, sourceWidth, sourceHeight, SRCCOPY);
            if (previous) SetStretchBltMode(m_request.hDc, previous);
        }
    } else {
        const RECT whole = {left, top, left + std::min(nFrameWidth(), nDisplayWidth()),
                            top + std::min(nFrameHeight(), nDisplayHeight())};
        const RECT drawn = IntersectOf(whole, m_clip);
        if (!IsEmptyRect(drawn)) {
            // At one to one, whatever the clip removes on the left or top is also skipped in the
            // source: a clip starting 10 pixels into the box starts 10 pixels into the frame.
            BitBlt(m_request.hDc, drawn.left, drawn.top, drawn.right - drawn.left,
                   drawn.bottom - drawn.top, m_hBitmapDc, m_frame.left + (drawn.left - left),
                   m_frame.top + (drawn.top - top), SRCCOPY);
        }
    }
    m_display = saved;
}

// Expects m_display to be aligned already and leaves it unchanged. The mask and the bitmap are
// read at the same frame position, so both must share one layout.
void CDisplayModeDrawer::DrawNaturalMasked() {
    const SIZE size = m_bScaled ? SIZE{nScaledSide(nFrameWidth(), m_dScaleX),
                                       nScaledSide(nFrameHeight(), m_dScaleY)}
                                : SIZE{nFrameWidth(), nFrameHeight()};
    const int32_t left = m_display.left;
    const int32_t top = m_display.top;
    // The smaller of image and display rectangle, so the drawing never runs past the right or
    // bottom edge.
    const int32_t width = std::min<int32_t>(size.cx, nDisplayWidth());
    const int32_t height = std::min<int32_t>(size.cy, nDisplayHeight());
    if (width <= 0 || height <= 0) return;
    const int32_t sourceWidth = m_bScaled && width < size.cx ? nSourceSpan(width, m_dScaleX)
                                                             : std::min(width, nFrameWidth());
    const int32_t sourceHeight = m_bScaled && height < size.cy ? nSourceSpan(height, m_dScaleY)
                                                               : std::min(height, nFrameHeight());
    if (sourceWidth <= 0 || sourceHeight <= 0) return;
    const RECT whole = {left, top, left + width, top + height};
    if (m_request.bDibDirect) {
        // Takes the box without cutting it to m_clip, unlike the bitmap paths below.
        StretchMaskedDirect(whole, FramePart(0, 0, sourceWidth, sourceHeight));
        return;
    }
    const RECT drawn = IntersectOf(whole, m_clip);
    if (m_bScaled) {
        ComposeMasked(drawn, [&](HDC dc, int32_t dx, int32_t dy) {
            // The stretch is given the uncut box while ComposeMasked gets the clipped area.
            // Stretching only the visible piece would round its source edges and make pixels shift
            // with the clip.
            StretchBlt(dc, left + dx, top + dy, width, height, m_hMaskDc, m_frame.left, m_frame.top,
                       sourceWidth, sourceHeight, SRCAND);
            StretchBlt(dc, left + dx, top + dy, width, height, m_hBitmapDc, m_frame.left,
                       m_frame.top, sourceWidth, sourceHeight, SRCPAINT);
        });
        return;
    }
    // Without scaling a source pixel equals a target pixel, so the part cut off by the clip can be
    // added to the source origin directly.
    const int32_t sourceX = m_frame.left + (drawn.left - left);
    const int32_t sourceY = m_frame.top + (drawn.top - top);
    ComposeMasked(drawn, [&](HDC dc, int32_t dx, int32_t dy) {
        const int32_t w = drawn.right - drawn.left;
        const int32_t h = drawn.bottom - drawn.top;
        // The mask has to come first: it clears the opaque pixels that the bitmap is then ORed
        // into. The callback adds dx and dy because the DC it receives may have a different origin
        // from the target.
        BitBlt(dc, drawn.left + dx, drawn.top + dy, w, h, m_hMaskDc, sourceX, sourceY, SRCAND);
        BitBlt(dc, drawn.left + dx, drawn.top + dy, w, h, m_hBitmapDc, sourceX, sourceY, SRCPAINT);
    });
}

void CDisplayModeDrawer::DrawCentred(bool masked) {
    const SIZE natural = NaturalSize();
    const RECT saved = m_display;
    const uint32_t flags = m_nFlags;
    // The difference may be negative: an image 140 wide in a display rectangle from 0 to 100
    // starts at -20 and ends at 120.
    const int32_t left = m_display.left + (nDisplayWidth() - natural.cx) / 2;
    const int32_t top = m_display.top + (nDisplayHeight() - natural.cy) / 2;
    // The centred box is the natural size: an image larger than the display rectangle shows
    // its middle, cut by the clip only.
    m_display = {left, top, left + natural.cx, top + natural.cy};
    // The box is already in its final place, so the alignment bits are switched off while
    // DrawNatural runs its own alignment step.
    m_nFlags &= ~kAlignmentMask;
    DrawNatural(masked);
    // Flags and rectangle are both put back, since later drawing with the same object reads them.
    m_nFlags = flags;
    m_display = saved;
}
