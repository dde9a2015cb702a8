// The start of a PNG decoding: the header, and the transformations that bring every colour
// type, depth and interlacing to 8-bit B, G, R rows, or B, G, R, A when an alpha channel
// stays.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>

#include "codecs/png/png_memory_source.h"

// The decoded picture as libpng will deliver it.
struct STPngReadLayout {
    int32_t nWidth;
    int32_t nHeight;
    size_t nRowBytes;  // libpng's, not padded
    bool bAlpha;
};

// Largest width and height the decoder accepts from a header; the pixel count is bounded
// again when the rows are allocated.
inline constexpr png_uint_32 kPngMaxSide = 0x40000;

// Call inside bRunPngGuarded: libpng's errors (and a layout other than 8-bit three or four
// channels) jump.
void ReadPngHeader(png_structp png, png_infop info, STPngMemorySource* source,
                   STPngReadLayout* layout);
