/*
 * Reads and extends a gradient record that may be shorter than the class. The getters check that
 * nSize covers a field before they read it, and otherwise answer the value a newly built gradient
 * starts with. The two extra stops are arrays, so they are checked element by element, and
 * SetExtraStop makes the same check before it writes.
 */
#include "draw/model/gradient_desc.h"

#include <cstddef>

#include "draw/model/sized_record.h"

#define QX_GRADIENT_HOLDS(field) QX_RECORD_HOLDS(CGradientDesc, nSize, field)

namespace {

// Tests the bytes of one element, not of the whole array: a record that ends after the first extra
// colour still answers that one. The index must not be negative, because it is cast to size_t.
bool bHoldsElement(int32_t size, size_t arrayOffset, size_t elementSize, int32_t index) {
    return bRecordHolds(size, arrayOffset + static_cast<size_t>(index) * elementSize, elementSize);
}

}  // namespace

CGradientDesc::CGradientDesc(const ColourValue* first, const ColourValue* second)
    : nSize(sizeof(CGradientDesc)),
      firstColour(first ? *first : gDefaultColour),
      secondColour(second ? *second : gDefaultColour),
      extraColours{gDefaultColour, gDefaultColour} {}

ColourValue CGradientDesc::GetFirstColour() const {
    return QX_GRADIENT_HOLDS(firstColour) ? firstColour : gDefaultColour;
}
uint8_t CGradientDesc::nGetFirstAlpha() const {
    return QX_GRADIENT_HOLDS(nFirstAlpha) ? nFirstAlpha : 255;
}
ColourValue CGradientDesc::GetSecondColour() const {
    return QX_GRADIENT_HOLDS(secondColour) ? secondColour : gDefaultColour;
}
uint8_t CGradientDesc::nGetSecondAlpha() const {
    return QX_GRADIENT_HOLDS(nSecondAlpha) ? nSecondAlpha : 255;
}
int32_t CGradientDesc::nGetKind() const {
    return QX_GRADIENT_HOLDS(nKind) ? nKind : 0;
}
int32_t CGradientDesc::nGetVertical() const {
    return QX_GRADIENT_HOLDS(nVertical) ? nVertical : 1;
}
double CGradientDesc::dGetAngle() const {
    return QX_GRADIENT_HOLDS(dAngle) ? dAngle : 0.0;
}
int32_t CGradientDesc::nGetColourCount() const {
    return QX_GRADIENT_HOLDS(nColourCount) ? nColourCount : 2;
}

ColourValue CGradientDesc::GetExtraColour(int32_t index) const {
    if (index < 0 || index > 1 ||
        !bHoldsElement(nSize, offsetof(CGradientDesc, extraColours), sizeof(ColourValue), index))
        return gDefaultColour;
    return extraColours[index];
}

int32_t CGradientDesc::nGetExtraPosition(int32_t index) const {
    if (index < 0 || index > 1 ||
        !bHoldsElement(nSize, offsetof(CGradientDesc, nExtraPositions), sizeof(int32_t), index))
        return 0;
    return nExtraPositions[index];
}

void CGradientDesc::SetExtraStop(int32_t index, ColourValue colour, int32_t position) {
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends.
    if (static_cast<uint32_t>(index) > 1 || bIsTransparentColour(&colour)) return;
    // Writing the stop must stay inside the caller's record.
    if (!bHoldsElement(nSize, offsetof(CGradientDesc, nExtraPositions), sizeof(int32_t), index))
        return;
    if (position < 0) position = 0;
    if (position > 100) position = 100;
    // Stop 0 needs a count of 3 and stop 1 a count of 4. The count is never lowered, and setting
    // stop 1 first brings stop 0 into use with whatever it holds.
    if (nColourCount < index + 3) nColourCount = index + 3;
    extraColours[index] = colour;
    nExtraPositions[index] = position;
}
