// Where the parts of a packed DIB lie (BITMAPINFOHEADER, colour table, BI_BITFIELDS masks,
// pixel rows), every field and size checked against the block that holds it. Every reader and
// writer of packed DIBs validates through here, so that none reads past a short colour table or
// short rows, nor allocates what a header claims without the pixels behind it.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

struct STPackedDibLayout {
    const BITMAPINFOHEADER* pHeader;
    uint64_t nPixelOffset;  // from the DIB's start: header, colour table and masks
    uint64_t nImageBytes;   // compressed: biSizeImage (the rows' bytes when 0); uncompressed: the
                            // larger of biSizeImage and the rows' bytes
    uint64_t nStride;       // ((bits x width + 31) / 32) x 4
    uint64_t nRows;         // |height|
    bool bTopDown;          // negative height: the first row in memory is the top one
};

// True when the block holds a DIB that can be read, with its layout in `layout`. False for:
// a block under 40 bytes or shorter than its header; a header size other than 40, 52, 56, 64,
// 108 or 124; a bit count other than 1, 4, 8, 16, 24, 32; a compression that does not fit the
// bit count (RLE8 at 8 bits, RLE4 at 4, BI_BITFIELDS at 16 or 32, BI_RGB at any); more colours
// used than the bit count can index (256 above 8 bits); a width of 0 or less, a height of 0, or
// more pixels or row bytes than a decoded image may have; header, table, masks and image bytes
// beyond the block (so uncompressed rows are always whole). Every sum is taken in 64 bits.
bool bReadPackedDibLayout(const uint8_t* dib, uint64_t blockBytes, STPackedDibLayout* layout);

// Whether the block also holds every row in full: image bytes may be compressed ones.
bool bHasWholeRows(const STPackedDibLayout& layout, uint64_t blockBytes);

// bReadPackedDibLayout on a global block.
bool bIsValidPackedDib(HGLOBAL dib);
