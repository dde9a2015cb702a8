/*
 * Turns a DIB block into a plain top-down array of 0x00RRGGBB pixels, so that tests can compare
 * images without regard to how they were stored. RenderDib checks that the block has a header and
 * enough bits, then works out where the colour masks and the palette lie. It walks the pixels in
 * display order, picking the stored row for each. Palette depths look their colour up, 24-bit
 * pixels are read directly, and 16- and 32-bit pixels pass each channel through nScaleChannel.
 */
#include "support/dib_render.h"

#include <cstring>

#include "image/dib_data.h"
#include "image/dib_geometry.h"

namespace {

// Stretches a masked channel to 0..255, rounding to nearest. For value 0x0200 and mask 0x03E0 the
// shift is 5, max is 31 and v is 16, so the result is (4080 + 15) / 31 = 132.
uint32_t nScaleChannel(uint32_t value, uint32_t mask) {
    // A zero mask has no set bit that could end the loop below.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const uint32_t max = mask >> shift;
    const uint32_t v = (value & mask) >> shift;
    return (v * 255 + max / 2) / max;
}

}  // namespace

STRendered RenderDib(const CDibData& data) {
    STRendered out;
    const BITMAPINFO* info = data.pGetHeader();
    if (!info || !data.pGetBits()) return out;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const auto* block = reinterpret_cast<const uint8_t*>(info);
    const int32_t width = h.biWidth;
    const int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const int64_t stride = nDibStride(width, h.biBitCount, 1);
    // The product is formed in 64 bits, so large dimensions can't wrap round and pass the check.
    // On failure the result is still empty.
    if (uint64_t(stride) * height > data.nGetBitsBytes()) return out;
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    // With a 40-byte header, BI_BITFIELDS puts three 4-byte masks after it, moving the table to
    // offset 52. Longer headers already count the masks in biSize.
    const uint64_t tableStart = h.biSize + (h.biSize == 40 && bitfields ? 12 : 0);
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (h.biBitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    // Offset 40 suits both layouts: it is the end of the short header and the place of the mask
    // fields inside the longer ones.
    if (bitfields) std::memcpy(masks, block + 40, sizeof(masks));
    out.nWidth = width;
    out.nHeight = height;
    out.pixels.resize(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        // A negative height means that the top row is stored first; otherwise the bottom row is.
        // With height 4, y = 0 then reads stored row 3.
        const int64_t storedRow = h.biHeight < 0 ? y : height - 1 - y;
        const uint8_t* row = data.pGetBits() + storedRow * stride;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t colour = 0;
            switch (h.biBitCount) {
                case 1:
                case 4:
                case 8: {
                    const int bits = h.biBitCount;
                    const int perByte = 8 / bits;
                    // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 0
                    // shifts by 4 and x = 1 by 0.
                    const uint32_t index = (row[x / perByte] >> (8 - bits - (x % perByte) * bits)) &
                                           ((1u << bits) - 1);
                    const uint64_t offset = tableStart + 4 * uint64_t(index);
                    // An index beyond the end of the header block is not read and leaves the pixel
                    // black.
                    if (offset + 4 <= data.nGetHeaderBytes()) {
                        const uint8_t* entry = block + offset;
                        colour = (uint32_t{entry[2]} << 16) | (entry[1] << 8) | entry[0];
                    }
                    break;
                }
                case 16:
                case 32: {
                    // Starts at zero because a 16-bit pixel overwrites just two of the four bytes.
                    uint32_t value = 0;
                    std::memcpy(&value, row + x * (h.biBitCount / 8), h.biBitCount / 8);
                    colour = (nScaleChannel(value, masks[0]) << 16) |
                             (nScaleChannel(value, masks[1]) << 8) | nScaleChannel(value, masks[2]);
                    break;
                }
                case 24: {
                    const uint8_t* p = row + x * 3;
                    colour = (uint32_t{p[2]} << 16) | (p[1] << 8) | p[0];
                    break;
                }
                default:
                    break;
            }
            out.pixels[size_t(y) * width + x] = colour;
        }
    }
    return out;
}
