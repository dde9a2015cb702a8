/*
 * Fills an area with an explicit stack instead of recursion. A point taken from the stack is
 * extended left and right along its row, and each pixel filled on the way pushes the neighbours
 * above and below that still have the seed's colour. Filling changes a pixel away from that
 * colour, which is what brings the process to an end.
 */
#include "codecs/effects/flood_fill.h"

#include <cstring>
#include <new>
#include <vector>

#include "codecs/effects/pixel_routines.h"

namespace {

// Compares all four bytes, so colours that differ just in alpha are different.
bool bSame(PackedColour a, PackedColour b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class CFloodFill {
public:
    CFloodFill(CPixelBufferView& view, PackedColour target, PackedColour fill,
               const PackedColour* border)
        : m_view(view),
          m_target(target),
          m_fill(fill),
          m_pBorder(border),
          m_nCapacity(int64_t{view.nWidth} * view.nHeight) {}

    void Run(POINT seed) {
        Push(seed);
        while (!m_stack.empty()) {
            const POINT point = m_stack.back();
            m_stack.pop_back();
            // A point can be pushed more than once, from above and from below, so it is tested
            // again when taken.
            if (!bToFill(point)) continue;
            for (LONG x = point.x; bToFill(POINT{x, point.y}); --x)
                Fill(POINT{x, point.y});
            for (LONG x = point.x + 1; bToFill(POINT{x, point.y}); ++x)
                Fill(POINT{x, point.y});
        }
    }

private:
    // The stack holds at most one entry per pixel; a push beyond is dropped.
    void Push(POINT point) {
        if (static_cast<int64_t>(m_stack.size()) < m_nCapacity) m_stack.push_back(point);
    }

    bool bIsTarget(POINT point) const {
        PackedColour colour;
        return bReadPixelAt(m_view, point, &colour) && bSame(colour, m_target);
    }

    bool bToFill(POINT point) const {
        PackedColour colour;
        if (!bReadPixelAt(m_view, point, &colour)) return false;
        // Tested before the border, so a seed that has the border's colour still fills its own
        // area.
        if (bSame(colour, m_target)) return true;
        return m_pBorder != nullptr && !bSame(colour, *m_pBorder);
    }

    void Fill(POINT point) {
        uint8_t* pixel = m_view.pPixelAtPoint(&point);
        StorePixel(m_view, pixel, m_fill);
        if (point.y > 0 && bIsTarget(POINT{point.x, point.y - 1}))
            Push(POINT{point.x, point.y - 1});
        if (point.y < m_view.nHeight - 1 && bIsTarget(POINT{point.x, point.y + 1}))
            Push(POINT{point.x, point.y + 1});
    }

    CPixelBufferView& m_view;
    PackedColour m_target;
    PackedColour m_fill;
    const PackedColour* m_pBorder;
    int64_t m_nCapacity;
    std::vector<POINT> m_stack;
};

}  // namespace

bool bFloodFillView(CPixelBufferView& view, const POINT& seed, ColourValue fill,
                    const ColourValue* border) {
    if (!bIsEffectsView(view)) return false;
    PackedColour target;
    if (!bReadPixelAt(view, seed, &target)) return false;
    const PackedColour fillPixel = PixelOfWindowsColour(fill, 255);
    // Essential for ending: with equal colours, filled pixels would still look like targets and be
    // pushed again.
    if (bSame(fillPixel, target)) return false;
    PackedColour borderPixel;
    // The alpha of 255 means that a pixel of the border's colour with another alpha does not stop
    // the fill.
    if (border != nullptr) borderPixel = PixelOfWindowsColour(*border, 255);
    try {
        CFloodFill(view, target, fillPixel, border != nullptr ? &borderPixel : nullptr).Run(seed);
    } catch (const std::bad_alloc&) {
        return false;  // the stack could not grow: the area is filled only in part
    }
    return true;
}
