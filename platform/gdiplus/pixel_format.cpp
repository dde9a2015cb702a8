/*
 * Converts single pixels between the packed bytes of a bitmap row and straight ARGB, one case per
 * pixel format. ReadPixel widens narrow channels or looks indices up in the palette. WritePixel
 * goes the other way, cutting channels down or asking NearestIndex for the closest palette entry.
 * The caller passes a pointer to the start of the row, and neither function checks x against the
 * width. Nothing is kept between calls: the palette comes in as an argument each time.
 */
#include "platform/gdiplus/pixel_format.h"

#include <algorithm>
#include <cmath>

namespace qx::gdip {

namespace {

// Scales a channel of `bits` bits to 0..255, rounding to nearest by adding half the divisor first.
// For 5 bits the divisor is 31, so 16 gives (4080 + 15) / 31 = 132, and 31 gives exactly 255.
uint32_t Expand(uint32_t v, int bits) {
    return (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
}

}  // namespace

// The same formats have cases in ReadPixel and WritePixel. One added here alone would read as 0
// and ignore writes.
bool IsSupportedFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat1bppIndexed:
        case PixelFormat4bppIndexed:
        case PixelFormat8bppIndexed:
        case PixelFormat16bppRGB555:
        case PixelFormat16bppRGB565:
        case PixelFormat16bppARGB1555:
        case PixelFormat24bppRGB:
        case PixelFormat32bppRGB:
        case PixelFormat32bppARGB:
        case PixelFormat32bppPARGB:
            return true;
        default:
            return false;
    }
}

int64_t DefaultStride(int64_t width, PixelFormat format) {
    // Rounds the bits up to whole 32-bit words, then counts 4 bytes a word: 3 pixels of 24 bits
    // are 72 bits, 103 / 32 = 3 words, 12 bytes.
    return (width * BitsPerPixel(format) + 31) / 32 * 4;
}

ARGB ReadPixel(PixelFormat format, const uint8_t* row, int x, const std::vector<ARGB>& palette) {
    // An index past the end of a short palette reads as opaque black instead of running off the
    // vector.
    auto entry = [&palette](uint32_t index) -> ARGB {
        return index < palette.size() ? palette[index] : 0xFF000000u;
    };
    switch (format) {
        case PixelFormat1bppIndexed:
            // The leftmost pixel sits in the highest bit: x = 10 is in byte 1, shifted down by 5.
            return entry((row[x >> 3] >> (7 - (x & 7))) & 1);
        case PixelFormat4bppIndexed:
            // Even pixels take the high nibble, odd ones the low.
            return entry((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
        case PixelFormat8bppIndexed:
            return entry(row[x]);
        case PixelFormat16bppRGB555:
        case PixelFormat16bppARGB1555: {
            const uint32_t w = row[2 * x] | (row[2 * x + 1] << 8);
            // The single alpha bit becomes 0 or 255. RGB555 ignores that bit and is opaque.
            const uint32_t a = format == PixelFormat16bppARGB1555 ? ((w & 0x8000) ? 255 : 0) : 255;
            return MakeArgb(a, Expand((w >> 10) & 31, 5), Expand((w >> 5) & 31, 5),
                            Expand(w & 31, 5));
        }
        case PixelFormat16bppRGB565: {
            const uint32_t w = row[2 * x] | (row[2 * x + 1] << 8);
            return MakeArgb(255, Expand((w >> 11) & 31, 5), Expand((w >> 5) & 63, 6),
                            Expand(w & 31, 5));
        }
        case PixelFormat24bppRGB:
            return MakeArgb(255, row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        case PixelFormat32bppRGB:
            return MakeArgb(255, row[4 * x + 2], row[4 * x + 1], row[4 * x]);
        case PixelFormat32bppARGB:
            return MakeArgb(row[4 * x + 3], row[4 * x + 2], row[4 * x + 1], row[4 * x]);
        case PixelFormat32bppPARGB:
            // Dividing the alpha back out happens in doubles: alpha 128 with red 64 gives 127.5,
            // which rounds to 128. Alpha 0 gives 0 whatever the colour bytes hold.
            return FromPremul(FromPremulArgb(
                MakeArgb(row[4 * x + 3], row[4 * x + 2], row[4 * x + 1], row[4 * x])));
        default:
            return 0;
    }
}

void WritePixel(PixelFormat format, uint8_t* row, int x, ARGB c, const std::vector<ARGB>& palette) {
    switch (format) {
        case PixelFormat1bppIndexed: {
            // Eight pixels share the byte, so just this pixel's bit is set or cleared and its
            // neighbours stay as they were.
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            if (NearestIndex(palette, c) & 1) {
                row[x >> 3] |= bit;
            } else {
                row[x >> 3] &= static_cast<uint8_t>(~bit);
            }
            return;
        }
        case PixelFormat4bppIndexed: {
            const uint8_t index = NearestIndex(palette, c) & 0x0F;
            uint8_t& byte = row[x >> 1];
            // Two pixels share the byte, so the other one's nibble is masked out and put back.
            byte = (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | index)
                           : static_cast<uint8_t>((byte & 0x0F) | (index << 4));
            return;
        }
        case PixelFormat8bppIndexed:
            row[x] = NearestIndex(palette, c);
            return;
        case PixelFormat16bppRGB555:
        case PixelFormat16bppARGB1555: {
            // The low bits are dropped, not rounded. A value widened by Expand still comes back
            // unchanged: 16 reads as 132, and 132 >> 3 is 16.
            uint32_t w = ((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) | (BlueOf(c) >> 3);
            if (format == PixelFormat16bppARGB1555 && AlphaOf(c) >= 128) w |= 0x8000;
            row[2 * x] = static_cast<uint8_t>(w);
            row[2 * x + 1] = static_cast<uint8_t>(w >> 8);
            return;
        }
        case PixelFormat16bppRGB565: {
            const uint32_t w =
                ((RedOf(c) >> 3) << 11) | ((GreenOf(c) >> 2) << 5) | (BlueOf(c) >> 3);
            row[2 * x] = static_cast<uint8_t>(w);
            row[2 * x + 1] = static_cast<uint8_t>(w >> 8);
            return;
        }
        case PixelFormat24bppRGB:
            row[3 * x] = BlueOf(c);
            row[3 * x + 1] = GreenOf(c);
            row[3 * x + 2] = RedOf(c);
            return;
        case PixelFormat32bppRGB:
            row[4 * x] = BlueOf(c);
            row[4 * x + 1] = GreenOf(c);
            row[4 * x + 2] = RedOf(c);
            // ReadPixel ignores this byte and reports the pixel as opaque.
            row[4 * x + 3] = 0xFF;
            return;
        case PixelFormat32bppARGB:
        case PixelFormat32bppPARGB: {
            // ToPremulArgb holds each colour channel to at most alpha, so 0x80FF0000 is stored
            // with both alpha and red at 128.
            const ARGB v = format == PixelFormat32bppPARGB ? ToPremulArgb(ToPremul(c)) : c;
            row[4 * x] = BlueOf(v);
            row[4 * x + 1] = GreenOf(v);
            row[4 * x + 2] = RedOf(v);
            row[4 * x + 3] = AlphaOf(v);
            return;
        }
        default:
            return;
    }
}

// Compares squared distances over all four channels. Ties go to the lowest index because the test
// is strict, and an empty palette gives 0. The search stops at 256 entries so that the result fits
// a byte.
uint8_t NearestIndex(const std::vector<ARGB>& palette, ARGB c) {
    int best = 0;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < palette.size() && i < 256; ++i) {
        const ARGB p = palette[i];
        const int64_t da = AlphaOf(p) - AlphaOf(c), dr = RedOf(p) - RedOf(c);
        const int64_t dg = GreenOf(p) - GreenOf(c), db = BlueOf(p) - BlueOf(c);
        const int64_t d = da * da + dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
            if (d == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

std::vector<ARGB> HalftonePalette() {
    static const ARGB kSixteen[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000,
                                      0xFF000080, 0xFF800080, 0xFF008080, 0xFF808080,
                                      0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                      0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    std::vector<ARGB> palette(kSixteen, kSixteen + 16);
    // Blue varies fastest, so the cube entry for levels r, g, b is 16 + 36r + 6g + b.
    // HalftoneIndex depends on this order and on the sixteen colours before it.
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b)
                palette.push_back(MakeArgb(255, r * 51, g * 51, b * 51));
        }
    }
    // The colours so far number 16 + 216 = 232, so the last 24 entries are filler.
    palette.resize(256, 0xFF000000);
    return palette;
}

uint8_t HalftoneIndex(ARGB c) {
    // Rounds a channel to the nearest of six levels 51 apart: 25 gives 0, 26 gives 1 and 255 gives
    // 5. Alpha plays no part. Orange 0xFFFF8000 has levels 5, 3, 0 and so index 16 + 180 + 18 =
    // 214.
    const auto level = [](uint32_t v) { return (v + 25) / 51; };
    return static_cast<uint8_t>(16 + level(RedOf(c)) * 36 + level(GreenOf(c)) * 6 +
                                level(BlueOf(c)));
}

PixelFormat DibPixelFormat(int bitCount) {
    switch (bitCount) {
        case 1:
            return PixelFormat1bppIndexed;
        case 4:
            return PixelFormat4bppIndexed;
        case 8:
            return PixelFormat8bppIndexed;
        case 16:
            return PixelFormat16bppRGB555;
        case 24:
            return PixelFormat24bppRGB;
        case 32:
            // The fourth byte of a 32-bit bitmap is not taken as alpha here, so its pixels read as
            // opaque.
            return PixelFormat32bppRGB;
        default:
            return 0;
    }
}

}  // namespace qx::gdip
