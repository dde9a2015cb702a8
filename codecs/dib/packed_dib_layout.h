// Where the parts of a packed DIB lie (BITMAPINFOHEADER, colour table, BI_BITFIELDS masks,
// pixel rows), every size checked against the block that holds it, so that no writer reads
// past a short colour table or short rows.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

struct STPackedDibLayout {
    const BITMAPINFOHEADER* pHeader;
    uint64_t nPixelOffset;  // from the DIB's start: header, colour table and masks
    uint64_t nImageBytes;   // biSizeImage, or the rows' bytes when it is 0
    uint64_t nStride;       // ((bits x width + 31) / 32) x 4
    uint64_t nRows;         // |height|
    bool bTopDown;          // negative height: the first row in memory is the top one
};

// False for a block shorter than its header, colour table, masks and image bytes, a header
// under 40 bytes, a width of 0 or less, a height of 0 or a bit count of 0.
bool bReadPackedDibLayout(const uint8_t* dib, uint64_t blockBytes, STPackedDibLayout* layout);

// Whether the block also holds every row in full: image bytes may be compressed ones.
bool bHasWholeRows(const STPackedDibLayout& layout, uint64_t blockBytes);
