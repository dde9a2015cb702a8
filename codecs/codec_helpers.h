// Routines the raster decoders share: reading a whole stream into memory, allocating a 24- or
// 32-bit data block, premultiplying alpha, and the size of a BITMAPINFO per depth.
#pragma once

#include <cstdint>

#include "foundation/xstream.h"

class CDibData;
class CDibImage;
class CMemBlock;
class CStreamHolder;

// {data, size}: the bytes of a stream in memory (owned by a CMemBlock or inside a memory
// stream); {null, 0} when there are none.
using STMemoryRange = STRangeData;

// The whole stream: a memory stream's own bytes, or a file's read into `block`. Empty for an
// empty stream and one of 4 GB or more.
STMemoryRange& ReadWholeStream(CStreamHolder* stream, STMemoryRange& range, CMemBlock* block);

// Rows of width x height pixels, `rowBytes` each, at 32 bits with alpha or 24 bits, in the
// data block (bottom-up, zeroed); the image's source and frame rectangles cover them. False,
// with nothing left allocated, for a width or height of 0 or less, sizes beyond the limits,
// or a failed allocation.
bool bAllocDibData(CDibImage& image, CDibData* data, int32_t width, int32_t height,
                   int64_t rowBytes, bool alpha);

// B, G and R of every 32-bit pixel multiplied by its alpha. Rows of a multiple of 4 pixels
// take the vector path ((c x a + 255) >> 8), the others the exact one (c x a / 255).
void PremultiplyAlpha(CDibData* data);

// Bytes of a BITMAPINFO: 52 for 32 bits (three masks), 40 + 4 x 2^bits for 1 to 8 bits, 40
// otherwise.
uint32_t nBitmapInfoSize(int32_t bitsPerPixel);
