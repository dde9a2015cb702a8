#include "codecs/png/png_memory_source.h"

#include <cstring>

namespace {

uint32_t nBigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// At a chunk's start: steps over the ancillary chunks too long to hand on, and notes where the
// chunk that stays ends. libpng reads a chunk's header, data and CRC in order and never across
// chunks, so a read that starts at nNextChunk is a chunk header.
void SkipOversizedChunks(STPngMemorySource* source) {
    while (source->nOffset == source->nNextChunk && source->nSize - source->nOffset >= 8) {
        const uint8_t* header = source->pData + source->nOffset;
        const uint64_t end = uint64_t{source->nOffset} + 12 + nBigEndian32(header);
        // Bit 5 of the first type letter: lower case marks an ancillary chunk.
        const bool ancillary = (header[4] & 0x20) != 0;
        if (!ancillary || (nBigEndian32(header) <= kPngMaxChunkBytes && end <= source->nSize)) {
            source->nNextChunk = end <= source->nSize ? static_cast<size_t>(end) : source->nSize;
            return;
        }
        source->nOffset = end <= source->nSize ? static_cast<size_t>(end) : source->nSize;
        source->nNextChunk = source->nOffset;
    }
}

}  // namespace

void PngReadFromMemory(png_structp png, png_bytep buffer, size_t length) {
    auto* source = static_cast<STPngMemorySource*>(png_get_io_ptr(png));
    if (source == nullptr || source->nOffset > source->nSize) {
        png_error(png, "Unexpected end of the PNG data");
    }
    SkipOversizedChunks(source);
    if (length > source->nSize - source->nOffset) {
        png_error(png, "Unexpected end of the PNG data");
    }
    std::memcpy(buffer, source->pData + source->nOffset, length);
    source->nOffset += length;
}
