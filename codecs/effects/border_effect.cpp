/*
 * Draws a coloured border into a view, either as nested rings along its edges or as a glow that
 * follows its transparent areas. The entry function picks one from the view's alpha and its
 * top-left pixel. Both blend with alpha kept, so the glow's transparency tests give the same
 * answers while it is drawing over the pixels it scans.
 */
#include "codecs/effects/border_effect.h"

#include "codecs/effects/pixel_routines.h"

namespace {

// With a width of 4 the rings weigh 0.6, 1.0, 0.75 and 0.5625: from the third on, each loses a
// quarter of the weight before it.
void DrawFrame(CPixelBufferView& view, PackedColour colour, int32_t width) {
    const LONG w = view.nWidth;
    const LONG h = view.nHeight;
    float weight = width == 1 ? 1.0f : 0.6f;
    for (LONG k = 0; k < width; ++k) {
        // Stops once a ring would collapse to a single line or cross itself: a view 5 pixels wide
        // takes rings 0 and 1 at most, and its centre column stays as it was.
        if (k >= w - 1 - k || k >= h - 1 - k) break;
        if (k == 1)
            weight = 1.0f;
        else if (k >= 2)
            weight -= weight / static_cast<float>(width);
        for (LONG x = k; x <= w - 1 - k; ++x) {
            BlendPixelAt(view, POINT{x, k}, colour, weight, true);
            BlendPixelAt(view, POINT{x, h - 1 - k}, colour, weight, true);
        }
        for (LONG y = k; y <= h - 1 - k; ++y) {
            BlendPixelAt(view, POINT{k, y}, colour, weight, true);
            BlendPixelAt(view, POINT{w - 1 - k, y}, colour, weight, true);
        }
    }
}

bool bIsOpaqueAt(const CPixelBufferView& view, const POINT& point) {
    // The bounds test has to come first, as rays step outside the view.
    return view.bContains(&point) && !bIsTransparentPixel(view, view.pPixelAtPoint(&point));
}

// Four rays from a transparent pixel into the figure around it.
void GlowFromTransparent(CPixelBufferView& view, PackedColour colour, int32_t width, LONG x,
                         LONG y) {
    POINT rays[4] = {{x + 1, y}, {x, y + 1}, {x - 1, y}, {x, y - 1}};
    const POINT steps[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    bool moving[4] = {true, true, true, true};
    float weight = 1.0f;
    for (int32_t step = 0; step < width; ++step) {
        bool any = false;
        for (int ray = 0; ray < 4; ++ray) {
            if (!moving[ray]) continue;
            // A ray that leaves the view or meets a transparent pixel stops for good, so it cannot
            // jump a gap into the next part of the figure.
            if (!bIsOpaqueAt(view, rays[ray])) {
                moving[ray] = false;
                continue;
            }
            BlendPixelAt(view, rays[ray], colour, weight, true);
            rays[ray].x += steps[ray].x;
            rays[ray].y += steps[ray].y;
            any = true;
        }
        if (!any) break;
        weight -= weight / static_cast<float>(width);
    }
}

// One ray inward from an opaque pixel on the view's edge.
void GlowFromEdge(CPixelBufferView& view, PackedColour colour, int32_t width, LONG x, LONG y) {
    // A corner gets both directions and runs diagonally; elsewhere one of them is 0. Unlike the
    // rays above, this one also crosses transparent pixels.
    const LONG dx = x == 0 ? 1 : (x == view.nWidth - 1 ? -1 : 0);
    const LONG dy = y == 0 ? 1 : (y == view.nHeight - 1 ? -1 : 0);
    POINT point{x, y};
    float weight = 1.0f;
    for (int32_t step = 0; step < width && view.bContains(&point); ++step) {
        BlendPixelAt(view, point, colour, weight, true);
        point.x += dx;
        point.y += dy;
        weight -= weight / static_cast<float>(width);
    }
}

void DrawGlow(CPixelBufferView& view, PackedColour colour, int32_t width) {
    for (LONG y = 0; y < view.nHeight; ++y) {
        for (LONG x = 0; x < view.nWidth; ++x) {
            const POINT point{x, y};
            if (bIsTransparentPixel(view, view.pPixelAtPoint(&point))) {
                GlowFromTransparent(view, colour, width, x, y);
            } else if (x == 0 || y == 0 || x == view.nWidth - 1 || y == view.nHeight - 1) {
                GlowFromEdge(view, colour, width, x, y);
            }
        }
    }
}

}  // namespace

bool bDrawBorderOnView(CPixelBufferView& view, PackedColour colour, int32_t width, bool glow) {
    if (width <= 0) return true;
    PackedColour topLeft;
    // A single read both rejects a view without a first pixel and fetches the alpha that decides
    // the mode.
    if (!bIsEffectsView(view) || !bReadPixelAt(view, POINT{0, 0}, &topLeft)) return false;
    if (view.bHasAlpha != 0 && (topLeft.nAlpha == 0 || glow))
        DrawGlow(view, colour, width);
    else
        DrawFrame(view, colour, width);
    return true;
}
