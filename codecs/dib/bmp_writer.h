// The BMP writers: a packed DIB in global memory as a BMP file (14-byte file header, then the
// DIB as it is in memory), to a named file or to a stream. The pixel offset and the file size
// come from the DIB's own layout (header size, colour table, BI_BITFIELDS masks, image
// bytes), and a DIB whose block is shorter than that layout is refused.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CStreamHolder;
class CXError;

// Kinds: 4 writes a reduction to 4 bits with the standard 16 colours (8- and 24-bit DIBs;
// the caller's DIB is left as it is); 8 writes a 24-bit DIB reduced to at most 256 colours
// (the colour 0xADC0DE kept exact), DIBs of 8 bits or fewer as they are, and refuses the
// others; any other kind writes the DIB as it is. Depths other than 1, 4, 8, 24 and 32 are
// refused.
inline constexpr int32_t kBmpKindFourBits = 4;
inline constexpr int32_t kBmpKindEightBits = 8;

// The DIB is checked first (a refused one leaves the file as it was), then the file opened,
// created or truncated; an open failure copies the stream's error into `error` at level 2, a
// failed write or flush (a full disk) reports 250001 with "bmp" and "Write error", as the PNG
// writer does. A refused DIB is false without error text. The file is closed on every path.
bool bSavePackedDibToBmpFile(HGLOBAL dib, LPCWSTR fileName, int32_t kind, CXError* error);

// The same on a stream that is already open, written from its position and flushed.
bool bWritePackedDibToBmpStream(HGLOBAL dib, CStreamHolder* stream, int32_t kind, CXError* error);
