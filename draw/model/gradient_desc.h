// CGradientDesc: a gradient between two colours with up to two extra colours in between.
// A size-versioned record (sized_record.h): read fields through the getters.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"

class CGradientDesc {
public:
    int32_t nSize;  // bytes; sizeof(CGradientDesc) for the module's own gradients
    ColourValue firstColour;
    uint8_t nFirstAlpha = 255;
    ColourValue secondColour;
    uint8_t nSecondAlpha = 255;
    int32_t nKind = 0;      // the contexts treat kind 1 apart
    int32_t nVertical = 1;  // with angle 0: the colours run from top to bottom
    int32_t nReserved1 = 0;
    double dAngle = 0.0;       // degrees
    int32_t nColourCount = 2;  // 2, 3 or 4: the two ends plus the extra colours in use
    ColourValue extraColours[2];
    int32_t nExtraPositions[2] = {0, 0};  // percent of the way from the first colour
    int32_t nReserved2 = 0;

    // Null colours: gDefaultColour.
    CGradientDesc(const ColourValue* first, const ColourValue* second);

    ColourValue GetFirstColour() const;
    uint8_t nGetFirstAlpha() const;
    ColourValue GetSecondColour() const;
    uint8_t nGetSecondAlpha() const;
    int32_t nGetKind() const;
    int32_t nGetVertical() const;
    double dGetAngle() const;
    int32_t nGetColourCount() const;
    // Index 0 or 1; another index answers the default.
    ColourValue GetExtraColour(int32_t index) const;
    int32_t nGetExtraPosition(int32_t index) const;

    // Stores extra colour 0 or 1 at position (clamped to 0..100) and raises the colour
    // count to cover it. Ignored for another index, a transparent colour, or a record too
    // short to hold the stop.
    void SetExtraStop(int32_t index, ColourValue colour, int32_t position);
};
