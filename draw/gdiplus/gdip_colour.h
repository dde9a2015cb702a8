// Module colours as GDI+ colours: (alpha << 24) | (R << 16) | (G << 8) | B.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"
#include "platform/gdiplus/gdiplus_types.h"

// The ARGB of a resolved 0x00BBGGRR colour (high byte ignored) with `alpha`.
constexpr ARGB nGdipArgb(COLORREF resolved, uint8_t alpha) {
    return (static_cast<ARGB>(alpha) << 24) | ((resolved & 0xFFu) << 16) | (resolved & 0xFF00u) |
           ((resolved >> 16) & 0xFFu);
}

// A fill colour: 0 (fully transparent) for every colour that resolves to none.
ARGB nGdipFillColour(const ColourValue& colour, uint8_t alpha);
