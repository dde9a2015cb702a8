// The PNG writer: 24- and 32-bit pixels as an 8-bit RGB or RGBA PNG on a stream, from a packed
// DIB, from an image's pixel-buffer record, or from raw bottom-up rows. The top row of the
// picture is written first. Every writer answers false when nothing or only part of a PNG
// could be written (a failed stream write included).
#pragma once

#include <cstdint>

#include "draw/codec_save_options.h"
#include "platform/win32/types.h"

class CStreamHolder;
class CXError;
struct CImagePixelView;

// A packed DIB (40-byte or longer header, BI_RGB or BI_BITFIELDS, 24 or 32 bits, rows in
// the block). RGBA when the alpha mode is 1 or more, the source alpha flag is set and the DIB
// has 32 bits, else RGB (a 32-bit DIB's fourth bytes dropped); the transparency flag adds a
// tRNS key of the transparent colour (COLORREF). Null options: RGB without a key. libpng's
// errors report 250001 with "png" and the message into `error` when one is given.
bool bWriteDibAsPng(CStreamHolder* stream, HGLOBAL dib, const STPngSaveOptions* options,
                    CXError* error);

// The rows of the record at 24 bits (RGB) or 32 bits (RGBA, the fourth byte the alpha); the
// record's stride is not used (rows are padded to 4 bytes). Errors as for the DIB.
bool bWritePixelBufferAsPng(const CImagePixelView* view, CStreamHolder* stream, CXError* error);

// Bottom-up rows of 3 bytes a pixel (4 with `alpha`), each padded to 4 bytes, from `bits` (the
// first row in memory). Nothing is reported.
bool bWriteRowsAsPng(CStreamHolder* stream, const uint8_t* bits, int32_t width, int32_t height,
                     bool alpha);
