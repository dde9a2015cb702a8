// The alpha byte of one pixel of the bitmap selected into a device context, read through GDI+.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

// 255 outside the bitmap, without one, and when GDI+ cannot read the pixel (opaque black).
// A 32-bit DIB section is read in place (its rows bottom-up unless its height is negative);
// other bitmaps through a GDI+ copy.
int32_t nGetAlphaAtPixel(HDC dc, int32_t x, int32_t y);
