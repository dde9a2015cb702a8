// CImagePixelView: what an image's bGetPixelBuffer fills: the geometry of its DIB rows and
// their address. The pixels are not copied; the record is valid while the image and its data
// block live.
#pragma once

#include <cstdint>

struct CImagePixelView {
    int32_t nKind = 7;  // always 7
    int32_t nWidth = 0;
    int32_t nHeight = 0;  // from the header: negative for top-down rows
    int32_t nStride = 0;  // bytes per row
    uint16_t nPlanes = 0;
    uint16_t nBitsPerPixel = 0;
    uint8_t* pBits = nullptr;
};
