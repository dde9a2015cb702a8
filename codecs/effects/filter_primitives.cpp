/*
 * Implements the filter steps as per-pixel arithmetic on the view's bytes, stored blue, green, red
 * and, in 32 bits, a fourth byte. Two lookup tables carry colours into linear light and back; the
 * matrix and blend steps compute between them, while luminance and displacement use stored values
 * directly. Blending also premultiplies by alpha on the way in and divides it out again on the way
 * back. Transfer curves are first built as 256-entry tables and then applied by plain lookup.
 */
#include "codecs/effects/filter_primitives.h"

#include <algorithm>
#include <cmath>

#include "codecs/effects/clamped_integer.h"
#include "codecs/effects/pixel_routines.h"

namespace {

// Fetches each row's start anew and steps by the pixel size within it, so padding at the end of a
// row is not visited. The visitor gets a pointer to the blue byte and may write the whole pixel.
template <typename Visit>
void ForEachPixel(CPixelBufferView& view, Visit visit) {
    const int32_t bytes = nBytesPerPixel(view);
    for (int32_t row = 0; row < view.nHeight; ++row) {
        uint8_t* pixel = view.pPixelAt(row, 0);
        for (int32_t column = 0; column < view.nWidth; ++column, pixel += bytes)
            visit(pixel);
    }
}

// The curve must map 0..1 into 0..1, since the cast to a byte does not clamp.
template <typename Curve>
std::array<uint8_t, 256> RoundedTable(Curve curve) {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(std::floor(255.0 * curve(i / 255.0) + 0.5));
    return table;
}

// Limited as the transfer tables want it: at most 255, at least 0, truncated; NaN gives 0.
uint8_t nLimited(double value) {
    return static_cast<uint8_t>(nClampedTrunc(value, 0, 255, 0));
}

// Premultiplied in linear light: trunc(T1[c] x alpha / 255) for each colour byte.
struct CLinearPixel {
    // At most `alpha`, because the table value is at most 255 and the product is truncated.
    int32_t channel[3];
    int32_t alpha;
};
// For a colour byte of 128 the table gives 55; at alpha 128 this becomes 55 x 128 / 255 = 27.6,
// kept as 27.
CLinearPixel LinearPremultiplied(const uint8_t* pixel) {
    const auto& toLinear = SrgbToLinearTable();
    const double alpha = pixel[3] / 255.0;
    CLinearPixel out{};
    for (int byte = 0; byte < 3; ++byte)
        out.channel[byte] = static_cast<int32_t>(toLinear[pixel[byte]] * alpha);
    out.alpha = pixel[3];
    return out;
}

// Works on the 0..255 scale: the product term is divided by 255 once and the constant k4
// multiplied by 255. With k2 = k3 = 0.5 and the others 0, 200 and 100 give 150.
int32_t nArithmetic(const CArithmeticFactors& k, int32_t p, int32_t q) {
    const double value =
        double(k.k1) / 255.0 * p * q + double(k.k2) * p + double(k.k3) * q + 255.0 * double(k.k4);
    return nClampedRound(value);
}

// The colour channel of `mode` from this picture's P, a and the other's Q, b; -1 keeps P.
int32_t nBlendChannel(int32_t mode, int32_t p, int32_t a, int32_t q, int32_t b,
                      const CArithmeticFactors& k) {
    using namespace blend_modes;
    // Inputs are premultiplied, and each formula divides by 255 last to bring a product of two
    // bytes back to byte scale. With both pictures opaque, P = 100 and Q = 51, multiply gives 100
    // x 51 / 255 = 20 and screen gives 33405 / 255 = 131.
    switch (mode) {
        case kNormal:
            return (q * (255 - a) + 255 * p) / 255;
        case kMultiply:
            return ((q - b + 255) * p + (255 - a) * q) / 255;
        case kScreen:
            return ((255 - q) * p + 255 * q) / 255;
        case kDarken:
            // The two arguments are this picture laid over the other and the other laid over this
            // one; darken takes the smaller result, lighten the larger.
            return std::min(255 * p + (255 - a) * q, (255 - b) * p + 255 * q) / 255;
        case kLighten:
            return std::max(255 * p + (255 - a) * q, (255 - b) * p + 255 * q) / 255;
        case kIn:
            return p * b / 255;
        case kOut:
            return p * (255 - b) / 255;
        case kOver:
            return p + q * (255 - a) / 255;
        case kAtop:
            return (p * b + q * (255 - a)) / 255;
        case kXor:
            return ((255 - b) * p + (255 - a) * q) / 255;
        case kArithmetic:
            return nArithmetic(k, p, q);
        default:
            return p;
    }
}

int32_t nBlendAlpha(int32_t mode, int32_t a, int32_t b, const CArithmeticFactors& k) {
    using namespace blend_modes;
    // The first five modes share the union of both coverages. Where truncation falls differs from
    // kOver: with a = b = 128 the union gives 255 - 63 = 192, kOver gives 63 + 128 = 191.
    switch (mode) {
        case kNormal:
        case kMultiply:
        case kScreen:
        case kDarken:
        case kLighten:
            return 255 - (255 - b) * (255 - a) / 255;
        case kIn:
        case kAlphaProduct:
            return a * b / 255;
        case kOut:
            return a * (255 - b) / 255;
        case kOver:
            return b * (255 - a) / 255 + a;
        case kAtop:
            return b;
        case kXor:
            return ((255 - b) * a + (255 - a) * b) / 255;
        case kArithmetic:
            return nArithmetic(k, a, b);
        default:
            return a;
    }
}

}  // namespace

const std::array<uint8_t, 256>& SrgbToLinearTable() {
    // Built on the first call and kept for the rest of the program, so callers may hold the
    // reference.
    static const std::array<uint8_t, 256> table = RoundedTable(
        [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); });
    return table;
}

const std::array<uint8_t, 256>& LinearToSrgbTable() {
    // The curve is steep near black: linear 1 already becomes 13.
    static const std::array<uint8_t, 256> table = RoundedTable([](double c) {
        return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    });
    return table;
}

uint8_t nClampedRound(double value) {
    // Written as a negation so that NaN, for which every comparison is false, leaves here before
    // the cast to a byte.
    if (!(value > 0.0)) return 0;
    if (value > 255.0) return 255;
    return static_cast<uint8_t>(std::floor(value + 0.5));
}

// Column 3 of the first three rows is the weight of alpha in the colours, and the last row must be
// exactly 0, 0, 0, 1, 0. The constant offsets of the colour rows, in column 4, may have any value.
bool bMatrixLeavesAlpha(const double matrix[20]) {
    for (int row = 0; row < 3; ++row)
        if (matrix[row * 5 + 3] != 0.0) return false;
    return matrix[15] == 0.0 && matrix[16] == 0.0 && matrix[17] == 0.0 && matrix[18] == 1.0 &&
           matrix[19] == 0.0;
}

void ColourMatrixPixels(CPixelBufferView& view, const double matrix[20]) {
    const auto& toLinear = SrgbToLinearTable();
    const auto& toSrgb = LinearToSrgbTable();
    const bool hasAlpha = view.bHasAlpha != 0;
    ForEachPixel(view, [&](uint8_t* pixel) {
        // The matrix expects red, green, blue, alpha and a constant, the reverse of the stored
        // colour order. The constant is 255 because the channels are on that scale: an offset of
        // 0.5 adds 127.5.
        const double in[5] = {double(toLinear[pixel[2]]), double(toLinear[pixel[1]]),
                              double(toLinear[pixel[0]]), hasAlpha ? double(pixel[3]) : 0.0, 255.0};
        // Results are collected here first, as all four rows need the unchanged input.
        uint8_t out[4];
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int column = 0; column < 5; ++column)
                sum += matrix[row * 5 + column] * in[column];
            out[row] = nClampedRound(sum);
        }
        pixel[2] = toSrgb[out[0]];
        pixel[1] = toSrgb[out[1]];
        pixel[0] = toSrgb[out[2]];
        if (hasAlpha) pixel[3] = out[3];
    });
}

// The three colour rows each sum to 1 for any `s`, so greys stay grey. With s = 1 the matrix is
// the identity; with s = 0 the rows are all 0.213, 0.715, 0.072, which turns every colour into its
// grey.
ColourMatrix SaturateMatrix(double s) {
    return {0.213 + 0.787 * s,
            0.715 - 0.715 * s,
            0.072 - 0.072 * s,
            0,
            0,
            0.213 - 0.213 * s,
            0.715 + 0.285 * s,
            0.072 - 0.072 * s,
            0,
            0,
            0.213 - 0.213 * s,
            0.715 - 0.715 * s,
            0.072 + 0.928 * s,
            0,
            0,
            0,
            0,
            0,
            1,
            0};
}

// The cosine and sine terms cancel within each colour row, so the rows sum to 1 at any angle and
// greys are kept. At 0 degrees the result is the identity.
ColourMatrix HueRotateMatrix(double angleDegrees) {
    const double a = angleDegrees * 3.141592653589793 / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    return {0.213 + 0.787 * c - 0.213 * s,
            0.715 - 0.715 * c - 0.715 * s,
            0.072 - 0.072 * c + 0.928 * s,
            0,
            0,
            0.213 - 0.213 * c + 0.143 * s,
            0.715 + 0.285 * c + 0.140 * s,
            0.072 - 0.072 * c - 0.283 * s,
            0,
            0,
            0.213 - 0.213 * c - 0.787 * s,
            0.715 - 0.715 * c + 0.715 * s,
            0.072 + 0.928 * c + 0.072 * s,
            0,
            0,
            0,
            0,
            0,
            1,
            0};
}

// Needs 32-bit pixels, as it writes the fourth byte. The luminance must be taken before the
// colours are cleared; pure green gives 0.7154 x 255 = 182.4, stored as 182.
void LuminanceToAlphaPixels(CPixelBufferView& view) {
    ForEachPixel(view, [](uint8_t* pixel) {
        const double luminance = 0.2125 * pixel[2] + 0.7154 * pixel[1] + 0.0721 * pixel[0];
        pixel[3] = static_cast<uint8_t>(nClampedTrunc(luminance, 0, 255, 0));
        pixel[0] = pixel[1] = pixel[2] = 0;
    });
}

void AlphaOnlyPixels(CPixelBufferView& view) {
    ForEachPixel(view, [](uint8_t* pixel) { pixel[0] = pixel[1] = pixel[2] = 0; });
}

void BlendPixels(CPixelBufferView& view, const CPixelBufferView& other, int32_t mode,
                 const CArithmeticFactors& factors) {
    const auto& toSrgb = LinearToSrgbTable();
    // Points count from the top in both pictures, so pictures of different heights meet at their
    // top edges.
    for (LONG y = 0; y < view.nHeight; ++y) {
        for (LONG x = 0; x < view.nWidth; ++x) {
            const POINT point{x, y};
            uint8_t* pixel = view.pPixelAtPoint(&point);
            const CLinearPixel mine = LinearPremultiplied(pixel);
            CLinearPixel theirs{};  // transparent black outside the other picture
            if (other.bContains(&point)) theirs = LinearPremultiplied(other.pPixelAtPoint(&point));
            const int32_t alpha =
                std::clamp(nBlendAlpha(mode, mine.alpha, theirs.alpha, factors), 0, 255);
            pixel[3] = static_cast<uint8_t>(alpha);
            for (int byte = 0; byte < 3; ++byte) {
                int32_t c = nBlendChannel(mode, mine.channel[byte], mine.alpha,
                                          theirs.channel[byte], theirs.alpha, factors);
                // Premultiplied colour never exceeds its alpha; un-premultiplying saturates.
                c = std::clamp(c, 0, alpha);
                // Undoes the premultiplication: c = 27 at alpha 128 gives 27 / (128 / 255) = 53,
                // and the table returns 126. A stored 128 at that alpha thus comes back as 126,
                // the price of two truncations. The limit of 255 keeps the table index in range.
                const int32_t straight =
                    alpha == 0 ? 0
                               : std::min<int32_t>(255, static_cast<int32_t>(c / (alpha / 255.0)));
                pixel[byte] = alpha == 0 ? uint8_t{0} : toSrgb[straight];
            }
        }
    }
}

TransferTable BuildTransferTable(const CTransferFunction& f) {
    // Starts as the identity, which is what an unknown type or a missing value list returns.
    TransferTable table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    const bool hasValues = f.nValues > 0 && f.pValues != nullptr;
    switch (f.nType) {
        case CTransferFunction::kTable:
            if (!hasValues) return table;
            for (int i = 0; i < 256; ++i) {
                // Spreads the values evenly over 0..255 and interpolates between neighbours. With
                // four values starting 0 and 0.5, i = 51 gives c = 0.6, so 0.3 x 255 = 76.5,
                // stored as 76. At i = 255 the index reaches the last value, and `next` is held
                // there.
                const double c = i / 255.0 * (f.nValues - 1);
                const int32_t k = static_cast<int32_t>(c);
                const int32_t next = std::min(k + 1, f.nValues - 1);
                table[i] = nLimited(
                    ((double(f.pValues[next]) - f.pValues[k]) * (c - k) + f.pValues[k]) * 255.0);
            }
            break;
        case CTransferFunction::kDiscrete:
            if (!hasValues) return table;
            for (int i = 0; i < 256; ++i) {
                // Equal steps without interpolation: with four values, i = 63 still picks the
                // first and i = 64 the second. At i = 255 the quotient is 4, hence the limit to
                // the last index.
                const int32_t k =
                    std::min(static_cast<int32_t>(int64_t{i} * f.nValues / 255), f.nValues - 1);
                table[i] = nLimited(double(f.pValues[k]) * 255.0);
            }
            break;
        case CTransferFunction::kLinear:
            // The intercept is on the 0..1 scale: slope 2 and intercept -0.5 take 100 to 200 -
            // 127.5 = 72.5, stored as 72.
            for (int i = 0; i < 256; ++i)
                table[i] = nLimited(i * double(f.fSlope) + double(f.fIntercept) * 255.0);
            break;
        case CTransferFunction::kGamma:
            for (int i = 0; i < 256; ++i)
                table[i] = nLimited(
                    (f.fAmplitude * std::pow(i / 255.0, double(f.fExponent)) + f.fOffset) * 255.0);
            break;
        default:
            return table;
    }
    // Wraps the curve between the two conversions, so that it acts on linear values. The early
    // returns above skip this, which keeps the identity exact: through the tables, 1 would become
    // 0.
    if (f.bLinearRgb != 0) {
        const auto& toLinear = SrgbToLinearTable();
        const auto& toSrgb = LinearToSrgbTable();
        // A second table is needed because `table` is read at scattered indexes while this one
        // fills.
        TransferTable linear{};
        for (int i = 0; i < 256; ++i)
            linear[i] = toSrgb[table[toLinear[i]]];
        table = linear;
    }
    return table;
}

// Needs 32-bit pixels, since the fourth byte is always looked up.
void TransferPixels(CPixelBufferView& view, const TransferTable tables[4]) {
    ForEachPixel(view, [tables](uint8_t* pixel) {
        pixel[2] = tables[0][pixel[2]];
        pixel[1] = tables[1][pixel[1]];
        pixel[0] = tables[2][pixel[0]];
        pixel[3] = tables[3][pixel[3]];
    });
}

void DisplacePixels(CPixelBufferView& view, const CPixelBufferView& source,
                    const CPixelBufferView& map, double scale, int32_t xChannel, int32_t yChannel,
                    double xScale, double yScale) {
    const int32_t bytes = nBytesPerPixel(view);
    // Cleared first, so pixels beyond the map or with a point outside the source simply stay that
    // way. `source` must therefore have its own memory, and pixels of the same size as the view's.
    ForEachPixel(view, [bytes](uint8_t* pixel) { std::fill(pixel, pixel + bytes, uint8_t{0}); });
    // Channel selectors 0 red, 1 green, 2 blue, else alpha, as pixel bytes.
    auto byteOf = [](int32_t channel) { return channel >= 0 && channel <= 2 ? 2 - channel : 3; };
    const int xByte = byteOf(xChannel);
    const int yByte = byteOf(yChannel);
    constexpr int64_t kFar = int64_t{1} << 32;  // beyond every picture: held there
    for (int32_t i = 0; i < map.nHeight && i < view.nHeight; ++i) {
        for (int32_t j = 0; j < map.nWidth && j < view.nWidth; ++j) {
            const PackedColour at = ReadPixel(map, map.pPixelAt(i, j));
            const uint8_t channels[4] = {at.nBlue, at.nGreen, at.nRed, at.nAlpha};
            // The channel byte becomes an offset in pixels. With scale 0.5 and xScale 20, a byte
            // of 0 moves by 5 and a byte of 255 by 10 + 5 = 15, so the middle of the range stays
            // at half of xScale.
            const double cx = channels[xByte];
            const double cy = channels[yByte];
            // The y factor is negated: storage rows run bottom-up.
            const int64_t sx =
                j + nClampedTrunc(cx * scale / 255.0 * xScale + (1.0 - scale) * 0.5 * xScale, -kFar,
                                  kFar, kFar);
            const int64_t sy =
                i + nClampedTrunc(cy * scale / 255.0 * -yScale + (1.0 - scale) * 0.5 * -yScale,
                                  -kFar, kFar, kFar);
            if (sx < 0 || sy < 0 || sx >= source.nWidth || sy >= source.nHeight) continue;
            const uint8_t* from =
                source.pPixelAt(static_cast<int32_t>(sy), static_cast<int32_t>(sx));
            std::copy(from, from + bytes, view.pPixelAt(i, j));
        }
    }
}
