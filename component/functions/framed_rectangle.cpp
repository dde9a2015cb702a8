/*
 * Translates border and fill descriptions into the records of a round border, its background and
 * its gradient. The sides come either from a Cadre, side by side with its corners, or from one pen
 * applied alike to the four sides. A Fond fills the background record and, when it is a gradient,
 * the gradient description too. Missing sides and corners leave the border's existing values in
 * place, so the border should hold its defaults before it is read into.
 */
#include "component/functions/framed_rectangle.h"

#include "component/functions/brush_resolution.h"
#include "component/functions/cadre_accessors.h"
#include "draw/border/round_border.h"
#include "draw/model/draw_pen.h"
#include "vm/couleur_type.h"
#include "vm/fond_type.h"
#include "vm/protocol/cadre_record.h"
#include "vm/protocol/zep_coin.h"
#include "vm/protocol/zep_trait.h"

namespace framed_rectangle {

namespace {

// The Cadre's first to fourth sides are left, top, right and bottom.
constexpr int32_t kSidePositions[4] = {border_positions::kLeft, border_positions::kTop,
                                       border_positions::kRight, border_positions::kBottom};
// Unlike the sides, the corners do not run clockwise: the third is bottom left and the fourth
// bottom right. The order must match apCorners, or radii would land on the wrong corners.
constexpr int32_t kCornerPositions[4] = {border_positions::kTopLeft, border_positions::kTopRight,
                                         border_positions::kBottomLeft,
                                         border_positions::kBottomRight};

// Several codes share one border style, and unknown ones are drawn solid. Code 0 also comes out
// solid, but ReadCadreSide hides such a side.
int32_t nSideStyleFromTraitStyle(int32_t code) {
    switch (code) {
        case 2:
        case 12:
            return border_styles::kDashed;
        case 3:
        case 11:
            return border_styles::kDotted;
        case 4:
        case 8:
        case 9:
        case 10:
            return border_styles::kDashDot;
        default:
            return border_styles::kSolid;
    }
}

void ReadCadreSide(STBorderSide* side, IZEPTrait* trait, int32_t visibleMask, int32_t sideBit) {
    if (trait == nullptr) return;
    CZEPCouleur* colour = trait->pGetCouleur();
    side->colour = colour != nullptr ? ColourValue(colour->nColourWord()) : gDefaultColour;
    side->nOpacity = colour != nullptr ? colour->nOpacity() : 255;
    side->dThickness = trait->dGetThickness(nullptr, nullptr);
    const int32_t code = trait->nGetStyle(nullptr, nullptr);
    side->nStyle = nSideStyleFromTraitStyle(code);
    // A side shows only if its bit is in the mask and its style code is not 0. A side with its bit
    // set and code 0 is still hidden.
    side->bVisible = (visibleMask & sideBit) != 0 && code != 0 ? 1 : 0;
}

void ReadCadreCorner(STBorderCorner* corner, IZEPCoin* coin) {
    if (coin == nullptr) return;
    corner->dVerticalRadius = coin->dGetHeight(nullptr, nullptr);
    corner->dHorizontalRadius = coin->dGetWidth(nullptr, nullptr);
    // One positive radius is enough to set the kind to 1: a height of 0 with a width of 5 does so.
    corner->nKind = corner->dVerticalRadius > 0.0 || corner->dHorizontalRadius > 0.0 ? 1 : 0;
}

ColourValue ColourOf(CZEPCouleur* colour) {
    // A missing colour is reported as not given, whereas ReadCadreSide replaces it with the
    // default colour.
    return colour != nullptr ? ColourValue(colour->nColourWord()) : ColourValue(kColourNotGiven);
}

}  // namespace

uint32_t nReadCadre(IRoundBorder* border, const STCadre* frame) {
    if (frame == nullptr) return kColourNotGiven;
    // This is the return value. It is kColourNotGiven both for a null frame and for four sides
    // that differ in colour, and the sides and corners below are read in either mode of the frame.
    const uint32_t common = cadre::GetColour(*frame);
    for (int32_t i = 0; i < 4; ++i) {
        ReadCadreSide(border->pGetSide(kSidePositions[i]), frame->apSides[i], frame->nVisibleSides,
                      STCadre::kSideBits[i]);
        ReadCadreCorner(border->pGetCorner(kCornerPositions[i]), frame->apCorners[i]);
    }
    return common;
}

void SetBorderSidesFromPen(IRoundBorder* border, const CDrawPen& pen) {
    // The left side serves as the template: fields that are not set here are copied from it to the
    // other three sides as well.
    STBorderSide side = *border->pGetSide(kSidePositions[0]);
    side.colour = pen.GetColour();
    side.nOpacity = pen.nGetAlpha();
    side.dThickness = pen.nGetWidth();
    side.bVisible = 1;
    switch (pen.nGetStyle()) {
        case CDrawPen::kSolid:
            side.nStyle = border_styles::kSolid;
            break;
        case CDrawPen::kDash:
            side.nStyle = border_styles::kDashed;
            break;
        case CDrawPen::kDot:
            side.nStyle = border_styles::kDotted;
            break;
        case CDrawPen::kDashDot:
        case CDrawPen::kDashDotDot:
            side.nStyle = border_styles::kDashDot;
            break;
        default:
            // Other pen styles, such as none, hide the four sides but keep the left side's former
            // line style.
            side.bVisible = 0;
            break;
    }
    for (const int32_t position : kSidePositions)
        *border->pGetSide(position) = side;
}

bool bReadFondBrush(STBorderBackground* background, CZEPFond* fond, CGradientDesc* gradient) {
    // The result tells whether the gradient was filled, not whether the Fond was read. Solid and
    // hatched Fonds return false with the background already set; a null Fond returns false and
    // leaves both records untouched.
    if (fond == nullptr) return false;
    CZEPCouleur* colour = fond->pGetCouleur();
    background->colour = ColourOf(colour);
    background->nOpacity = colour != nullptr ? colour->nOpacity() : 255;
    background->nKind = nBrushKindFromFond(fond, true);
    background->nHatch = fond->nGetHatch(nullptr, nullptr);
    if (background->nKind != kBrushKindGradient) return false;
    // Read in place: the getters of the Dégradé and its colours add references.
    CZEPDegrade& degrade = fond->rGetDegrade();
    gradient->firstColour = ColourValue(degrade.rColour(1).nColourWord());
    gradient->secondColour = ColourValue(degrade.rColour(2).nColourWord());
    gradient->nFirstAlpha = 255;
    gradient->nSecondAlpha = 255;
    gradient->dAngle = degrade.nGetAngle(nullptr, nullptr);
    // The third and fourth colours as extra stops at their positions, or spread evenly.
    gradient->nColourCount = 2;
    // The count limits which colours and positions are read; beyond it, a colour is not given and
    // a position is -1.
    const int32_t count = degrade.nGetColourCount();
    const ColourValue c =
        count >= 3 ? ColourValue(degrade.rColour(3).nColourWord()) : ColourValue(kColourNotGiven);
    const ColourValue d =
        count >= 4 ? ColourValue(degrade.rColour(4).nColourWord()) : ColourValue(kColourNotGiven);
    const int32_t positionC = count >= 3 ? degrade.nGetPosition3(nullptr, nullptr) : -1;
    const int32_t positionD = count >= 4 ? degrade.nGetPosition4(nullptr, nullptr) : -1;
    // A colour whose value is not given or has all its bits set adds no stop, even if the count
    // includes it. The fourth can therefore be present without the third.
    const bool hasC = c.nValue != kColourNotGiven && c.nValue != 0xFFFFFFFF;
    const bool hasD = d.nValue != kColourNotGiven && d.nValue != 0xFFFFFFFF;
    // Without a position of its own, the third colour goes to 33 when a fourth follows and to 50
    // when it is the sole extra one.
    if (hasC) gradient->SetExtraStop(0, c, positionC != -1 ? positionC : (hasD ? 33 : 50));
    if (hasD) {
        // The fourth colour's own position comes first. Without it, the stop goes to 66 if the
        // third has no position either, or else halfway between the third and 100: a third at 40
        // gives 40 + 60 / 2 = 70.
        const int32_t at = positionD != -1   ? positionD
                           : positionC == -1 ? 66
                                             : positionC + (100 - positionC) / 2;
        gradient->SetExtraStop(1, d, at);
    }
    return true;
}

}  // namespace framed_rectangle
