// CDrawPen: how lines and outlines are stroked. A size-versioned record (sized_record.h):
// read fields through the getters, which answer the defaults for a shorter record.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"

class CDrawPen {
public:
    enum EStyle : int32_t {
        kSolid = 0,
        kDash = 1,
        kDot = 2,
        kDashDot = 3,
        kDashDotDot = 4,
        kNullPattern = 5,
        kNone = 6,  // nothing is stroked
        kCustomDashes = 7,
        kAlternate = 8,
    };

    // Field order is the interface between modules; pointers are pointer-sized.
    int32_t nSize;  // bytes; sizeof(CDrawPen) for the module's own pens
    int32_t nStyle = kSolid;
    int32_t nWidth = 1;
    ColourValue colour;
    int32_t nAntiAlias = 0;  // non-zero: GDI+ and Direct2D smooth the stroke
    uint8_t nAlpha = 255;
    int32_t nEndCap = 0;
    int32_t nLineJoin = 2;
    double dMiterLimit = 10.0;
    int32_t nDashCap = 0;             // Direct2D only
    const double* pDashes = nullptr;  // lengths, not owned
    int32_t nDashCount = 0;
    int32_t nReserved = 0;
    double dWidth = 1.0;

    CDrawPen();
    CDrawPen(int32_t style, int32_t width, const ColourValue* colour);
    // Takes the fields the other record holds (the dash array is shared) and the defaults
    // of the rest; the copy has the full size.
    CDrawPen(const CDrawPen& other);
    CDrawPen& operator=(const CDrawPen& other);

    int32_t nGetStyle() const;
    int32_t nGetWidth() const;
    ColourValue GetColour() const;
    int32_t nGetAntiAlias() const;
    uint8_t nGetAlpha() const;
    int32_t nGetEndCap() const;
    int32_t nGetLineJoin() const;  // 3 for a record without the field
    double dGetMiterLimit() const;
    int32_t nGetDashCap() const;
    // The dash lengths and their count, or null and 0 when the record lacks the count.
    const double* pGetDashes(int32_t* count) const;

    // kNone when the colour is transparent or the width is 0 or less, else the style.
    int32_t nEffectiveStyle() const;
    // The double width when the record holds it and its ceiling is the integer width,
    // otherwise the integer width.
    double dGetWidth() const;
    // Integer width = ceiling of w; the double width = w when the record holds it.
    void SetWidth(double width);
};
