// Tiled over the display rectangle: the frame repeated from the display origin, the number of
// columns and rows limited by the draw parameters; only tiles that touch the clip are drawn.
#include <algorithm>

#include "image/drawing/display_mode_drawer.h"
#include "image/drawing/rect_math.h"
#include "platform/win32/gdi.h"

namespace {

// The first and one-past-last tile index along a side that touch [clipStart, clipEnd).
void VisibleRange(int32_t origin, int32_t step, int32_t count, int32_t clipStart, int32_t clipEnd,
                  int32_t* first, int32_t* last) {
    // Truncation towards zero finds the tile holding the clip's start, and the clamp turns a clip
    // starting before the origin into tile 0. With origin 10, step 20 and clip [35, 75), from is
    // 25 / 20 = 1. The step must not be 0.
    const int64_t from = (int64_t{clipStart} - origin) / step;
    // Rounded up so that a tile the clip only partly covers still counts: in the same example (65
    // + 19) / 20 = 4, so tiles 1 to 3 are drawn.
    const int64_t to = (int64_t{clipEnd} - origin + step - 1) / step;
    *first = static_cast<int32_t>(std::clamp<int64_t>(from, 0, count));
    *last = static_cast<int32_t>(std::clamp<int64_t>(to, 0, count));
}

}  // namespace

// Alpha wins over the masked argument, and the plain copy is used only when neither applies.
void CDisplayModeDrawer::DrawTiled(bool masked) {
    // Alignment below moves m_display for this draw only. Both early returns come before the first
    // change, so they need no restore.
    const RECT saved = m_display;
    SIZE tile = {0, 0};
    int32_t columns = 0;
    int32_t rows = 0;
    if (!bTileGrid(&tile, &columns, &rows)) return;
    if (m_nFlags & kAlignmentMask) {
        const int64_t gridWidth = int64_t{columns} * tile.cx;
        const int64_t gridHeight = int64_t{rows} * tile.cy;
        // Checked before the casts below, which would otherwise cut a grid wider or higher than
        // INT32_MAX to a wrong size.
        if (gridWidth > INT32_MAX || gridHeight > INT32_MAX) return;
        AlignDisplay(static_cast<int32_t>(gridWidth), static_cast<int32_t>(gridHeight));
        // The rectangle shrinks or grows to the grid itself, and DrawTiledMasked then places its
        // tiles from this moved origin.
        m_display.right = static_cast<LONG>(m_display.left + gridWidth);
        m_display.bottom = static_cast<LONG>(m_display.top + gridHeight);
    }
    if (m_bAlpha) {
        DrawAlphaTiled();
    } else if (masked) {
        DrawTiledMasked();
    } else {
        int32_t firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
        VisibleRange(m_display.left, tile.cx, columns, m_clip.left, m_clip.right, &firstColumn,
                     &lastColumn);
        VisibleRange(m_display.top, tile.cy, rows, m_clip.top, m_clip.bottom, &firstRow, &lastRow);
        const RECT frame = FramePart(0, 0, nFrameWidth(), nFrameHeight());
        // The stretch mode belongs to the caller's device context. GDI answers 0 on failure, so
        // the old mode is put back only when it is not 0.
        const int previous = SetStretchBltMode(m_request.hDc, m_nStretchMode);
        for (int32_t row = firstRow; row < lastRow; ++row) {
            for (int32_t column = firstColumn; column < lastColumn; ++column) {
                const int32_t x = m_display.left + column * tile.cx;
                const int32_t y = m_display.top + row * tile.cy;
                const RECT box = {x, y, x + tile.cx, y + tile.cy};
                if (m_request.bDibDirect) {
                    StretchFrameDirect(box, frame, SRCCOPY);
                } else if (m_bScaled) {
                    // A scaled tile is stretched whole, even past m_clip, because a cut edge could
                    // fall between two source pixels.
                    StretchBlt(m_request.hDc, x, y, tile.cx, tile.cy, m_hBitmapDc, m_frame.left,
                               m_frame.top, nFrameWidth(), nFrameHeight(), SRCCOPY);
                } else {
                    // Unscaled tiles map one to one, so the cut moves the source equally: a tile
                    // at x = 30 cut at 35 is read from 5 pixels into the frame.
                    const RECT cut = IntersectOf(box, m_clip);
                    if (IsEmptyRect(cut)) continue;
                    BitBlt(m_request.hDc, cut.left, cut.top, cut.right - cut.left,
                           cut.bottom - cut.top, m_hBitmapDc, m_frame.left + (cut.left - x),
                           m_frame.top + (cut.top - y), SRCCOPY);
                }
            }
        }
        if (previous) SetStretchBltMode(m_request.hDc, previous);
    }
    m_display = saved;
}

// Works out the grid again from m_display, which DrawTiled has already aligned, so it must run
// before DrawTiled restores the rectangle.
void CDisplayModeDrawer::DrawTiledMasked() {
    SIZE tile = {0, 0};
    int32_t columns = 0;
    int32_t rows = 0;
    if (!bTileGrid(&tile, &columns, &rows)) return;
    int32_t firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
    VisibleRange(m_display.left, tile.cx, columns, m_clip.left, m_clip.right, &firstColumn,
                 &lastColumn);
    VisibleRange(m_display.top, tile.cy, rows, m_clip.top, m_clip.bottom, &firstRow, &lastRow);
    const RECT frame = FramePart(0, 0, nFrameWidth(), nFrameHeight());
    // Many unscaled tiles drawn straight on the target: in one pass when the tiler accepts.
    if (!m_request.bDibDirect && !m_bScaled && !m_request.bOffscreen &&
        (m_display.right / tile.cx >= 2 || m_display.bottom / tile.cy >= 2)) {
        // The sum is made in 64 bits and capped, since a long row of tiles could pass the range of
        // a LONG.
        const auto end = [](int32_t start, int32_t count, int32_t step) {
            return static_cast<LONG>(
                std::min<int64_t>(int64_t{start} + int64_t{count} * step, INT32_MAX));
        };
        const RECT grid = {m_display.left, m_display.top, end(m_display.left, columns, tile.cx),
                           end(m_display.top, rows, tile.cy)};
        // A false answer comes before anything is written to the target, so the loop below can
        // draw every visible tile from the start.
        if (bDrawTiledMaskedDirect(grid, tile)) return;
    }
    for (int32_t row = firstRow; row < lastRow; ++row) {
        for (int32_t column = firstColumn; column < lastColumn; ++column) {
            const int32_t x = m_display.left + column * tile.cx;
            const int32_t y = m_display.top + row * tile.cy;
            const RECT box = {x, y, x + tile.cx, y + tile.cy};
            if (m_request.bDibDirect) {
                StretchMaskedDirect(box, frame);
                continue;
            }
            const RECT cut = IntersectOf(box, m_clip);
            if (IsEmptyRect(cut)) continue;
            if (m_bScaled) {
                // The offsets dx and dy translate target coordinates into those of the context
                // ComposeMasked hands over. The order matters: SRCAND first blackens the opaque
                // pixels and keeps the background under white mask bits, then SRCPAINT adds the
                // image, whose transparent pixels must be black to leave that background
                // unchanged.
                ComposeMasked(cut, [&](HDC dc, int32_t dx, int32_t dy) {
                    StretchBlt(dc, x + dx, y + dy, tile.cx, tile.cy, m_hMaskDc, m_frame.left,
                               m_frame.top, nFrameWidth(), nFrameHeight(), SRCAND);
                    StretchBlt(dc, x + dx, y + dy, tile.cx, tile.cy, m_hBitmapDc, m_frame.left,
                               m_frame.top, nFrameWidth(), nFrameHeight(), SRCPAINT);
                });
                continue;
            }
            // The mask and the bitmap are read from the same source position, or the cut-out would
            // not line up with the picture.
            const int32_t sourceX = m_frame.left + (cut.left - x);
            const int32_t sourceY = m_frame.top + (cut.top - y);
            ComposeMasked(cut, [&](HDC dc, int32_t dx, int32_t dy) {
                const int32_t w = cut.right - cut.left;
                const int32_t h = cut.bottom - cut.top;
                BitBlt(dc, cut.left + dx, cut.top + dy, w, h, m_hMaskDc, sourceX, sourceY, SRCAND);
                BitBlt(dc, cut.left + dx, cut.top + dy, w, h, m_hBitmapDc, sourceX, sourceY,
                       SRCPAINT);
            });
        }
    }
}
