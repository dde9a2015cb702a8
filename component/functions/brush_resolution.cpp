/*
 * Chooses the brush for a shape from up to three sources, in order of precedence. A given fill
 * colour decides alone; otherwise the fond's settings replace those of the destination's current
 * brush, and with neither a fond nor attributes nothing is filled. The result is a separate brush,
 * so the current one is left unchanged.
 */
#include "component/functions/brush_resolution.h"

#include "component/draw_attributes.h"
#include "vm/colour_packing.h"
#include "vm/couleur_type.h"
#include "vm/fond_type.h"

namespace {

constexpr int32_t kFondSolid = 0;
constexpr int32_t kFondHatched = 2;
constexpr int32_t kFondGradient = 3;

}  // namespace

int32_t nBrushKindFromFond(CZEPFond* fond, bool gradientAllowed) {
    if (fond == nullptr) return CDrawBrush::kNone;
    switch (fond->nGetStyle(nullptr, nullptr)) {
        case kFondSolid:
            return CDrawBrush::kSolid;
        case kFondHatched:
            return CDrawBrush::kHatched;
        case kFondGradient:
            // A gradient is reported only to a caller that allows it; for others the shape gets no
            // fill.
            return gradientAllowed ? kBrushKindGradient : CDrawBrush::kNone;
        default:
            return CDrawBrush::kNone;
    }
}

CDrawBrush ResolveBrush(const PackedColour* fill, CZEPFond* fond, IDrawAttributes* attributes) {
    if (fill != nullptr) {
        uint32_t value = 0;
        int32_t alpha = 0;
        UnpackColour(fill, &value, &alpha);
        const ColourValue given(value);
        CDrawBrush brush(&given);
        if (alpha == 0) {
            // A fully transparent fill becomes no brush at all, and the fond and current brush are
            // still ignored.
            brush.nKind = CDrawBrush::kNone;
        } else {
            brush.nAlpha = static_cast<uint8_t>(alpha);
        }
        return brush;
    }
    CDrawBrush brush;
    if (attributes != nullptr) {
        brush = *attributes->pGetBrush();
    } else {
        brush.nKind = CDrawBrush::kNone;
    }
    if (fond != nullptr) {
        CZEPCouleur* colour = fond->pGetCouleur();
        brush.colour = colour != nullptr ? ColourValue(colour->nColourWord()) : kColourNotGiven;
        brush.nAlpha = colour != nullptr ? colour->nOpacity() : 255;
        // Passing false means a gradient fond resolves to no brush here, even when the current
        // brush was solid.
        brush.nKind = nBrushKindFromFond(fond, false);
        brush.nHatch = fond->nGetHatch(nullptr, nullptr);
    }
    return brush;
}
