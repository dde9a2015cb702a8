// The glyphs IDrawContext::DrawGlyphIndices draws: indices of the font's glyphs with their
// advances, in one colour.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"

struct STGlyphRun {
    const uint16_t* pGlyphs = nullptr;
    const int32_t* pAdvances = nullptr;  // one per glyph, or null
    int32_t nCount = 0;
    ColourValue colour{0x000000};
};
