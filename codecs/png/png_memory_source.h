// The PNG reader's source: the memory copy of the stream, read front to back.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>

struct STPngMemorySource {
    const uint8_t* pData;
    size_t nSize;
    size_t nOffset;
};

// The read callback: copies the next `length` bytes of the STPngMemorySource given as libpng's
// io pointer. A read past the end of the copy fails through png_error.
void PngReadFromMemory(png_structp png, png_bytep buffer, size_t length);
