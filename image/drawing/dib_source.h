// Reading an image's DIB rows for drawing straight from the bits: the header, the rows when
// the block really holds them, and source rectangles given from the picture's top.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class CDibData;

struct STDibSource {
    const BITMAPINFO* pInfo = nullptr;
    const uint8_t* pBits = nullptr;
    int32_t nWidth = 0;
    int32_t nHeight = 0;  // rows, always positive
    bool bTopDown = false;
    int64_t nStride = 0;
};

// False without a header or rows, or when uncompressed rows are fewer than the header says.
bool bGetDibSource(const CDibData& data, STDibSource* source);

// StretchDIBits of the part of the picture whose top-left corner is (sx, sy) counted from the
// picture's top, onto the destination (negative destination sizes mirror).
int StretchDibPart(HDC dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                   int32_t sw, int32_t sh, const STDibSource& source, const BITMAPINFO* info,
                   const void* bits, DWORD rop);
