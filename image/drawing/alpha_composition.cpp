/*
 * Blends a source section into a background section in place, one pixel at a time, by direct
 * access to their memory. Each blend first has bPair check both sections and turn the signs of the
 * size into mirror flags, so a refusal comes before a byte is written. ForEachPixel then walks the
 * background forwards and hands a lambda the matching source pixel; the three blends differ only
 * in that lambda. bComposeByBlend picks one of them and passes on its result.
 */
#include "image/drawing/alpha_composition.h"

#include <cstdlib>

#include "platform/win32/gdi.h"

namespace {

// The rows of two 32-bit sections at least |w| x |h| pixels, and how to walk the source.
struct STSectionPair {
    uint8_t* pBackground = nullptr;
    const uint8_t* pSource = nullptr;
    int64_t nBackgroundStride = 0;
    int64_t nSourceStride = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    bool bMirrorX = false;
    bool bMirrorY = false;

    // Source pixel for background pixel (x, y) of the rows in memory order.
    const uint8_t* pSourceAt(int32_t x, int32_t y) const {
        // Mirroring is within nWidth, not the section's full width: with nWidth 4, x = 0 reads
        // source column 3.
        const int32_t sx = bMirrorX ? nWidth - 1 - x : x;
        const int32_t sy = bMirrorY ? nHeight - 1 - y : y;
        return pSource + sy * nSourceStride + int64_t{sx} * 4;
    }
};

bool bReadSection(HBITMAP section, int32_t width, int32_t height, uint8_t** bits, int64_t* stride) {
    BITMAP info{};
    if (!section || GetObjectW(section, sizeof(info), &info) == 0) return false;
    // bmBits is null for a device-dependent bitmap, so only DIB sections pass; the blends step 4
    // bytes per pixel and need 32 bits.
    if (!info.bmBits || info.bmBitsPixel != 32) return false;
    if (info.bmWidth < width || std::abs(info.bmHeight) < height) return false;
    *bits = static_cast<uint8_t*>(info.bmBits);
    *stride = info.bmWidthBytes;
    return true;
}

bool bPair(HBITMAP background, int32_t width, int32_t height, HBITMAP source, STSectionPair* pair) {
    // INT32_MIN has no positive counterpart, so std::abs would be undefined for it.
    if (width == INT32_MIN || height == INT32_MIN) return false;
    pair->bMirrorX = width < 0;
    pair->bMirrorY = height < 0;
    pair->nWidth = std::abs(width);
    pair->nHeight = std::abs(height);
    uint8_t* sourceBits = nullptr;
    if (!bReadSection(background, pair->nWidth, pair->nHeight, &pair->pBackground,
                      &pair->nBackgroundStride) ||
        !bReadSection(source, pair->nWidth, pair->nHeight, &sourceBits, &pair->nSourceStride)) {
        return false;
    }
    pair->pSource = sourceBits;
    return true;
}

template <typename F>
void ForEachPixel(const STSectionPair& pair, F&& compose) {
    for (int32_t y = 0; y < pair.nHeight; ++y) {
        uint8_t* d = pair.pBackground + y * pair.nBackgroundStride;
        for (int32_t x = 0; x < pair.nWidth; ++x, d += 4)
            compose(d, pair.pSourceAt(x, y));
    }
}

}  // namespace

bool BlendKeyed(HBITMAP background, int32_t width, int32_t height, HBITMAP source, int32_t,
                int32_t parameter) {
    STSectionPair pair;
    if (!bPair(background, width, height, source, &pair)) return false;
    if (parameter & kBlendOntoGrey) {
        ForEachPixel(pair, [](uint8_t* d, const uint8_t* s) {
            const int32_t a = s[3];
            if (a == 0) return;
            for (int c = 0; c < 3; ++c) {
                // 39015 is 153 x 255, so this is 153 + a x (s - 153) / 255 in one division, and
                // the sum never drops below 0. With s = 255 and a = 128: (13056 + 39015) / 255 =
                // 204. The old background colour plays no part.
                d[c] = static_cast<uint8_t>((a * (s[c] - 153) + 39015) / 255);
            }
        });
        return true;
    }
    const int32_t threshold = parameter & 0xFF;
    ForEachPixel(pair, [threshold](uint8_t* d, const uint8_t* s) {
        // A threshold of 0 lets through every pixel with some alpha; 255 lets through none.
        if (s[3] <= threshold) return;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    });
    return true;
}

bool BlendStraightAlpha(HBITMAP background, int32_t width, int32_t height, HBITMAP source) {
    STSectionPair pair;
    if (!bPair(background, width, height, source, &pair)) return false;
    ForEachPixel(pair, [](uint8_t* d, const uint8_t* s) {
        // The two weights add up to 255, so the result fits a byte: s = 200, d = 100, a = 128
        // gives 38300 / 255 = 150.
        const uint32_t a = s[3];
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a)) / 255);
        d[3] = static_cast<uint8_t>(a);
    });
    return true;
}

bool BlendPremultiplied(HBITMAP background, int32_t width, int32_t height, HBITMAP source) {
    STSectionPair pair;
    if (!bPair(background, width, height, source, &pair)) return false;
    ForEachPixel(pair, [](uint8_t* d, const uint8_t* s) {
        const uint32_t a = s[3];
        for (int c = 0; c < 3; ++c) {
            // For d = 200, a = 128, s = 200 this is 99 + 200 = 299, which the next line caps at
            // 255.
            const uint32_t value = d[c] * (255 - a) / 255 + s[c];
            d[c] = static_cast<uint8_t>(value > 255 ? 255 : value);
        }
    });
    return true;
}

bool bComposeByBlend(HBITMAP background, int32_t width, int32_t height, HBITMAP source,
                     int32_t blendMode, int32_t parameter, bool keyedAllowed) {
    // The keyed branch comes first, so kBlendStraightAlpha has no effect there.
    if (blendMode != 0 && keyedAllowed) {
        return BlendKeyed(background, width, height, source, 0, parameter);
    }
    if (parameter & kBlendStraightAlpha) {
        return BlendStraightAlpha(background, width, height, source);
    }
    return BlendPremultiplied(background, width, height, source);
}
