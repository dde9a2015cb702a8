// The colour reader of SVG values: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" (alpha ignored),
// "rgb(" and "rgba(" with numbers or percentages, and the colour keywords.
#pragma once

#include "draw/model/colour.h"

// A 0x00BBGGRR colour, or false (and *colour untouched) when the text names none.
bool bParseSvgColour(const char* text, ColourValue* colour);
