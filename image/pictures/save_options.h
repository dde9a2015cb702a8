// The save options of a picture: a CImageDrawParams record whose words, when it is handed to a
// save, mean: the value (bits per pixel for BMP, quality for JPEG, colour count for GIF; -1 by
// default), the transparent colour and its flag, the alpha flag, the JPEG flags and the format
// (0 BMP, 1 PNG, 2 none chosen, 3 JPEG, 4 GIF, 5 ICO, 6 TIFF, 7 WEBP).
//
// The metadata source of a JPEG save (a picture pointer) has no word of its own here: the
// record's 32-bit words cannot hold a pointer of this build.
#pragma once

#include <cstdint>

#include "draw/model/image_draw_params.h"

enum ESaveFormat : int32_t {
    kSaveFormatBmp = 0,
    kSaveFormatPng = 1,
    kSaveFormatNone = 2,
    kSaveFormatJpeg = 3,
    kSaveFormatGif = 4,
    kSaveFormatIco = 5,
    kSaveFormatTiff = 6,
    kSaveFormatWebp = 7,
};

inline int32_t nGetSaveFormat(const CImageDrawParams& options) {
    return options.nKind;
}
inline void SetSaveFormat(CImageDrawParams& options, int32_t format) {
    options.nKind = format;
}
inline int32_t nGetSaveValue(const CImageDrawParams& options) {
    return options.nIconFrame;
}
inline void SetSaveValue(CImageDrawParams& options, int32_t value) {
    options.nIconFrame = value;
}
inline bool bGetSaveAlpha(const CImageDrawParams& options) {
    return options.nReserved[0] != 0;
}
inline void SetSaveAlpha(CImageDrawParams& options, bool alpha) {
    options.nReserved[0] = alpha ? 1 : 0;
}
// JPEG flags of the save options: written by the image library's writer, and in grey.
inline constexpr uint32_t kSaveJpegThroughLibrary = 0x8;
inline constexpr uint32_t kSaveJpegGrey = 0x10;

inline uint32_t nGetSaveJpegFlags(const CImageDrawParams& options) {
    return static_cast<uint32_t>(options.nReserved[1]);
}
inline void SetSaveJpegFlags(CImageDrawParams& options, uint32_t flags) {
    options.nReserved[1] = static_cast<int32_t>(flags);
}
