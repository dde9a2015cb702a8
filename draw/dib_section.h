// DIB sections of a given size and depth, uncompressed.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

// CreateDIBSection with DIB_RGB_COLORS, no section, one plane, BI_RGB and a zeroed colour
// table (all black for 8 bits or fewer). A positive height makes bottom-up rows, a negative
// one top-down rows. The bits' address goes through `bits` when it is not null. Null on
// failure.
HBITMAP hCreateDibSection(HDC dc, int32_t width, int32_t height, int32_t bitsPerPixel, void** bits);
