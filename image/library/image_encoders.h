// The encoders the savers feed. The codec subsystem defines them (its BMP and PNG writers and
// the bitmap-to-DIB conversion); they are declared here, with the same signatures, because the
// image library sits below the codecs.
#pragma once

#include <cstdint>

#include "draw/codec_save_options.h"
#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

class CStreamHolder;
class CXError;
struct CImagePixelView;

// A packed DIB as a BMP file image on an open stream; kind 4 reduces to 16 colours, kind 8
// refuses DIBs above 8 bits. A failed write reports 250001 ("bmp", "Write error").
bool bWritePackedDibToBmpStream(HGLOBAL dib, CStreamHolder* stream, int32_t kind, CXError* error);

// A 24- or 32-bit packed DIB as a PNG; RGBA when the options ask for alpha and the source has
// it.
bool bWriteDibAsPng(CStreamHolder* stream, HGLOBAL dib, const STPngSaveOptions* options,
                    CXError* error);
bool bWritePixelBufferAsPng(const CImagePixelView* view, CStreamHolder* stream, CXError* error);
bool bWriteRowsAsPng(CStreamHolder* stream, const uint8_t* bits, int32_t width, int32_t height,
                     bool alpha);

// A bitmap's pixels as a packed DIB at 32 bits when more than 24 are asked, else 24.
HGLOBAL hBitmapToPackedDib(HBITMAP bitmap, int bitsPerPixel);
