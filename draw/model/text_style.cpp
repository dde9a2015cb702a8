/*
 * Builds the brush from the text colour and leaves the background unset.
 */
#include "draw/model/text_style.h"

CTextStyle::CTextStyle(const ColourValue* textColour)
    : brush(textColour), backgroundColour(kColourNotGiven) {}
