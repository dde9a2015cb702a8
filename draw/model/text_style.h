// CTextStyle: how drawn text is painted: its brush, underline, strike-out and background.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"
#include "draw/model/draw_brush.h"

class CTextStyle {
public:
    CDrawBrush brush;  // text colour and alpha
    uint8_t nUnderline = 0;
    uint8_t nStrikeOut = 0;
    ColourValue backgroundColour;    // kColourNotGiven: no background
    int32_t nBackgroundOpacity = 0;  // 0: no background
    int32_t nReserved[4] = {0, 0, 0, 0};

    // A solid brush of the text colour (null: gDefaultColour), no background.
    explicit CTextStyle(const ColourValue* textColour);
};
