// The colour table GDI+ gives a bitmap's pixels converted to an indexed format: for images
// whose own table cannot be read.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/gdi_types.h"

// The table (B, G, R, A entries, at most the converted palette's own count) of `bitmap` made
// into a GDI+ bitmap of 1, 4 or 8 bits per pixel (by `bits`: 1, 4, else 8). Empty when GDI+
// refuses the bitmap or the conversion.
std::vector<uint32_t> IndexedColourTable(HBITMAP bitmap, int32_t bits);
