// Sizes of device-independent bitmaps: row strides, colour tables and the limits every
// decoder applies to sizes that come from a file.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

// Pixels and bytes a decoded image may have at most; sizes from a file are checked against
// them before anything is allocated.
inline constexpr uint64_t kMaxDibPixels = 0x10000000;  // 256 M pixels
inline constexpr uint64_t kMaxDibBytes = 0x40000000;   // 1 GB

// Bytes per row: (width x bits x planes + 7) / 8, rounded up to a multiple of 4; 0 for a
// width of 0 or less. 64 bits so that no product from a file can wrap.
int64_t nDibStride(int32_t width, uint16_t bitsPerPixel, uint16_t planes);

// Bytes of the colour table that follows a header: the used-colour count, or 2, 16, 256
// entries for 1, 4, 8 bits and none above; 3 bytes an entry after the 12-byte OS/2 core
// header (read from its own layout), 4 otherwise. 0 for a null header.
uint64_t nDibColorTableBytes(const BITMAPINFOHEADER* header);

// Bytes of pixel rows |height| x stride of a header, from its width, height, bit count and
// planes (never from its image-size field, which may be 0 for BI_RGB).
uint64_t nDibPixelBytes(const BITMAPINFOHEADER& header);
