// Beginning and ending drawing on a destination, and its current pen and brush (language
// functions 8, 9, 12 and 13).
#include <algorithm>
#include <iterator>

#include "component/drawing_composante.h"
#include "component/functions/draw_attributes.h"
#include "component/functions/drawing_frame.h"

namespace {

constexpr int32_t kContextBitsPerPixel = 32;

// A destination that does not keep alpha gets an opaque 255 whatever was asked. Otherwise the
// value is clamped before the narrowing cast, so 300 becomes 255 and -5 becomes 0 instead of
// wrapping round. The destination must not be null.
uint8_t nAlphaFor(IZEPImage* destination, int32_t alpha) {
    if (!destination->bKeepsAlpha()) return 255;
    return static_cast<uint8_t>(std::clamp(alpha, 0, 255));
}

bool bIsNoneColour(uint32_t colour) {
    return colour == kColourNone || colour == kColourNoneAllBits;
}

// Styles from kSolid to kDashDotDot pass through unchanged, so the order of those constants
// matters here. Other values fall back to a solid pen, except the null pattern, which means no
// pen.
int32_t nPenStyleFromArgument(int32_t style) {
    if (style >= CDrawPen::kSolid && style <= CDrawPen::kDashDotDot) return style;
    if (style == CDrawPen::kNullPattern) return CDrawPen::kNone;
    return CDrawPen::kSolid;
}

// The language's hatch numbers in the brush's order.
int32_t nBrushHatchFromArgument(int32_t hatch) {
    // The argument is the index into this table: hatch 0 gives 4, and hatch 3 gives 0. Numbers
    // outside 0 to 5 are caught before the lookup and give no hatch.
    static constexpr int32_t kHatches[] = {4, 5, 1, 0, 2, 3};
    if (hatch < 0 || hatch >= static_cast<int32_t>(std::size(kHatches)))
        return CDrawBrush::kNoHatch;
    return kHatches[hatch];
}

}  // namespace

bool CDrawingComposante::bBeginDrawing(IZEPImage* destination, uint32_t flags) {
    if (destination == nullptr) return false;
    // Drawing still open on the destination is ended before the new flags are stored and the
    // target is changed.
    destination->EndDrawing((flags & IDrawAttributes::kFlagEndWithoutFlush) != 0 ? 0 : 1);
    IDrawAttributes* attributes = pGetDrawAttributes(destination);
    // The flags must be stored before the device context is requested, because that request reads
    // them back from the attributes.
    if (attributes != nullptr) attributes->SetFlags(flags);
    SetTarget(destination);
    destination->Invalidate(nullptr, FALSE);

    // Success has two meanings. Where a device context exists or is asked for, one must be
    // obtained; otherwise it is enough that the image has a width and a height that are not 0.
    if (destination->bHasDC() || (flags & IDrawAttributes::kFlagNeedsDC) != 0) {
        const uint32_t dcFlags = attributes != nullptr ? attributes->nGetFlags() : flags;
        return destination->hGetDC(dcFlags, kContextBitsPerPixel) != nullptr;
    }
    return destination->nGetHeight() != 0 && destination->nGetWidth() != 0;
}

void CDrawingComposante::EndDrawing() {
    if (m_pTarget == nullptr) return;
    // The target is still needed for these two calls, so it is cleared last.
    m_pTarget->Invalidate(nullptr, FALSE);
    m_pTarget->EndDrawing(1);
    SetTarget(nullptr);
}

void CDrawingComposante::EndDrawingOn(IZEPImage* destination) {
    if (destination == nullptr) return;
    destination->Invalidate(nullptr, FALSE);
    destination->EndDrawing(1);
    // Ending another destination leaves the current target in force; it is cleared only when it is
    // the one being ended.
    if (destination == m_pTarget) SetTarget(nullptr);
}

void CDrawingComposante::SetPen(IZEPImage* destination, uint32_t colour, int32_t style,
                                int32_t width, int32_t alpha) {
    if (destination == nullptr) return;
    const uint8_t opacity = nAlphaFor(destination, alpha);
    // Attributes without a context still take the pen.
    CDrawFrame frame(*this, destination, false);
    IDrawAttributes* attributes = frame.pAttributes();
    if (attributes == nullptr) return;

    CDrawPen pen;
    // A width of 0 counts as no pen, just like a none colour, and the style and alpha arguments
    // are then ignored.
    if (bIsNoneColour(colour) || width == 0) {
        pen.nStyle = CDrawPen::kNone;
    } else {
        const ColourValue value(colour);
        pen = CDrawPen(nPenStyleFromArgument(style), width, &value);
        pen.nAlpha = opacity;
    }
    attributes->SetPen(frame.pContext(), pen);
}

void CDrawingComposante::SetPenColour(IZEPImage* destination, uint32_t colour) {
    SetPen(destination, colour, CDrawPen::kSolid, 1, 255);
}

void CDrawingComposante::SetBrush(IZEPImage* destination, uint32_t colour, int32_t kind,
                                  int32_t hatch, int32_t alpha) {
    if (destination == nullptr) return;
    CDrawFrame frame(*this, destination, false);
    IDrawAttributes* attributes = frame.pAttributes();
    if (attributes == nullptr) return;
    const uint8_t opacity = nAlphaFor(destination, alpha);

    // Work starts from a copy of the current brush, so fields that are not set below survive. With
    // a none colour, for example, the former colour stays in the record while the kind becomes
    // none.
    CDrawBrush brush(*attributes->pGetBrush());
    switch (kind) {
        case 0:
            brush.nKind = CDrawBrush::kSolid;
            brush.nHatch = CDrawBrush::kNoHatch;
            break;
        case 1:
            brush.nKind = CDrawBrush::kNone;
            brush.nHatch = CDrawBrush::kNoHatch;
            break;
        case 2:
            brush.nKind = CDrawBrush::kHatched;
            brush.nHatch = nBrushHatchFromArgument(hatch);
            break;
        default:
            return;  // the current brush stays as it is
    }
    // A none colour overrides the kind chosen above: kind 2 with such a colour ends as no brush,
    // not as a hatched one.
    if (bIsNoneColour(colour)) {
        brush.nKind = CDrawBrush::kNone;
    } else {
        brush.colour = ColourValue(colour);
    }
    brush.nAlpha = opacity;
    attributes->SetBrush(frame.pContext(), brush);
}
