// libtiff over bytes in memory: reading a file held in a buffer, writing one into a vector.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qx::gdip {

// The text tags carried as property items, read from and written to a file's first page.
inline constexpr uint32_t kTiffTextTags[] = {
    TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE,   TIFFTAG_MODEL,    TIFFTAG_SOFTWARE,
    TIFFTAG_DATETIME,         TIFFTAG_ARTIST, TIFFTAG_COPYRIGHT};

struct TiffMemory {
    const uint8_t* readData = nullptr;
    std::vector<uint8_t>* writeData = nullptr;
    uint64_t size = 0;
    uint64_t at = 0;
};

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// The memory record must outlive the handle. Warnings and errors stay quiet.
TiffPtr OpenTiffForReading(std::span<const uint8_t> data, TiffMemory& memory);
TiffPtr OpenTiffForWriting(std::vector<uint8_t>& out, TiffMemory& memory);

}  // namespace qx::gdip
