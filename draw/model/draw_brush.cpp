#include "draw/model/draw_brush.h"

#include "draw/model/sized_record.h"

// The brush has a virtual table, so it is not standard-layout; the compiler still lays it
// out as a table pointer followed by the fields, and offsetof gives their places.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define QX_BRUSH_HOLDS(field) QX_RECORD_HOLDS(CDrawBrush, nSize, field)

CDrawBrush::CDrawBrush() : nSize(sizeof(CDrawBrush)), colour(gDefaultColour) {}

CDrawBrush::CDrawBrush(const ColourValue* c)
    : nSize(sizeof(CDrawBrush)), colour(c ? *c : gDefaultColour) {}

CDrawBrush::CDrawBrush(const CDrawBrush& other) : nSize(sizeof(CDrawBrush)) {
    *this = other;
}

CDrawBrush& CDrawBrush::operator=(const CDrawBrush& other) {
    if (&other == this) return *this;
    nSize = sizeof(CDrawBrush);
    nKind = other.nGetKind();
    nHatch = other.nGetHatch();
    colour = other.GetColour();
    nAlpha = other.nGetAlpha();
    return *this;
}

int32_t CDrawBrush::nGetKind() const {
    return QX_BRUSH_HOLDS(nKind) ? nKind : kSolid;
}
int32_t CDrawBrush::nGetHatch() const {
    return QX_BRUSH_HOLDS(nHatch) ? nHatch : kNoHatch;
}
ColourValue CDrawBrush::GetColour() const {
    return QX_BRUSH_HOLDS(colour) ? colour : gDefaultColour;
}
uint8_t CDrawBrush::nGetAlpha() const {
    return QX_BRUSH_HOLDS(nAlpha) ? nAlpha : 255;
}

int32_t CDrawBrush::nEffectiveKind() const {
    const ColourValue c = GetColour();
    return bIsTransparentColour(&c) ? kNone : nGetKind();
}

#pragma GCC diagnostic pop
