/*
 * Reads and writes packed pixels of 1 to 32 bits in bitmap memory, and converts between stored
 * values and colours. The constructor settles the stride, the value mask and the 16-bit channel
 * fields that the other methods rely on. Get and Set check no bounds, so coordinates must be
 * clipped beforehand. At 8 bits and below, a colour becomes the index of the nearest palette
 * entry, and the last answer is remembered to spare repeated searches.
 */
#include "platform/raster/pixel_surface.h"

#include <bit>
#include <climits>

namespace qx::raster {

// Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, which round up to 8
// words or 32 bytes. The 64-bit arithmetic keeps wide rows from overflowing.
int64_t RowStride(int64_t width, int bitsPerPixel) {
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

PixelSurface::PixelSurface(uint8_t* bits, int width, int height, int bitsPerPixel, bool topDown,
                           const std::vector<RGBQUAD>* palette, const uint32_t* masks)
    : bits_(bits),
      width_(width),
      height_(height),
      bpp_(bitsPerPixel),
      stride_(RowStride(width, bitsPerPixel)),
      topDown_(topDown),
      palette_(palette) {
    // Absent or all-zero masks leave the channel fields at their initial values.
    if (bpp_ == 16 && masks != nullptr && (masks[0] | masks[1] | masks[2]) != 0) {
        for (int i = 0; i < 3; ++i) {
            masks_[i] = masks[i];
            // countr_zero of 0 would be 32, too far to shift a 32-bit value, so an empty mask gets
            // shift 0. A mask of 0x07E0 gives shift 5 and width 6.
            shifts_[i] = masks[i] == 0 ? 0 : std::countr_zero(masks[i]);
            widths_[i] = std::popcount(masks[i]);
        }
    }
    // Shifting a 32-bit 1 by 32 is undefined, so full depth has its own case.
    valueMask_ = bpp_ >= 32 ? 0xFFFFFFFFu : ((1u << bpp_) - 1u);
}

uint32_t PixelSurface::Get(int x, int y) const {
    const uint8_t* row = Row(y);
    switch (bpp_) {
        case 1:
            // The leftmost pixel is in the highest bit: x = 10 reads bit 5 of byte 1.
            return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4:
            return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
        case 8:
            return row[x];
        case 16:
            return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
        case 24: {
            const uint8_t* p = row + 3 * x;
            return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        }
        default: {
            const uint8_t* p = row + 4 * x;
            // Widened before shifting, since a top byte of 128 or more shifted by 24 would not fit
            // a signed int.
            return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                   (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        }
    }
}

void PixelSurface::Set(int x, int y, uint32_t value) const {
    uint8_t* row = Row(y);
    switch (bpp_) {
        case 1: {
            // Pixels sharing this byte must survive, so only the one bit is changed; the 4-bit
            // case keeps its other half likewise.
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] =
                static_cast<uint8_t>((value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
            break;
        }
        case 4: {
            uint8_t& b = row[x >> 1];
            b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (value & 0x0F))
                        : static_cast<uint8_t>((b & 0x0F) | ((value & 0x0F) << 4));
            break;
        }
        case 8:
            row[x] = static_cast<uint8_t>(value);
            break;
        case 16:
            row[2 * x] = static_cast<uint8_t>(value);
            row[2 * x + 1] = static_cast<uint8_t>(value >> 8);
            break;
        case 24: {
            uint8_t* p = row + 3 * x;
            p[0] = static_cast<uint8_t>(value);
            p[1] = static_cast<uint8_t>(value >> 8);
            p[2] = static_cast<uint8_t>(value >> 16);
            break;
        }
        default: {
            uint8_t* p = row + 4 * x;
            p[0] = static_cast<uint8_t>(value);
            p[1] = static_cast<uint8_t>(value >> 8);
            p[2] = static_cast<uint8_t>(value >> 16);
            p[3] = static_cast<uint8_t>(value >> 24);
            break;
        }
    }
}

namespace {

uint32_t Expand(uint32_t value, int width) {
    // A field of `width` bits scaled to 8 bits by repeating its high bits.
    if (width <= 0) return 0;
    // Wider fields keep only their top 8 bits.
    if (width >= 8) return (value >> (width - 8)) & 0xFF;
    // For 5 bits, 22 (10110) becomes 10110000, then 10110101 = 181. Repeating the bits makes a
    // full field reach 255, where a shift alone would stop at 248.
    uint32_t result = value << (8 - width);
    for (int filled = width; filled < 8; filled += width)
        result |= result >> width;
    return result & 0xFF;
}

}  // namespace

uint32_t PixelSurface::FromColour(COLORREF colour) const {
    const uint32_t r = GetRValue(colour);
    const uint32_t g = GetGValue(colour);
    const uint32_t b = GetBValue(colour);
    // A COLORREF holds red in its low byte, while these pixels hold blue there, so the channels
    // swap places. The top byte of a 32-bit pixel is left 0.
    if (bpp_ >= 24) return (r << 16) | (g << 8) | b;
    if (bpp_ == 16) {
        uint32_t value = 0;
        const uint32_t parts[3] = {r, g, b};
        for (int i = 0; i < 3; ++i) {
            if (widths_[i] == 0) continue;
            // Scales 8 bits to the field width by dropping or adding low bits: red 200 in a 5-bit
            // field becomes 25.
            const uint32_t field =
                widths_[i] >= 8 ? parts[i] << (widths_[i] - 8) : parts[i] >> (8 - widths_[i]);
            value |= (field << shifts_[i]) & masks_[i];
        }
        return value;
    }
    // Fills with one colour hit this repeatedly. The remembered index is valid only as long as the
    // palette keeps its contents.
    if ((colour & 0x00FFFFFF) == lastColour_) return lastValue_;
    const size_t entries = palette_ == nullptr ? 0 : palette_->size();
    // A palette longer than the depth can address is searched only as far as an index fits in the
    // pixel.
    const size_t limit = std::min<size_t>(entries, size_t{1} << bpp_);
    uint32_t best = 0;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < limit; ++i) {
        const RGBQUAD& q = (*palette_)[i];
        const int64_t dr = static_cast<int64_t>(q.rgbRed) - r;
        const int64_t dg = static_cast<int64_t>(q.rgbGreen) - g;
        const int64_t db = static_cast<int64_t>(q.rgbBlue) - b;
        const int64_t distance = dr * dr + dg * dg + db * db;
        // The strict comparison gives ties to the lowest index; without any palette entries the
        // result stays 0.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<uint32_t>(i);
            if (distance == 0) break;
        }
    }
    lastColour_ = colour & 0x00FFFFFF;
    lastValue_ = best;
    return best;
}

COLORREF PixelSurface::ToColour(uint32_t value) const {
    if (bpp_ >= 24) return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    if (bpp_ == 16) {
        uint32_t parts[3];
        for (int i = 0; i < 3; ++i)
            parts[i] = Expand((value & masks_[i]) >> shifts_[i], widths_[i]);
        return RGB(parts[0], parts[1], parts[2]);
    }
    // An index without a palette entry reads as black.
    if (palette_ == nullptr || value >= palette_->size()) return RGB(0, 0, 0);
    const RGBQUAD& q = (*palette_)[value];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

}  // namespace qx::raster
