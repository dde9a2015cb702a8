/*
 * Works out the bytes of rows, colour table and pixel data from header fields alone, with the
 * pixel size built on the row stride.
 */
#include "image/dib_geometry.h"

#include <cstring>

#include "draw/dib_colour_table.h"

int64_t nDibStride(int32_t width, uint16_t bitsPerPixel, uint16_t planes) {
    if (width <= 0) return 0;
    const int64_t bits = int64_t{width} * bitsPerPixel * planes;
    // Width 10 at 24 bits is 240 bits, so 30 bytes, rounded up to 32.
    return (((bits + 7) >> 3) + 3) & ~int64_t{3};
}

uint64_t nDibColorTableBytes(const BITMAPINFOHEADER* header) {
    if (!header) return 0;
    if (header->biSize == 12) {
        // BITMAPCOREHEADER: size, width and height (16 bits), planes, bit count at offset 10.
        uint16_t bitCount = 0;
        std::memcpy(&bitCount, reinterpret_cast<const uint8_t*>(header) + 10, sizeof(bitCount));
        // A core header of 8 bits gives 256 x 3 = 768 bytes.
        return bitCount <= 8 ? (uint64_t{1} << bitCount) * 3 : 0;
    }
    return nDibColourTableSize(header);
}

uint64_t nDibPixelBytes(const BITMAPINFOHEADER& header) {
    const int64_t stride =
        nDibStride(header.biWidth, header.biBitCount, header.biPlanes == 0 ? 1 : header.biPlanes);
    // The height is widened before it is negated, because INT32_MIN has no positive 32-bit
    // counterpart.
    const int64_t height = header.biHeight < 0 ? -int64_t{header.biHeight} : header.biHeight;
    return static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
}
