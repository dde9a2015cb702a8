/*
 * Defines the two shared colour settings and the test for transparent colours.
 */
#include "draw/model/colour.h"

ColourValue gDefaultColour{0x000000};
uint32_t gPaletteColourFlag = 0;

bool bIsTransparentColour(const ColourValue* colour) {
    return colour && (colour->nValue == kColourNone || colour->nValue == kColourNoneAllBits);
}
