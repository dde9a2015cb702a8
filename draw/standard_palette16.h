// The standard 16-colour palette and the nearest entry to a colour.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

// The palette as DIB colour-table entries {blue, green, red, 0}, by index.
extern const RGBQUAD kStandardPalette16[16];

// The index of the entry nearest to (red, green, blue) by squared distance; the first index
// wins a tie.
int32_t nNearestStandardColour16(uint8_t red, uint8_t green, uint8_t blue);
