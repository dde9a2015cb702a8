// The colours a document draws: parsed from its text, then through the colour substitutions
// that apply to the picture.
#pragma once

#include "draw/model/colour.h"

class CColorSubstitution;

struct SvgColourScheme {
    bool bUseGlobalColours = false;
    const CColorSubstitution* pOwn = nullptr;

    // False (and *colour untouched) when the text names no colour.
    bool bParse(const char* text, ColourValue* colour) const;
};
