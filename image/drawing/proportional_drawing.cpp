// Proportional fit (the smaller ratio) and fill (the larger), optionally never larger than
// the zoom: the display rectangle shrinks to the frame's proportions and the stretched body
// draws into it.
#include <algorithm>
#include <cmath>

#include "draw/model/draw_params.h"
#include "image/dib_data.h"
#include "image/drawing/display_mode_drawer.h"
#include "image/drawing/proportional_ratio.h"
#include "platform/win32/mul_div.h"

// Finds one ratio for both sides in corrected units, converts the resulting size back to device
// pixels, and lends DrawStretched a changed m_display.
void CDisplayModeDrawer::DrawProportional(bool centred, bool masked, bool larger, bool noEnlarge) {
    const RECT saved = m_display;
    int32_t areaWidth = nDisplayWidth();
    int32_t areaHeight = nDisplayHeight();
    if (areaWidth <= 0 || areaHeight <= 0) return;
    if (m_request.bDibDirect) {
        if (m_dpi.y < m_dpi.x) {
            // On a 600 by 300 dpi device a width of 1200 dots counts as 600, so both sides are
            // measured in equal lengths; the size is widened again below.
            areaWidth = MulDiv(areaWidth, m_dpi.y, m_dpi.x);
        } else if (m_dpi.y > m_dpi.x) {
            areaHeight = MulDiv(areaHeight, m_dpi.x, m_dpi.y);
        }
    }
    // Pixels that are not square: the area is measured in the image's own pixels.
    int32_t horizontal = 0;
    int32_t vertical = 0;
    if (const BITMAPINFO* info = m_pData->pGetHeader()) {
        horizontal = info->bmiHeader.biXPelsPerMeter;
        vertical = info->bmiHeader.biYPelsPerMeter;
    }
    // Unset or equal resolutions mean square pixels and need no correction.
    const bool aspect = horizontal > 0 && vertical > 0 && horizontal != vertical;
    if (aspect) {
        if (vertical < horizontal) {
            areaWidth = MulDiv(areaWidth, horizontal, vertical);
        } else {
            areaHeight = MulDiv(areaHeight, vertical, horizontal);
        }
    }
    const double zoom = m_bScaled ? m_dScaleX : 1.0;
    const double ratio = dProportionalRatio(areaWidth, areaHeight, nFrameWidth(), nFrameHeight(),
                                            larger, noEnlarge, zoom);
    // A 100 x 50 frame in a 300 x 300 area becomes 300 x 150 when fitted and 600 x 300 when
    // filling.
    SIZE size = {nRatioSide(nFrameWidth(), ratio), nRatioSide(nFrameHeight(), ratio)};
    if (m_request.bDibDirect) {
        if (m_dpi.y < m_dpi.x) {
            size.cx = MulDiv(size.cx, m_dpi.x, m_dpi.y);
        } else if (m_dpi.y > m_dpi.x) {
            size.cy = MulDiv(size.cy, m_dpi.y, m_dpi.x);
        }
    }
    if (aspect) {
        if (vertical < horizontal) {
            size.cx = MulDiv(size.cx, vertical, horizontal);
        } else {
            size.cy = MulDiv(size.cy, horizontal, vertical);
        }
    }
    if (size.cx > 0 && size.cy > 0) {
        if (centred) {
            // When filling, the difference can be negative and moves the origin outwards: 600 in
            // 300 starts 150 further left.
            m_display.left += (nDisplayWidth() - size.cx) / 2;
            m_display.top += (nDisplayHeight() - size.cy) / 2;
        } else {
            AlignDisplay(size.cx, size.cy);
        }
        // The far sides are set last because the centring above still needs the old width and
        // height.
        m_display.right = m_display.left + size.cx;
        m_display.bottom = m_display.top + size.cy;
        DrawStretched(masked);
    }
    m_display = saved;
}
