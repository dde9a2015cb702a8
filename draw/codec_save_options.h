// The codec ids of the image savers and the option records of the PNG and JPEG writers. The
// drawing layer fills them from save options; the codec subsystem reads them.
#pragma once

#include <cstdint>

#include "platform/win32/user_colours.h"

class CImage;

// The codec argument of every saver; the option word's meaning depends on it.
enum ESaveCodec : int32_t {
    kSaveCodecBmp = 1,               // option: bits per pixel (the BMP kind)
    kSaveCodecJpegQuality = 2,       // option: quality
    kSaveCodecGif = 3,               // option: colour count
    kSaveCodecPng = 8,               // option: STPngSaveOptions
    kSaveCodecBmpStream = 10,        // option: as kSaveCodecBmp
    kSaveCodecGifTransparent = 100,  // option: {colour count, transparent colour}
    kSaveCodecJpeg = 101,            // option: STJpegSaveOptions
};

struct STPngSaveOptions {
    int32_t nAlphaMode = 0;          // 1 writes an alpha channel when the source has one
    int32_t bTransparentColour = 0;  // write a tRNS chunk with the colour below
    COLORREF transparentColour = 0;
    int32_t bSourceHasAlpha = 0;  // the source's alpha channel is meaningful
};

// A caller-owned record whose first field is its size in bytes (sizeof for the full record),
// so that shorter, older records stay valid.
struct STJpegSaveOptions {
    uint32_t nSize = sizeof(STJpegSaveOptions);
    int32_t nQuality = 0;
    // 1 keep the source's segments; 2 a new EXIF thumbnail; 4 a new EXIF thumbnail when the
    // source's EXIF holds one; 8 progressive; 0x10 greyscale.
    uint32_t nFlags = 0;
    CImage* pSegmentSource = nullptr;
    int32_t nDensity = -1;  // dots per inch in the JFIF header when above 0
};
