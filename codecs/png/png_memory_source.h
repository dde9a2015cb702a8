// The PNG reader's source: the memory copy of the stream, read front to back.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>

// Largest ancillary chunk the reader hands to libpng. libpng only warns about a larger text or
// palette chunk and allocates what its length claims, so such chunks are skipped before it
// sees them.
inline constexpr uint32_t kPngMaxChunkBytes = 8u << 20;

struct STPngMemorySource {
    const uint8_t* pData;
    size_t nSize;
    size_t nOffset;
    size_t nNextChunk = 8;  // where the chunk after the one being read starts
};

// The read callback: copies the next `length` bytes of the STPngMemorySource given as libpng's
// io pointer. Ancillary chunks longer than kPngMaxChunkBytes, or longer than what is left, are
// passed over as if absent. A read past the end of the copy fails through png_error.
void PngReadFromMemory(png_structp png, png_bytep buffer, size_t length);
