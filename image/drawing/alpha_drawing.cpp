// Images whose 32-bit pixels carry alpha: composed in memory over a copy of what lies behind
// them (or what the background painter paints when the target cannot be read back), then
// copied to the target.
#include <cmath>
#include <cstdlib>

#include "image/dib_data.h"
#include "image/drawing/alpha_composition.h"
#include "image/drawing/dib_source.h"
#include "image/drawing/display_mode_drawer.h"
#include "image/drawing/gdi_scopes.h"
#include "image/drawing/rect_math.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

// Draws the frame unscaled, or passes it to DrawAlphaStretched when a scale factor is not 1. That
// method reads its target from m_display, so the rectangle is changed for the call and put back on
// every exit after it was saved.
void CDisplayModeDrawer::DrawAlphaNatural() {
    const SIZE natural = NaturalSize();
    if (natural.cx <= 0 || natural.cy <= 0) return;
    const RECT saved = m_display;
    AlignDisplay(natural.cx, natural.cy);
    if (m_dScaleX != 1.0 || m_dScaleY != 1.0) {
        // A difference of one pixel is accepted: for a natural width of 101, a display width of
        // 100 stays, while 98 resets both the right and the bottom edge to the natural size.
        if (std::abs(nDisplayWidth() - natural.cx) > 1 ||
            std::abs(nDisplayHeight() - natural.cy) > 1) {
            m_display.right = m_display.left + natural.cx;
            m_display.bottom = m_display.top + natural.cy;
        }
        DrawAlphaStretched();
        m_display = saved;
        return;
    }
    STDibSource source;
    // Limited to the smaller of frame and display, so that the 1:1 copy does not ask for more
    // pixels than the frame has.
    const RECT whole = {m_display.left, m_display.top,
                        m_display.left + std::min(nFrameWidth(), nDisplayWidth()),
                        m_display.top + std::min(nFrameHeight(), nDisplayHeight())};
    const RECT visible = IntersectOf(whole, m_clip);
    if (IsEmptyRect(visible) || !bGetDibSource(*m_pData, &source)) {
        m_display = saved;
        return;
    }
    const int32_t width = visible.right - visible.left;
    const int32_t height = visible.bottom - visible.top;
    HDC dc = m_request.hDc;
    COffscreenBitmap background(dc, width, height, 32);
    COffscreenBitmap pixels(dc, width, height, 32);
    // If either section could not be made nothing is drawn, but m_display is still restored below.
    if (background.bIsValid() && pixels.bIsValid()) {
        PaintBackground(background.hGetDc(), visible, false);
        // The offset counts from the corner of the unclipped area: with whole.left at 10 and the
        // clip starting at 30, the part begins 20 pixels into the picture.
        const RECT part =
            FramePart(visible.left - whole.left, visible.top - whole.top, width, height);
        StretchDibPart(pixels.hGetDc(), 0, 0, width, height, part.left, part.top, width, height,
                       source, source.pInfo, source.pBits, SRCCOPY);
        // The part is copied the right way round; the composition reads it mirrored.
        bComposeByBlend(background.hGetBitmap(), m_bMirrorX ? -width : width,
                        m_bMirrorY ? -height : height, pixels.hGetBitmap(), m_nBlendMode,
                        m_nBlendParameter, true);
        // The background section now holds the finished picture, so a plain opaque copy is enough.
        BitBlt(dc, visible.left, visible.top, width, height, background.hGetDc(), 0, 0, SRCCOPY);
    }
    m_display = saved;
}

// Stretches the frame to m_display as it stands, which lets DrawAlphaNatural set the rectangle
// beforehand. Both sections cover only the visible part, so a large zoom costs no more memory than
// the clipped area.
void CDisplayModeDrawer::DrawAlphaStretched() {
    STDibSource source;
    const RECT visible = IntersectOf(m_display, m_clip);
    if (IsEmptyRect(visible) || !bGetDibSource(*m_pData, &source)) return;
    const int32_t width = visible.right - visible.left;
    const int32_t height = visible.bottom - visible.top;
    HDC dc = m_request.hDc;
    COffscreenBitmap background(dc, width, height, 32);
    COffscreenBitmap pixels(dc, width, height, 32);
    if (!background.bIsValid() || !pixels.bIsValid()) return;
    PaintBackground(background.hGetDc(), visible, false);
    {
        // The frame stretched over the whole display rectangle, of which the section holds the
        // visible part: clipping never changes which source pixel a target pixel shows.
        RECT placed = m_display;
        // Moves the rectangle into the section's coordinates: a display starting at 100 and
        // clipped at 130 is placed at -30, and GDI cuts off what lies outside.
        OffsetRect(&placed, -visible.left, -visible.top);
        int32_t x = 0, y = 0, w = 0, h = 0;
        DibDestination(placed, &x, &y, &w, &h);
        // COLORONCOLOR repeats or drops pixels instead of averaging them, so each colour stays
        // with its own alpha.
        CStretchModeScope mode(pixels.hGetDc(), COLORONCOLOR);
        StretchDibPart(pixels.hGetDc(), x, y, w, h, m_frame.left, m_frame.top, nFrameWidth(),
                       nFrameHeight(), source, source.pInfo, source.pBits, SRCCOPY);
    }
    // The sizes are positive, unlike in DrawAlphaNatural, so the composition reads the section
    // straight; mirroring must already be in the stretched pixels.
    bComposeByBlend(background.hGetBitmap(), width, height, pixels.hGetBitmap(), m_nBlendMode,
                    m_nBlendParameter, true);
    BitBlt(dc, visible.left, visible.top, width, height, background.hGetDc(), 0, 0, SRCCOPY);
}

// Repeats the frame over the grid from bTileGrid, composing one tile at a time. The two tile-sized
// sections are made once and reused.
void CDisplayModeDrawer::DrawAlphaTiled() {
    SIZE tile = {0, 0};
    int32_t columns = 0;
    int32_t rows = 0;
    STDibSource source;
    if (!bTileGrid(&tile, &columns, &rows) || !bGetDibSource(*m_pData, &source)) return;
    HDC dc = m_request.hDc;
    // One copy of the frame (mirrored, at the tile size) serves every tile.
    COffscreenBitmap pixels(dc, tile.cx, tile.cy, 32);
    COffscreenBitmap background(dc, tile.cx, tile.cy, 32);
    if (!pixels.bIsValid() || !background.bIsValid()) return;
    {
        int32_t x = 0, y = 0, w = 0, h = 0;
        DibDestination({0, 0, tile.cx, tile.cy}, &x, &y, &w, &h);
        CStretchModeScope mode(pixels.hGetDc(), COLORONCOLOR);
        StretchDibPart(pixels.hGetDc(), x, y, w, h, m_frame.left, m_frame.top, nFrameWidth(),
                       nFrameHeight(), source, source.pInfo, source.pBits, SRCCOPY);
    }
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t y = m_display.top + row * tile.cy;
        // Later rows lie lower still, so the loop can end here; tiles above or left of the clip
        // are passed over by the empty test on cut.
        if (y >= m_clip.bottom) break;
        for (int32_t column = 0; column < columns; ++column) {
            const int32_t x = m_display.left + column * tile.cx;
            if (x >= m_clip.right) break;
            const RECT box = {x, y, x + tile.cx, y + tile.cy};
            const RECT cut = IntersectOf(box, m_clip);
            if (IsEmptyRect(cut)) continue;
            // Needed for each tile, because the composition before it overwrote this section. The
            // whole box is painted, not just cut, so that section pixel (0, 0) stays the tile's
            // corner.
            PaintBackground(background.hGetDc(), box, true);
            // With mode 0 and keyed modes barred, the parameter only decides between straight and
            // premultiplied alpha.
            bComposeByBlend(background.hGetBitmap(), tile.cx, tile.cy, pixels.hGetBitmap(), 0,
                            m_nBlendParameter, false);
            // Only the clipped part reaches the target: a tile at x = 40 with cut.left = 50 is
            // copied from section column 10.
            BitBlt(dc, cut.left, cut.top, cut.right - cut.left, cut.bottom - cut.top,
                   background.hGetDc(), cut.left - x, cut.top - y, SRCCOPY);
        }
    }
}
