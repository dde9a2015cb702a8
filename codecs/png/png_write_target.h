// The PNG writers' sink: the stream libpng's output goes to.
#pragma once

#include <png.h>

#include <cstddef>

class CStreamHolder;

struct STPngWriteTarget {
    CStreamHolder* pStream;
};

// The write callback on the STPngWriteTarget given as libpng's io pointer. A failed stream
// write fails through png_error, so that a PNG cut short is never reported as written.
void PngWriteData(png_structp png, png_bytep data, size_t length);
// The flush callback: the stream's bFlush.
void PngFlushData(png_structp png);
