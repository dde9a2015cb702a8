#include "codecs/png/png_memory_source.h"

#include <cstring>

void PngReadFromMemory(png_structp png, png_bytep buffer, size_t length) {
    auto* source = static_cast<STPngMemorySource*>(png_get_io_ptr(png));
    if (source == nullptr || source->nOffset > source->nSize ||
        length > source->nSize - source->nOffset) {
        png_error(png, "Unexpected end of the PNG data");
    }
    std::memcpy(buffer, source->pData + source->nOffset, length);
    source->nOffset += length;
}
