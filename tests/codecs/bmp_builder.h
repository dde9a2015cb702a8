// Builds BMP files and packed DIBs for the decoder tests: any header version, bit count,
// compression, colour table and pixel bytes (already encoded), with the file header's fields
// computed or overridden.
#pragma once

#include <cstdint>
#include <vector>

struct STBmpSpec {
    uint32_t nHeaderSize = 40;  // 12, 36, 40, 108, 124 (or anything, for bad files)
    int32_t nWidth = 4;
    int32_t nHeight = 4;
    uint16_t nPlanes = 1;
    uint16_t nBitCount = 24;
    uint32_t nCompression = 0;
    uint32_t nUsedColours = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB entries
    std::vector<uint32_t> masks;    // red, green, blue (after a 40-byte header, or inside)
    std::vector<uint8_t> pixels;    // the encoded pixel bytes
    // Overrides: -1 keeps the computed value.
    int64_t nPixelOffset = -1;
    int64_t nFileSize = -1;
};

// A whole file: "BM" header, info header, masks, colour table, pixels.
std::vector<uint8_t> BuildBmpFile(const STBmpSpec& spec);
// A packed DIB: the same without the file header.
std::vector<uint8_t> BuildPackedDib(const STBmpSpec& spec);

// Plain rows of a picture given top-down as palette indices or 0x00RRGGBB colours, encoded
// for the bit count (1, 4, 8: indices; 16: 5-5-5 or 5-6-5 when `rgb565`; 24; 32 as B, G, R, 0),
// bottom-up unless topDown, each row padded to 4 bytes.
std::vector<uint8_t> EncodeRows(const std::vector<std::vector<uint32_t>>& picture,
                                uint16_t bitCount, bool topDown, bool rgb565 = false);
