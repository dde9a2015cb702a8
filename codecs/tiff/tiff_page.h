// One TIFF directory decoded into a data block: RGB, separated, YCbCr and LogLuv pages through
// libtiff's RGBA reader into 24-bit rows, grey and palette pages from their strips into 1-, 4-,
// 8- or 16-bit rows with a colour table. Bottom-up rows padded to 4 bytes.
#pragma once

#include <tiffio.h>

#include <cstdint>

class CDibData;

// Pixels per metre of a resolution taken as dots per inch; 0 for values that are not a sound
// resolution.
int32_t nTiffPixelsPerMetre(float dotsPerInch);

// The current directory into `data`. False (the block left as it was) for a page with no size
// or beyond the decoder's limits, damaged data, or a failed allocation.
bool bDecodeTiffPage(TIFF* tiff, CDibData* data);

// Pixels of the current directory (width x height, 0 when a side is missing).
uint64_t nTiffPagePixels(TIFF* tiff);
