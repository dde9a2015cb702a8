// Drawing a masked image straight from its DIB bits (printers and other devices that get
// no device bitmap): the 1-bit mask ANDed on, then the image (its keyed pixels black) ORed
// on; and, for palette displays with halftone stretching, the keyed stretch pixel by pixel.
// Source rectangles count from the picture's top; negative destination sizes mirror.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class CDibData;

// The colours that make a pixel transparent in the keyed stretch (0x00BBGGRR), and whether
// the mask plane's non-zero pixels do.
struct STStretchKeys {
    bool bHasKey = false;
    COLORREF nKey = 0;
    bool bHasSecondKey = false;
    COLORREF nSecondKey = 0;
};

void StretchMaskedDib(HDC dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                      int32_t sy, int32_t sw, int32_t sh, const CDibData& data);

// Composes in two 24-bit sections of the destination size (the target's pixels and the
// stretched source) and copies the result to the target: every destination pixel takes the
// stretched source unless it shows a key or the mask plane marks its source pixel. A 1-pixel
// side samples the middle of the source, as the stretch does.
void StretchKeyedDib(HDC dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                     int32_t sw, int32_t sh, const CDibData& data, const STStretchKeys& keys);

// The colour (0x00BBGGRR) of the picture's top-left pixel for 4, 8, 24 and 32 bits per pixel;
// 0 otherwise.
COLORREF nGetCornerPixelColour(const CDibData& data);
// Whether the mask plane marks pixel (x, y from the picture's top) transparent; false without
// a mask plane or outside it.
bool bIsMaskPixelSet(const CDibData& data, int32_t x, int32_t y);
