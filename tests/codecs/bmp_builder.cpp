/*
 * Writes the bytes of a test bitmap, little-endian, from an STBmpSpec. Both builders share one
 * routine that lays out header, masks, colour table and pixels and reports where the pixels start;
 * the file builder puts 14 bytes in front and adds them to that offset. Field values are written
 * unchecked, so damaged headers can be made too. The row encoder is separate: its result goes into
 * the spec's pixels before a build.
 */
#include "bmp_builder.h"

#include <cstddef>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

std::vector<uint8_t> InfoAndPixels(const STBmpSpec& spec, uint32_t* pixelStart) {
    std::vector<uint8_t> out;
    // The 12-byte core header holds 16-bit sizes and has no compression or colour-count field, so
    // those members, and the masks, are ignored here.
    if (spec.nHeaderSize == 12) {
        Put32(out, 12);
        Put16(out, static_cast<uint32_t>(spec.nWidth));
        Put16(out, static_cast<uint32_t>(spec.nHeight));
        Put16(out, spec.nPlanes);
        Put16(out, spec.nBitCount);
    } else {
        Put32(out, spec.nHeaderSize);
        Put32(out, static_cast<uint32_t>(spec.nWidth));
        Put32(out, static_cast<uint32_t>(spec.nHeight));
        Put16(out, spec.nPlanes);
        Put16(out, spec.nBitCount);
        Put32(out, spec.nCompression);
        Put32(out, static_cast<uint32_t>(spec.pixels.size()));
        Put32(out, 2835);
        Put32(out, 2835);
        Put32(out, spec.nUsedColours);
        Put32(out, 0);
        // Later versions: the masks first, then zeros up to the header's size.
        const size_t end = out.size() - 40 + spec.nHeaderSize;
        if (spec.nHeaderSize > 40) {
            for (uint32_t mask : spec.masks)
                Put32(out, mask);
        }
        while (out.size() < end)
            out.push_back(0);
        // Cuts where the loop above pads: a 36-byte header loses the last of the eleven fields,
        // and a 50-byte one keeps 10 of 12 mask bytes.
        out.resize(end);
        // With exactly 40 bytes the masks follow the header instead of being part of it, so three
        // masks move the pixels 12 bytes on.
        if (spec.nHeaderSize == 40) {
            for (uint32_t mask : spec.masks)
                Put32(out, mask);
        }
    }
    for (uint32_t colour : spec.palette) {
        // Blue goes first; a core header's table has three bytes an entry, the others a fourth,
        // zero byte.
        out.push_back(static_cast<uint8_t>(colour));
        out.push_back(static_cast<uint8_t>(colour >> 8));
        out.push_back(static_cast<uint8_t>(colour >> 16));
        if (spec.nHeaderSize != 12) out.push_back(0);
    }
    *pixelStart = static_cast<uint32_t>(out.size());
    out.insert(out.end(), spec.pixels.begin(), spec.pixels.end());
    return out;
}

}  // namespace

std::vector<uint8_t> BuildBmpFile(const STBmpSpec& spec) {
    uint32_t pixelStart = 0;
    const std::vector<uint8_t> body = InfoAndPixels(spec, &pixelStart);
    std::vector<uint8_t> out = {'B', 'M'};
    Put32(out, spec.nFileSize >= 0 ? static_cast<uint32_t>(spec.nFileSize)
                                   : static_cast<uint32_t>(body.size() + 14));
    Put32(out, 0);
    Put32(out, spec.nPixelOffset >= 0 ? static_cast<uint32_t>(spec.nPixelOffset) : pixelStart + 14);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> BuildPackedDib(const STBmpSpec& spec) {
    uint32_t pixelStart = 0;
    return InfoAndPixels(spec, &pixelStart);
}

std::vector<uint8_t> EncodeRows(const std::vector<std::vector<uint32_t>>& picture,
                                uint16_t bitCount, bool topDown, bool rgb565) {
    std::vector<uint8_t> out;
    const size_t height = picture.size();
    for (size_t i = 0; i < height; ++i) {
        const std::vector<uint32_t>& row = picture[topDown ? i : height - 1 - i];
        std::vector<uint8_t> bytes;
        uint32_t bitsUsed = 0;
        uint8_t partial = 0;
        for (uint32_t value : row) {
            switch (bitCount) {
                case 1:
                case 4:
                    // Packs from the high bits down: at 4 bits the shifts are 4, then 0, so 1 and
                    // 2 give 0x12. A value must fit in bitCount bits, or it spills into its
                    // neighbour.
                    partial = static_cast<uint8_t>(partial | (value << (8 - bitCount - bitsUsed)));
                    bitsUsed += bitCount;
                    if (bitsUsed == 8) {
                        bytes.push_back(partial);
                        partial = 0;
                        bitsUsed = 0;
                    }
                    break;
                case 8:
                    bytes.push_back(static_cast<uint8_t>(value));
                    break;
                case 16: {
                    const uint32_t r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF,
                                   b = value & 0xFF;
                    // White gives 0xFFFF with rgb565 and 0x7FFF without, where the top bit stays
                    // clear.
                    const uint32_t word = rgb565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                                 : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                    Put16(bytes, word);
                    break;
                }
                default:
                    bytes.push_back(static_cast<uint8_t>(value));
                    bytes.push_back(static_cast<uint8_t>(value >> 8));
                    bytes.push_back(static_cast<uint8_t>(value >> 16));
                    if (bitCount == 32) bytes.push_back(0);
                    break;
            }
        }
        // Five 4-bit pixels leave half a byte pending; it becomes the third byte, and one zero
        // completes the row to 4.
        if (bitsUsed) bytes.push_back(partial);
        while (bytes.size() % 4)
            bytes.push_back(0);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}
