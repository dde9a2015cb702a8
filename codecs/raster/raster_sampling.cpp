// Colours of a raster image at any point: a rule for points outside it, nearest and bilinear
// sampling.
#include <algorithm>
#include <cmath>

#include "codecs/raster/raster_image.h"

namespace {

constexpr int32_t kReplace = 3;
constexpr int32_t kWrap = 4;
constexpr int32_t kClamp = 5;
constexpr int32_t kReflect = 6;

// Far outside any image, yet safe to add to and to multiply by a width.
constexpr float kFarOutside = 1 << 30;

// A float position as an integer, clamped first so that NaN and huge values land outside
// the image instead of being undefined.
int32_t nPosition(float value) {
    // Written as a negated comparison because any comparison with NaN is false, so NaN takes this
    // branch too.
    if (!(value > -kFarOutside)) return -int32_t{1 << 30};
    return static_cast<int32_t>(std::min(value, kFarOutside));
}

int32_t nFloor(float value) {
    const int32_t truncated = nPosition(value);
    return value < 0 ? truncated - 1 : truncated;
}

// The remainder takes the sign of the value in C++: with size 5, -1 % 5 is -1 and becomes 4.
int32_t nWrapped(int32_t value, int32_t size) {
    const int32_t rest = value % size;
    return rest < 0 ? rest + size : rest;
}

// With size 5, -1 gives 1 while 5 gives 4 and 6 gives 3: column 0 is not repeated on the left, the
// last column is on the right. Negating in 64 bits keeps the lowest int32_t from overflowing.
int32_t nReflected(int32_t value, int32_t size) {
    if (value < 0) return (-int64_t{value}) % size;
    if (value >= size) return size - value % size - 1;
    return value;
}

// The rules of nWrapped, the clamp and nReflected for positions with a fraction. Reflection can
// end just below 0: with size 5, 9.5 gives 5 - 4.5 - 1 = -0.5, which SampleColour handles as an
// edge cell.
float nFoldedFloat(float value, int32_t size, int32_t mode) {
    const auto extent = float(size);
    switch (mode) {
        case kWrap: {
            const float rest = std::fmod(value, extent);
            return rest < 0 ? rest + extent : rest;
        }
        case kClamp:
            return std::clamp(value, 0.0f, extent - 1);
        default:
            if (value < 0) return std::fmod(-value, extent);
            if (value >= extent) return extent - std::fmod(value, extent) - 1;
            return value;
    }
}

}  // namespace

RGBQUAD CRasterImage::GetColourOrReplacement(int32_t x, int32_t y, int32_t overflowMode,
                                             const RGBQUAD* replacement) const {
    RGBQUAD other = replacement != nullptr ? *replacement : RGBQUAD{255, 255, 255, 0};
    if (bIsEmpty()) return other;
    if (bContainsPoint(x, y)) return GetColourAtUnchecked(x, y);
    switch (overflowMode) {
        case kReplace:
            // In an image with an alpha plane, points outside become fully transparent, whatever
            // alpha the replacement has.
            if (bHasAlphaPlane()) other.rgbReserved = 0;
            return other;
        case kWrap:
            return GetColourAtUnchecked(nWrapped(x, nWidth()), nWrapped(y, nHeight()));
        case kClamp:
            return GetColourAtUnchecked(std::clamp(x, 0, nWidth() - 1),
                                        std::clamp(y, 0, nHeight() - 1));
        case kReflect:
            return GetColourAtUnchecked(nReflected(x, nWidth()), nReflected(y, nHeight()));
        default:
            return other;
    }
}

RGBQUAD CRasterImage::SampleColour(float x, float y, int32_t interpolation, int32_t overflowMode,
                                   const RGBQUAD* replacement) const {
    // Adding a half and truncating picks the nearest pixel: 2.4 gives 2 and 2.6 gives 3. This may
    // run before the checks below, since nPosition copes with NaN and GetColourOrReplacement with
    // an empty image.
    if (interpolation == 1)
        return GetColourOrReplacement(nPosition(x + 0.5f), nPosition(y + 0.5f), overflowMode,
                                      replacement);
    // Any negative point is outside, so -999 with kReplace simply fetches the replacement colour.
    if (bIsEmpty() || !std::isfinite(x) || !std::isfinite(y))
        return GetColourOrReplacement(-999, -999, kReplace, replacement);
    int32_t xi = nFloor(x);
    int32_t yi = nFloor(y);
    // Cell -1 is still let through because its right or upper neighbours are in row or column 0,
    // so the edge fades into whatever the overflow rule supplies.
    if (xi < -1 || xi >= nWidth() || yi < -1 || yi >= nHeight()) {
        if (overflowMode >= 1 && overflowMode <= kReplace)
            return GetColourOrReplacement(-999, -999, overflowMode, replacement);
        // The position is folded before it is split, so the cell and its fraction are taken anew
        // from the folded point.
        if (overflowMode >= kWrap && overflowMode <= kReflect) {
            x = nFoldedFloat(x, nWidth(), overflowMode);
            y = nFoldedFloat(y, nHeight(), overflowMode);
            xi = nFloor(x);
            yi = nFloor(y);
        }
    }
    const float fx = x - float(xi);
    const float fy = y - float(yi);
    const bool alpha = bHasAlphaPlane();
    // With all four neighbours inside a 24-bit image, the rows can be read directly, without a
    // bounds test per corner.
    if (nBitsPerPixel() == 24 && xi >= 0 && yi >= 0 && xi + 1 < nWidth() && yi + 1 < nHeight()) {
        const auto t = static_cast<int32_t>(fx * 256);
        const auto u = static_cast<int32_t>(fy * 256);
        const int32_t v = (t * u) >> 8;
        // The weights add up to exactly 256, so the sums shifted by 8 stay within 0 to 255. For fx
        // 0.5 and fy 0.25, t is 128, u is 64 and v is 32, giving 96, 96, 32 and 32.
        const int32_t weights[4] = {256 - t - u + v, t - v, u - v, v};
        const uint8_t* pixels[4] = {pRow(yi) + size_t(xi) * 3, pRow(yi) + size_t(xi + 1) * 3,
                                    pRow(yi + 1) + size_t(xi) * 3,
                                    pRow(yi + 1) + size_t(xi + 1) * 3};
        int32_t sums[4] = {};
        for (int i = 0; i < 4; ++i)
            for (int channel = 0; channel < 3; ++channel)
                sums[channel] += pixels[i][channel] * weights[i];
        if (alpha) {
            const size_t row = nAlphaOffset(xi, yi);
            const size_t next = nAlphaOffset(xi, yi + 1);
            sums[3] = m_alpha[row] * weights[0] + m_alpha[row + 1] * weights[1] +
                      m_alpha[next] * weights[2] + m_alpha[next + 1] * weights[3];
        }
        return RGBQUAD{uint8_t(sums[0] >> 8), uint8_t(sums[1] >> 8), uint8_t(sums[2] >> 8),
                       uint8_t(sums[3] >> 8)};
    }
    // Each corner goes through the overflow rule by itself, so a cell on the edge can mix image
    // pixels with wrapped, reflected or replacement ones.
    const RGBQUAD corners[4] = {GetColourOrReplacement(xi, yi, overflowMode, replacement),
                                GetColourOrReplacement(xi + 1, yi, overflowMode, replacement),
                                GetColourOrReplacement(xi, yi + 1, overflowMode, replacement),
                                GetColourOrReplacement(xi + 1, yi + 1, overflowMode, replacement)};
    const float weights[4] = {1 - fx - fy + fx * fy, fx - fx * fy, fy - fx * fy, fx * fy};
    float sums[4] = {};
    for (int i = 0; i < 4; ++i) {
        sums[0] += corners[i].rgbBlue * weights[i];
        sums[1] += corners[i].rgbGreen * weights[i];
        sums[2] += corners[i].rgbRed * weights[i];
        sums[3] += corners[i].rgbReserved * weights[i];
    }
    // Float rounding can carry a sum slightly past the byte range, where the cast would be
    // undefined or wrap; the clamp prevents that.
    const auto channel = [](float value) {
        return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
    };
    // Without an alpha plane the result's alpha is 0, as in the 24-bit path, where sums[3] then
    // stays 0.
    return RGBQUAD{channel(sums[0]), channel(sums[1]), channel(sums[2]),
                   alpha ? channel(sums[3]) : uint8_t{0}};
}
