#include "codecs/effects/pixel_transforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "codecs/effects/pixel_routines.h"
#include "draw/model/hsl.h"
#include "draw/rotated_bounds.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

void SwapPixels(CPixelBufferView& view, POINT a, POINT b) {
    uint8_t* first = view.pPixelAtPoint(&a);
    uint8_t* second = view.pPixelAtPoint(&b);
    std::swap_ranges(first, first + nBytesPerPixel(view), second);
}

// Truncation toward zero for a value known to lie inside the 32-bit range.
LONG nTruncated(double value) {
    return static_cast<LONG>(value);
}

// Below this a weighted sum lies short of a whole value only by rounding: four equal
// neighbours must give their own value back, not one less.
constexpr double kInterpolationSlack = 1e-9;

uint8_t nInterpolated(double topLeft, double topRight, double bottomLeft, double bottomRight,
                      double dx, double dy) {
    const double value = topLeft * (1 - dx) * (1 - dy) + topRight * dx * (1 - dy) +
                         bottomLeft * (1 - dx) * dy + bottomRight * dx * dy;
    return static_cast<uint8_t>(std::clamp(value + kInterpolationSlack, 0.0, 255.0));
}

// Sines and cosines this small are the rounding of an exact quarter turn: taken as 0, the
// source positions of such a turn land on whole pixels instead of just outside the picture.
constexpr double kQuarterTurnSlack = 1e-10;

double nSnapped(double value) {
    return std::fabs(value) < kQuarterTurnSlack ? 0.0 : value;
}

uint8_t nClampedByte(int32_t value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

int32_t nFlipPixels(CPixelBufferView* view, int32_t kind) {
    if (view == nullptr || !bIsEffectsView(*view)) return 2;
    const LONG width = view->nWidth;
    const LONG height = view->nHeight;
    switch (kind) {
        case 1:
            for (LONG i = 0; i < height / 2; ++i)
                for (LONG j = 0; j < width; ++j)
                    SwapPixels(*view, {j, i}, {j, height - 1 - i});
            break;
        case 2:
            for (LONG i = 0; i < height; ++i)
                for (LONG j = 0; j < width / 2; ++j)
                    SwapPixels(*view, {j, i}, {width - 1 - j, i});
            break;
        case 3:
            for (LONG i = 0; i < height; ++i)
                for (LONG j = 0; j < width / 2; ++j)
                    SwapPixels(*view, {j, i}, {width - 1 - j, height - 1 - i});
            if (width % 2 != 0) {
                for (LONG i = 0; i < height / 2; ++i)
                    SwapPixels(*view, {width / 2, i}, {width / 2, height - 1 - i});
            }
            break;
        default:
            break;
    }
    return 0;
}

int32_t nRotatedBounds(const RECT* rect, RECT* bounds, double angleDegrees, CDblPoint centre) {
    if (rect == nullptr || bounds == nullptr) return 3;
    if (rect->right < rect->left || rect->bottom < rect->top) return 2;
    const double cx = std::ceil(centre.x);
    const double cy = std::ceil(centre.y);
    const double angle = angleDegrees * kRadiansPerDegree;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const LONG xs[2] = {rect->left, rect->right};
    const LONG ys[2] = {rect->top, rect->bottom};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (LONG x : xs) {
        for (LONG y : ys) {
            const double rx = std::floor(c * (x - cx) - s * (y - cy) + cx + 0.5);
            const double ry = std::floor(s * (x - cx) + c * (y - cy) + cy + 0.5);
            if (first || rx < minX) minX = rx;
            if (first || rx > maxX) maxX = rx;
            if (first || ry < minY) minY = ry;
            if (first || ry > maxY) maxY = ry;
            first = false;
        }
    }
    auto fit = [](double v) {
        return static_cast<LONG>(std::clamp(v, double{INT32_MIN}, double{INT32_MAX}));
    };
    *bounds = RECT{fit(minX), fit(minY), fit(maxX), fit(maxY)};
    return 0;
}

void SampleBilinear(const CPixelBufferView& source, CPixelBufferView& destination, double x,
                    double y, POINT to, POINT topLeft, POINT topRight, POINT bottomLeft,
                    POINT bottomRight) {
    if (!destination.bContains(&to)) return;
    if (!source.bContains(&topLeft) || !source.bContains(&topRight) ||
        !source.bContains(&bottomLeft) || !source.bContains(&bottomRight)) {
        CopyPixel(topLeft, to, source, destination);
        return;
    }
    const double dx = x - topLeft.x;
    const double dy = y - topLeft.y;
    const uint8_t* p00 = source.pPixelAtPoint(&topLeft);
    const uint8_t* p10 = source.pPixelAtPoint(&topRight);
    const uint8_t* p01 = source.pPixelAtPoint(&bottomLeft);
    const uint8_t* p11 = source.pPixelAtPoint(&bottomRight);
    uint8_t* out = destination.pPixelAtPoint(&to);
    for (int byte = 0; byte < 3; ++byte)
        out[byte] = nInterpolated(p00[byte], p10[byte], p01[byte], p11[byte], dx, dy);
    if (destination.bHasAlpha != 0) {
        out[3] = source.bHasAlpha != 0 ? nInterpolated(p00[3], p10[3], p01[3], p11[3], dx, dy)
                                       : uint8_t{255};
    }
}

int32_t nRotatePixels(const RECT* box, CDblPoint centre, const PackedColour* background,
                      double angleDegrees, int32_t mode, POINT offset,
                      const CPixelBufferView* source, CPixelBufferView* destination) {
    if (source == nullptr || destination == nullptr || box == nullptr) return 2;
    if (!bIsEffectsView(*source) || !bIsEffectsView(*destination)) return 2;
    if (mode != 0 && mode != 1) return 2;
    // No turn to sample by: refused before any position is computed from it.
    if (!std::isfinite(angleDegrees)) return 2;
    if (int64_t{box->bottom} - box->top != destination->nHeight ||
        int64_t{box->right} - box->left != destination->nWidth)
        return 2;
    const PackedColour fill = background != nullptr ? *background : PackedColour{};
    const double angle =
        mode == 0 ? angleDegrees * 2 * std::numbers::pi / 360 : angleDegrees * kRadiansPerDegree;
    const double c = nSnapped(std::cos(angle));
    const double s = nSnapped(std::sin(angle));
    const double width = source->nWidth;
    const double height = source->nHeight;
    for (LONG i = 0; i < destination->nHeight; ++i) {
        for (LONG j = 0; j < destination->nWidth; ++j) {
            const double px = static_cast<double>(j) + box->left;
            const double py = static_cast<double>(i) + box->top;
            const double x = centre.x - offset.y + c * (px - centre.x) - s * (py - centre.y);
            const double y = centre.y - offset.x + s * (px - centre.x) + c * (py - centre.y);
            const POINT to{j, i};
            if (!(x >= 0 && x < width && y >= 0 && y < height)) {
                StorePixel(*destination, destination->pPixelAtPoint(&to), fill);
                continue;
            }
            if (mode == 0) {
                CopyPixel({nTruncated(x), nTruncated(y)}, to, *source, *destination);
                continue;
            }
            const LONG fx = nTruncated(std::floor(x));
            const LONG fy = nTruncated(std::floor(y));
            const LONG ex = nTruncated(std::ceil(x));
            const LONG ey = nTruncated(std::ceil(y));
            SampleBilinear(*source, *destination, x, y, to, {fx, fy}, {ex, fy}, {fx, ey}, {ex, ey});
        }
    }
    return 0;
}

void ShiftHslPixels(CPixelBufferView* view, int32_t hue, int32_t saturation, int32_t lightness) {
    if (view == nullptr || !bIsEffectsView(*view)) return;
    const int32_t hueShift = (hue % 360) * 255 / 360;
    const int32_t saturationShift = (saturation % 101) * 255 / 100;
    const int32_t lightnessShift = (lightness % 101) * 255 / 100;
    for (LONG y = 0; y < view->nHeight; ++y) {
        for (LONG x = 0; x < view->nWidth; ++x) {
            const POINT point{x, y};
            uint8_t* pixel = view->pPixelAtPoint(&point);
            const PackedColour old = ReadPixel(*view, pixel);
            const auto packed = static_cast<uint32_t>(nRgbToHslPacked(nWindowsColourOf(old)));
            const int32_t h = static_cast<int32_t>(packed & 0xFF);
            const int32_t s = static_cast<int32_t>((packed >> 8) & 0xFF);
            const uint32_t newHue = static_cast<uint32_t>((h + hueShift) % 255) & 0xFF;
            const uint32_t newSaturation = nClampedByte(s + saturationShift);
            const uint32_t shifted = newHue | (newSaturation << 8) | (packed & 0xFF0000);
            PackedColour colour =
                PixelOfWindowsColour(nHslPackedToRgb(static_cast<int32_t>(shifted)), old.nAlpha);
            if (lightnessShift != 0) {
                colour.nBlue = nClampedByte(colour.nBlue + lightnessShift);
                colour.nGreen = nClampedByte(colour.nGreen + lightnessShift);
                colour.nRed = nClampedByte(colour.nRed + lightnessShift);
            }
            StorePixel(*view, pixel, colour);
        }
    }
}
