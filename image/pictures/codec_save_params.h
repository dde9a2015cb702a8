// The codec id and codec parameters of a save, as the image library's savers and the runtime's
// controls that write their own files take them, made from save options.
#pragma once

#include <cstdint>

#include "draw/codec_save_options.h"

class CImageDrawParams;

// {colour count, transparent colour}: the parameters of codec 100.
struct STGifSaveOptions {
    int32_t nColourCount = 256;
    COLORREF transparentColour = 0xFF00FF;
};

// The parameter records one save refers to. The caller keeps them until its save is done, so
// that saves on several threads (or one inside another) never share a record.
struct STCodecParams {
    STPngSaveOptions png;
    STJpegSaveOptions jpeg;
    STGifSaveOptions gif;
};

// The JPEG quality of a save value of -1.
inline constexpr int32_t kDefaultJpegQuality = 80;

// By the options' format: BMP codec 1 with the value itself (bits per pixel, 0 = as the
// source); PNG codec 8 with the PNG record; JPEG codec 101 with the JPEG record; GIF codec 3
// with the colour count itself, or codec 100 with the GIF record when the transparent-colour
// flag is set. The answer is the parameter word (the record's address, or the value); any other
// format (or no options) answers 0 and leaves *codec as the caller set it.
intptr_t pCodecParamsFromSaveOptions(const CImageDrawParams* options, int32_t* codec,
                                     STCodecParams* storage);
