/*
 * Reads border attributes from a frame record either as one value for the whole frame or per side
 * and corner. The frame-wide getters first test that the record is in parts mode with its four
 * objects present; if not, they return the record's own field. Otherwise they read each part
 * through the matching single-part getter and reduce the four results to one value, or to a marker
 * when two disagree. The single-part getters accept null and answer with the same markers, so a
 * marker can mean either missing or mixed.
 */
#include "component/functions/cadre_accessors.h"

#include "draw/model/colour.h"
#include "vm/couleur_type.h"
#include "vm/protocol/zep_coin.h"
#include "vm/protocol/zep_trait.h"

namespace cadre {

namespace {

// The value the four parts share, or `differ` when any two disagree.
template <typename Part, typename Value, typename Read>
Value Common(Part* const (&parts)[4], Value differ, Read read) {
    const Value first = read(parts[0]);
    for (int i = 1; i < 4; ++i) {
        // Comparing each part with the first is enough, since equality with it makes the four
        // equal. The test is exact for doubles too: 1.0, 1.0, 1.0 and 1.5 give the differ value.
        if (!(read(parts[i]) == first)) return differ;
    }
    return first;
}

CZEPCouleur* pColourOf(IZEPTrait* side) {
    return side != nullptr ? side->pGetCouleur() : nullptr;
}

}  // namespace

bool bHasFourSides(const STCadre& frame) {
    if (frame.nMode != STCadre::kModeParts || frame.nCount <= 0) return false;
    for (IZEPTrait* side : frame.apSides) {
        if (side == nullptr) return false;
    }
    return true;
}

bool bHasFourCorners(const STCadre& frame) {
    if (frame.nMode != STCadre::kModeParts || frame.nCount <= 0) return false;
    for (IZEPCoin* corner : frame.apCorners) {
        if (corner == nullptr) return false;
    }
    return true;
}

uint32_t GetColour(const STCadre& frame) {
    if (!bHasFourSides(frame)) return frame.nColour;
    return Common(frame.apSides, kColourNotGiven, GetTraitColour);
}

double GetThickness(const STCadre& frame) {
    if (!bHasFourSides(frame)) return frame.dThickness;
    return Common(frame.apSides, -1.0, GetTraitThickness);
}

int32_t GetStyle(const STCadre& frame) {
    if (!bHasFourSides(frame)) return frame.nStyle;
    return Common(frame.apSides, -1, GetTraitStyle);
}

double GetCornerWidth(const STCadre& frame) {
    if (!bHasFourCorners(frame)) return frame.dCornerWidth;
    return Common(frame.apCorners, -1.0, GetCoinWidth);
}

double GetCornerHeight(const STCadre& frame) {
    if (!bHasFourCorners(frame)) return frame.dCornerHeight;
    return Common(frame.apCorners, -1.0, GetCoinHeight);
}

uint32_t GetTraitColour(IZEPTrait* side) {
    CZEPCouleur* colour = pColourOf(side);
    // The top byte is cleared before sides are compared, so colour words that differ in that byte
    // alone count as the same colour.
    return colour != nullptr ? (colour->nColourWord() & 0x00FFFFFF) : kColourNotGiven;
}

int32_t nGetTraitAlpha(IZEPTrait* side) {
    CZEPCouleur* colour = pColourOf(side);
    return colour != nullptr ? colour->nOpacity() : -1;
}

double GetTraitThickness(IZEPTrait* side) {
    return side != nullptr ? side->dGetThickness(nullptr, nullptr) : -1.0;
}

int32_t GetTraitStyle(IZEPTrait* side) {
    return side != nullptr ? side->nGetStyle(nullptr, nullptr) : -1;
}

double GetCoinWidth(IZEPCoin* corner) {
    return corner != nullptr ? corner->dGetWidth(nullptr, nullptr) : -1.0;
}

double GetCoinHeight(IZEPCoin* corner) {
    return corner != nullptr ? corner->dGetHeight(nullptr, nullptr) : -1.0;
}

}  // namespace cadre
