// The standard palettes of raster images: 16 colours for 4 bits and 256 for 8 bits, each
// entry as 0xRRGGBB.
#pragma once

#include <cstdint>

extern const uint32_t kRasterStandardColours16[16];
extern const uint32_t kRasterStandardColours256[256];
