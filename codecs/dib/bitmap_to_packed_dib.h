// A bitmap's pixels as a packed DIB: what the savers hand to the writers.
#pragma once

#include "platform/win32/gdi_types.h"

// A movable global block holding a 40-byte header (bottom-up rows, BI_RGB), no colour table
// and the pixels at 32 bits when more than 24 are asked, else at 24 (also for 0). Null for a
// null or unknown bitmap, a failed allocation or a failed GetDIBits.
HGLOBAL hBitmapToPackedDib(HBITMAP bitmap, int bitsPerPixel);
