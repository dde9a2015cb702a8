// Packed DIBs made from images for the writers: an image's own pixels, and a DIB the PNG
// writer can take.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class IImageFacade;

// A new packed DIB (movable global block) of the image's own raster data: its header, colour
// table or masks and rows as stored, the mask plane of an icon left out; pixels the decoder
// premultiplied are given back their straight colours, as image files hold them. Null when the
// image holds no raster data or its rows are shorter than its header says.
HGLOBAL hPackedDibFromImage(IImageFacade* image);

// A new 24-bit packed DIB of an uncompressed DIB of any depth; null when it cannot be
// converted.
HGLOBAL hPackedDibAt24Bits(HGLOBAL dib);

// The DIB's bits per pixel; 0 for a block that holds no header.
uint16_t nDibBitCount(HGLOBAL dib);

// Whether the PNG writer takes the DIB as it is: uncompressed (BI_RGB or BI_BITFIELDS) at 24
// or 32 bits.
bool bIsPngWritableDib(HGLOBAL dib);
