/*
 * Builds the pen for one stroke from one of two sources. A given colour decides the pen with the
 * width, and the frame is then ignored. Without a colour the current pen is copied and the frame's
 * settings are laid over it, each skipped when the frame reports it as not given. Both routes end
 * with the mode's smoothing and a round cap.
 */
#include "component/functions/pen_resolution.h"

#include <iterator>

#include "component/draw_attributes.h"
#include "component/draw_mode_state.h"
#include "component/functions/cadre_accessors.h"
#include "vm/colour_packing.h"

namespace {

constexpr int32_t kRoundCap = 2;

CDrawPen NoPen() {
    CDrawPen pen;
    pen.nStyle = CDrawPen::kNone;
    return pen;
}

// The alpha the four sides share, or -1.
int32_t nCommonSideAlpha(const STCadre& frame) {
    const int32_t first = cadre::nGetTraitAlpha(frame.apSides[0]);
    for (int i = 1; i < 4; ++i) {
        // Sides with alphas 255, 255, 128, 255 stop here at i = 2 with -1, and ApplyFrame then
        // leaves the pen's own alpha alone.
        if (cadre::nGetTraitAlpha(frame.apSides[i]) != first) return -1;
    }
    return first;
}

void ApplyFrame(CDrawPen& pen, const STCadre& frame) {
    const uint32_t colour = cadre::GetColour(frame);
    if (colour != kColourNotGiven) pen.colour = ColourValue(colour);
    const int32_t alpha = nCommonSideAlpha(frame);
    if (alpha != -1) pen.nAlpha = static_cast<uint8_t>(alpha);
    const double thickness = cadre::GetThickness(frame);
    if (thickness != -1.0) pen.SetWidth(thickness);
    const int32_t style = cadre::GetStyle(frame);
    if (style != -1) pen.nStyle = nPenStyleFromFrameStyle(style, pen.nStyle);
}

}  // namespace

int32_t nPenStyleFromFrameStyle(int32_t frameStyle, int32_t currentStyle) {
    static constexpr int32_t kStyles[] = {
        CDrawPen::kNone,    CDrawPen::kSolid,      CDrawPen::kDash,       CDrawPen::kDot,
        CDrawPen::kDashDot, CDrawPen::kSolid,      CDrawPen::kSolid,      CDrawPen::kSolid,
        CDrawPen::kDashDot, CDrawPen::kDashDotDot, CDrawPen::kDashDotDot, CDrawPen::kDot,
        CDrawPen::kDash,
    };
    if (frameStyle < 0 || frameStyle >= static_cast<int32_t>(std::size(kStyles)))
        return currentStyle;
    // Frame style 6 gives kSolid and 12 gives kDash; 13 is past the last of the 13 entries and has
    // already returned currentStyle.
    return kStyles[frameStyle];
}

CDrawPen ResolvePen(IDrawAttributes* attributes, const PackedColour* colour, int32_t width,
                    const STCadre* frame, const CDrawModeState* state) {
    if (attributes == nullptr) return CDrawPen();
    const int32_t smooth = state != nullptr ? state->nSmoothLines : 0;
    if (colour != nullptr) {
        uint32_t value = 0;
        int32_t alpha = 0;
        UnpackColour(colour, &value, &alpha);
        // A fully transparent colour or a zero width means no stroke at all, not a fall back to
        // the current pen.
        if (alpha == 0 || width == 0) return NoPen();
        const ColourValue given(value);
        CDrawPen pen(CDrawPen::kSolid, width, &given);
        pen.nAlpha = static_cast<uint8_t>(alpha);
        pen.nAntiAlias = smooth;
        pen.nEndCap = kRoundCap;
        return pen;
    }
    // A copy, so the frame, smoothing and cap changes below do not reach the destination's own
    // pen.
    CDrawPen pen(*attributes->pGetPen());
    if (frame != nullptr) ApplyFrame(pen, *frame);
    pen.nAntiAlias = smooth;
    pen.nEndCap = kRoundCap;
    return pen;
}
