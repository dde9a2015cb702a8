/*
 * Builds, copies and reads a pen record whose nSize tells which fields it has. The getters test a
 * field against nSize and answer a default when the record ends before it. Assignment reads its
 * source by the same test, so a short source is widened into a full record. The stroke width is
 * kept twice, as an integer and as a double, and SetWidth and dGetWidth deal with the pair.
 */
#include "draw/model/draw_pen.h"

#include <cmath>

#include "draw/model/sized_record.h"

#define QX_PEN_HOLDS(field) QX_RECORD_HOLDS(CDrawPen, nSize, field)

namespace {

int32_t nCeilToInt(double w) {
    const double c = std::ceil(w);
    // Written as a negated range test so that NaN fails it too; converting a double that int32_t
    // cannot hold is undefined.
    if (!(c > -2147483649.0 && c < 2147483648.0)) return 0;
    return static_cast<int32_t>(c);
}

}  // namespace

CDrawPen::CDrawPen() : nSize(sizeof(CDrawPen)), colour(gDefaultColour) {}

CDrawPen::CDrawPen(int32_t style, int32_t width, const ColourValue* c)
    : nSize(sizeof(CDrawPen)),
      nStyle(style),
      nWidth(width),
      colour(c ? *c : gDefaultColour),
      dWidth(width) {}

CDrawPen::CDrawPen(const CDrawPen& other) : nSize(sizeof(CDrawPen)) {
    *this = other;
}

CDrawPen& CDrawPen::operator=(const CDrawPen& other) {
    if (&other == this) return *this;
    nSize = sizeof(CDrawPen);
    nStyle = other.nGetStyle();
    nWidth = other.nGetWidth();
    colour = other.GetColour();
    nAntiAlias = other.nGetAntiAlias();
    nAlpha = other.nGetAlpha();
    nEndCap = other.nGetEndCap();
    nLineJoin = other.nGetLineJoin();
    dMiterLimit = other.dGetMiterLimit();
    nDashCap = other.nGetDashCap();
    pDashes = other.pGetDashes(&nDashCount);
    nReserved = QX_RECORD_HOLDS(CDrawPen, other.nSize, nReserved) ? other.nReserved : 0;
    // Falls back on the nWidth assigned above, so the integer width has to be copied first. A held
    // double is taken as it is, even if it disagrees with the integer.
    dWidth = QX_RECORD_HOLDS(CDrawPen, other.nSize, dWidth) ? other.dWidth : nWidth;
    return *this;
}

int32_t CDrawPen::nGetStyle() const {
    return QX_PEN_HOLDS(nStyle) ? nStyle : kSolid;
}
int32_t CDrawPen::nGetWidth() const {
    return QX_PEN_HOLDS(nWidth) ? nWidth : 1;
}
ColourValue CDrawPen::GetColour() const {
    return QX_PEN_HOLDS(colour) ? colour : gDefaultColour;
}
int32_t CDrawPen::nGetAntiAlias() const {
    return QX_PEN_HOLDS(nAntiAlias) ? nAntiAlias : 0;
}
uint8_t CDrawPen::nGetAlpha() const {
    return QX_PEN_HOLDS(nAlpha) ? nAlpha : 255;
}
int32_t CDrawPen::nGetEndCap() const {
    return QX_PEN_HOLDS(nEndCap) ? nEndCap : 0;
}
int32_t CDrawPen::nGetLineJoin() const {
    // Records from before the join field was added were drawn with join 3.
    return QX_PEN_HOLDS(nLineJoin) ? nLineJoin : 3;
}
double CDrawPen::dGetMiterLimit() const {
    return QX_PEN_HOLDS(dMiterLimit) ? dMiterLimit : 10.0;
}
int32_t CDrawPen::nGetDashCap() const {
    return QX_PEN_HOLDS(nDashCap) ? nDashCap : 0;
}

const double* CDrawPen::pGetDashes(int32_t* count) const {
    // The array is usable only with its count, which comes after the pointer.
    const bool present = QX_PEN_HOLDS(nDashCount);
    if (count) *count = present ? nDashCount : 0;
    return present ? pDashes : nullptr;
}

int32_t CDrawPen::nEffectiveStyle() const {
    const ColourValue c = GetColour();
    // The integer width decides: after SetWidth(0.3) it is 1, so such a thin line is still
    // stroked.
    if (bIsTransparentColour(&c) || nGetWidth() <= 0) return kNone;
    return nGetStyle();
}

double CDrawPen::dGetWidth() const {
    const int32_t width = nGetWidth();
    // The integer width wins when the two disagree. With nWidth 2, a dWidth of 1.5 is answered
    // because its ceiling is 2; if nWidth alone is then changed to 4, the answer is 4.
    if (QX_PEN_HOLDS(dWidth) && nCeilToInt(dWidth) == width) return dWidth;
    return width;
}

void CDrawPen::SetWidth(double width) {
    if (QX_PEN_HOLDS(nWidth)) nWidth = nCeilToInt(width);
    if (QX_PEN_HOLDS(dWidth)) dWidth = width;
}
