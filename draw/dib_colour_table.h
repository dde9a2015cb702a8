// The size of the colour table that follows a DIB's BITMAPINFOHEADER.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

// The colours-used count x 4 when it is not 0; otherwise 8 for 1 bit per pixel, 64 for 4 bits,
// 1024 for 8 bits and 0 for any other depth. 0 for a null header. Not cut to 16 bits: a count
// above 16383 would wrap and misplace the pixel rows.
uint64_t nDibColourTableSize(const BITMAPINFOHEADER* header);
