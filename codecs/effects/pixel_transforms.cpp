#include "codecs/effects/pixel_transforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "codecs/effects/pixel_routines.h"
#include "draw/model/hsl.h"
#include "draw/rotated_bounds.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Truncation toward zero for a value known to lie inside the 32-bit range.
LONG nTruncated(double value) {
    return static_cast<LONG>(value);
}

// Below this a weighted sum lies short of a whole value only by rounding: four equal
// neighbours must give their own value back, not one less.
constexpr double kInterpolationSlack = 1e-9;

inline uint8_t nInterpolated(double topLeft, double topRight, double bottomLeft, double bottomRight,
                             double dx, double dy) {
    const double value = topLeft * (1 - dx) * (1 - dy) + topRight * dx * (1 - dy) +
                         bottomLeft * (1 - dx) * dy + bottomRight * dx * dy;
    return static_cast<uint8_t>(std::clamp(value + kInterpolationSlack, 0.0, 255.0));
}

// The destination pixel from its four source neighbours; alpha as the views have it.
inline void Interpolate(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01,
                        const uint8_t* p11, double dx, double dy, uint8_t* out,
                        bool destinationAlpha, bool sourceAlpha) {
    for (int byte = 0; byte < 3; ++byte)
        out[byte] = nInterpolated(p00[byte], p10[byte], p01[byte], p11[byte], dx, dy);
    if (destinationAlpha)
        out[3] = sourceAlpha ? nInterpolated(p00[3], p10[3], p01[3], p11[3], dx, dy) : uint8_t{255};
}

// CopyPixel between raw pixels: blue, green, red, and alpha only into a view that has it.
inline void CopyConverted(const uint8_t* from, uint8_t* to, bool destinationAlpha,
                          bool sourceAlpha) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
    if (destinationAlpha) to[3] = sourceAlpha ? from[3] : uint8_t{255};
}

inline void StoreBackground(const uint8_t* fill, uint8_t* to, bool destinationAlpha) {
    to[0] = fill[0];
    to[1] = fill[1];
    to[2] = fill[2];
    if (destinationAlpha) to[3] = fill[3];
}

// The row y counted from the top.
inline uint8_t* pTopRow(const CPixelBufferView& view, int64_t y) {
    return view.pData + (int64_t{view.nHeight} - 1 - y) * view.nRowBytes();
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

struct CRotationGrid {
    const std::vector<double>& columnX;
    const std::vector<double>& columnY;
    const std::vector<double>& rowX;
    const std::vector<double>& rowY;
};

// Every destination pixel from its source position; no calls, no checks beyond the formula's.
void RotateRows(const CRotationGrid& grid, int32_t mode, const uint8_t* fill,
                const CPixelBufferView& source, CPixelBufferView& destination) {
    const double width = source.nWidth;
    const double height = source.nHeight;
    const bool destinationAlpha = destination.bHasAlpha != 0;
    const bool sourceAlpha = source.bHasAlpha != 0;
    const int64_t inBytes = nBytesPerPixel(source);
    const int64_t outBytes = nBytesPerPixel(destination);
    const size_t columns = grid.columnX.size();
    for (size_t i = 0; i < grid.rowX.size(); ++i) {
        uint8_t* out = pTopRow(destination, static_cast<int64_t>(i));
        const double rowX = grid.rowX[i];
        const double rowY = grid.rowY[i];
        for (size_t j = 0; j < columns; ++j, out += outBytes) {
            const double x = grid.columnX[j] - rowX;
            const double y = grid.columnY[j] + rowY;
            if (!(x >= 0 && x < width && y >= 0 && y < height)) {
                StoreBackground(fill, out, destinationAlpha);
                continue;
            }
            if (mode == 0) {
                CopyConverted(pTopRow(source, nTruncated(y)) + nTruncated(x) * inBytes, out,
                              destinationAlpha, sourceAlpha);
                continue;
            }
            // Floor and ceiling of positions known not to be negative.
            const LONG fx = nTruncated(x);
            const LONG fy = nTruncated(y);
            const LONG ex = fx + (x != fx ? 1 : 0);
            const LONG ey = fy + (y != fy ? 1 : 0);
            const uint8_t* top = pTopRow(source, fy);
            if (ex >= source.nWidth || ey >= source.nHeight) {
                CopyConverted(top + fx * inBytes, out, destinationAlpha, sourceAlpha);
                continue;
            }
            const uint8_t* bottom = pTopRow(source, ey);
            Interpolate(top + fx * inBytes, top + ex * inBytes, bottom + fx * inBytes,
                        bottom + ex * inBytes, x - fx, y - fy, out, destinationAlpha, sourceAlpha);
        }
    }
}

// The source index a position truncates to, or -1 outside 0..limit.
inline int64_t nSourceIndex(double position, double limit) {
    return position >= 0 && position < limit ? nTruncated(position) : -1;
}

// Nearest sampling of a quarter turn or no turn, where the source column depends on one
// destination coordinate and the source row on the other: row copies for half and no turns,
// tile by tile transposition for the others. False for any other turn.
bool bRotateQuarter(const CRotationGrid& grid, const uint8_t* fill, const CPixelBufferView& source,
                    CPixelBufferView& destination) {
    auto constant = [](const std::vector<double>& values) {
        return std::all_of(values.begin(), values.end(),
                           [&values](double v) { return v == values.front(); });
    };
    auto zero = [](const std::vector<double>& values) {
        return std::all_of(values.begin(), values.end(), [](double v) { return v == 0; });
    };
    const size_t width = grid.columnX.size();
    const size_t height = grid.rowX.size();
    if (width == 0 || height == 0) return true;
    // x from the column alone and y from the row alone, or the other way round.
    const bool straight = zero(grid.rowX) && constant(grid.columnY);
    const bool turned = !straight && constant(grid.columnX) && zero(grid.rowY);
    if (!straight && !turned) return false;
    const double sourceWidth = source.nWidth;
    const double sourceHeight = source.nHeight;
    // Source x and y of every destination column and row (-1: outside the source).
    std::vector<int64_t> byColumn(width), byRow(height);
    for (size_t j = 0; j < width; ++j) {
        byColumn[j] = straight ? nSourceIndex(grid.columnX[j], sourceWidth)
                               : nSourceIndex(grid.columnY[j], sourceHeight);
    }
    for (size_t i = 0; i < height; ++i) {
        byRow[i] = straight ? nSourceIndex(grid.columnY.front() + grid.rowY[i], sourceHeight)
                            : nSourceIndex(grid.columnX.front() - grid.rowX[i], sourceWidth);
    }
    const bool destinationAlpha = destination.bHasAlpha != 0;
    const bool sourceAlpha = source.bHasAlpha != 0;
    const int64_t inBytes = nBytesPerPixel(source);
    const int64_t outBytes = nBytesPerPixel(destination);
    // Destination pixel (j, i) takes source (column of x, row of y).
    auto put = [&](size_t i, size_t j, uint8_t* out) {
        const int64_t sx = straight ? byColumn[j] : byRow[i];
        const int64_t sy = straight ? byRow[i] : byColumn[j];
        if (sx < 0 || sy < 0)
            StoreBackground(fill, out, destinationAlpha);
        else
            CopyConverted(pTopRow(source, sy) + sx * inBytes, out, destinationAlpha, sourceAlpha);
    };
    // Tiles keep the source rows a transposition walks down in the cache.
    const size_t tile = straight ? width : 64;
    for (size_t top = 0; top < height; top += 64) {
        const size_t bottom = std::min(height, top + 64);
        for (size_t left = 0; left < width; left += tile) {
            const size_t right = std::min(width, left + tile);
            for (size_t i = top; i < bottom; ++i) {
                uint8_t* out = pTopRow(destination, static_cast<int64_t>(i)) +
                               static_cast<int64_t>(left) * outBytes;
                for (size_t j = left; j < right; ++j, out += outBytes)
                    put(i, j, out);
            }
        }
    }
    return true;
}

}  // namespace

int32_t nFlipPixels(CPixelBufferView* view, int32_t kind) {
    if (view == nullptr || !bIsEffectsView(*view)) return 2;
    const LONG width = view->nWidth;
    const LONG height = view->nHeight;
    const int64_t bytes = nBytesPerPixel(*view);
    const int64_t rowBytes = width * bytes;
    // Pixel j of a row swapped with pixel width - 1 - j of another (or the same) row.
    auto swapMirrored = [width, bytes](uint8_t* a, uint8_t* b) {
        for (LONG j = 0; j < (a == b ? width / 2 : width); ++j)
            std::swap_ranges(a + j * bytes, a + (j + 1) * bytes, b + (width - 1 - j) * bytes);
    };
    switch (kind) {
        case 1:
            for (LONG i = 0; i < height / 2; ++i)
                std::swap_ranges(pTopRow(*view, i), pTopRow(*view, i) + rowBytes,
                                 pTopRow(*view, height - 1 - i));
            break;
        case 2:
            for (LONG i = 0; i < height; ++i)
                swapMirrored(pTopRow(*view, i), pTopRow(*view, i));
            break;
        case 3:
            // A point reflection: each row against the mirrored opposite row, the middle row
            // against itself.
            for (LONG i = 0; i < (height + 1) / 2; ++i)
                swapMirrored(pTopRow(*view, i), pTopRow(*view, height - 1 - i));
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
    Interpolate(source.pPixelAtPoint(&topLeft), source.pPixelAtPoint(&topRight),
                source.pPixelAtPoint(&bottomLeft), source.pPixelAtPoint(&bottomRight), dx, dy,
                destination.pPixelAtPoint(&to), destination.bHasAlpha != 0, source.bHasAlpha != 0);
}

void ResampleBilinear(const CPixelBufferView& source, CPixelBufferView& destination) {
    if (!bIsEffectsView(source) || !bIsEffectsView(destination) || source.nWidth <= 0 ||
        source.nHeight <= 0)
        return;
    const double stepX = static_cast<double>(source.nWidth) / destination.nWidth;
    const double stepY = static_cast<double>(source.nHeight) / destination.nHeight;
    // The neighbours and fractions of every column, as each pixel would compute them.
    struct CColumn {
        int64_t first, second;  // byte offsets of x0 and x1 in a row
        double fraction;
    };
    std::vector<CColumn> columns(static_cast<size_t>(destination.nWidth));
    const int64_t bytes = nBytesPerPixel(source);
    for (LONG j = 0; j < destination.nWidth; ++j) {
        const double x = j * stepX;
        const LONG x0 = static_cast<LONG>(x);
        const LONG x1 = std::min(x0 + 1, source.nWidth - 1);
        columns[static_cast<size_t>(j)] = CColumn{x0 * bytes, x1 * bytes, x - x0};
    }
    const bool destinationAlpha = destination.bHasAlpha != 0;
    const bool sourceAlpha = source.bHasAlpha != 0;
    const int64_t outBytes = nBytesPerPixel(destination);
    for (LONG i = 0; i < destination.nHeight; ++i) {
        const double y = i * stepY;
        const LONG y0 = static_cast<LONG>(y);
        const LONG y1 = std::min(y0 + 1, source.nHeight - 1);
        const double dy = y - y0;
        const uint8_t* top = pTopRow(source, y0);
        const uint8_t* bottom = pTopRow(source, y1);
        uint8_t* out = pTopRow(destination, i);
        for (const CColumn& column : columns) {
            Interpolate(top + column.first, top + column.second, bottom + column.first,
                        bottom + column.second, column.fraction, dy, out, destinationAlpha,
                        sourceAlpha);
            out += outBytes;
        }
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
    // x = (cx - second + c (X - cx)) - s (Y - cy) and y = (cy - first + s (X - cx)) +
    // c (Y - cy): the column and row terms apart, summed per pixel as the formula sums them.
    std::vector<double> columnX(static_cast<size_t>(destination->nWidth));
    std::vector<double> columnY(columnX.size());
    std::vector<double> rowX(static_cast<size_t>(destination->nHeight));
    std::vector<double> rowY(rowX.size());
    for (LONG j = 0; j < destination->nWidth; ++j) {
        const double px = static_cast<double>(j) + box->left;
        columnX[static_cast<size_t>(j)] = centre.x - offset.y + c * (px - centre.x);
        columnY[static_cast<size_t>(j)] = centre.y - offset.x + s * (px - centre.x);
    }
    for (LONG i = 0; i < destination->nHeight; ++i) {
        const double py = static_cast<double>(i) + box->top;
        rowX[static_cast<size_t>(i)] = s * (py - centre.y);
        rowY[static_cast<size_t>(i)] = c * (py - centre.y);
    }
    const CRotationGrid grid{columnX, columnY, rowX, rowY};
    const uint8_t fillBytes[4] = {fill.nBlue, fill.nGreen, fill.nRed, fill.nAlpha};
    if (mode == 0 && bRotateQuarter(grid, fillBytes, *source, *destination)) return 0;
    RotateRows(grid, mode, fillBytes, *source, *destination);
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
