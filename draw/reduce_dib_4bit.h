// Reduction of a packed DIB in global memory (a 40-byte BITMAPINFOHEADER, its colour table,
// three masks when the compression is BI_BITFIELDS, and the rows) to 4 bits per pixel with the
// standard 16-colour palette.
#pragma once

#include "platform/win32/types.h"

// With `targetBitsPerPixel` 4, an 8- or 24-bit DIB becomes a 4-bit DIB: each pixel is mapped
// to its nearest standard colour, the header says 4 bits, 0 colours used and the new image
// size, the standard palette follows it (then the masks, for BI_BITFIELDS), then the rows.
// The answer is the block's handle, which may differ from `dib` (the block may move).
//
// Anything else answers `dib` itself, untouched: another target, a block that cannot be
// locked, another depth or header size, a compressed (RLE, JPEG, PNG) DIB, a width of 0 or
// less, a height of 0, a block too short for its header, colour table and rows, or no memory
// for the reduced copy. A failure never frees the caller's block: when the block cannot take
// its new size, it holds the reduced DIB with spare bytes after it (shrinking) or the source
// DIB as it was (growing, for a source with a very short colour table).
HGLOBAL ReduceGlobalDibTo4Bit(HGLOBAL dib, int targetBitsPerPixel);
