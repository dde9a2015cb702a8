// The raster image's transforms: depth changes, flip, mirror, crop and rotation. Each builds
// a whole new image and takes it over only at the end.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codecs/raster/raster_image.h"

namespace {

// A new empty image carrying the settings of `source`, created at the given size and depth.
bool bStartFrom(const CRasterImage& source, int32_t width, int32_t height, int32_t depth,
                CRasterImage* target) {
    target->CopySettingsIfEmpty(source);
    return target->Create(width, height, depth) != nullptr;
}

// Copies the source's alpha plane when it has one; false when that fails.
bool bCarryAlpha(const CRasterImage& source, CRasterImage* target) {
    return !source.bHasAlphaPlane() || target->bCopyAlphaPlane(source);
}

// From this size on the colour memo of the reduction to 8 bits pays for itself.
constexpr int64_t kMemoPixels = 1 << 16;

// The nearest entry of a fixed palette, as nNearestPaletteIndex finds it (the first of the
// least squared RGB distances), with the distances computed in lanes.
class CNearestSearch {
public:
    // The entries are copied once into separate channel arrays, so later palette changes are not
    // seen. The arrays hold 256 entries and the count is not checked against that, so the image
    // must have a palette of at most 256.
    explicit CNearestSearch(const CRasterImage& image) : m_nCount(image.nPaletteCount()) {
        for (uint32_t i = 0; i < m_nCount; ++i) {
            const RGBQUAD entry = image.GetPaletteEntry(i);
            m_anRed[i] = entry.rgbRed;
            m_anGreen[i] = entry.rgbGreen;
            m_anBlue[i] = entry.rgbBlue;
        }
    }
    // The first loop finds only the least distance, which keeps it free of branches; the second
    // finds where it first occurs. Distances 50, 9, 9 give index 1. The largest possible distance,
    // 3 * 255 * 255 = 195075, fits easily. The second loop stops at the last entry at the latest,
    // and an empty palette gives 0.
    uint32_t nIndexOf(int32_t red, int32_t green, int32_t blue) const {
        int32_t distances[256];
        int32_t least = INT32_MAX;
        for (uint32_t i = 0; i < m_nCount; ++i) {
            const int32_t r = m_anRed[i] - red, g = m_anGreen[i] - green, b = m_anBlue[i] - blue;
            distances[i] = r * r + g * g + b * b;
            least = std::min(least, distances[i]);
        }
        uint32_t index = 0;
        while (index + 1 < m_nCount && distances[index] != least)
            ++index;
        return index;
    }

private:
    uint32_t m_nCount;
    int32_t m_anRed[256] = {};
    int32_t m_anGreen[256] = {};
    int32_t m_anBlue[256] = {};
};

// The pixels of a 24-bit image as their nearest entries of the target's 8-bit palette,
// remembered per colour: a photo has far fewer distinct colours than pixels.
void ReduceThroughMemo(const CRasterImage& source, CRasterImage* target) {
    // The target's palette must be final by now, because the search takes its copy here.
    const CNearestSearch search(*target);
    // One slot for each 24-bit colour, 32 MiB in all, which is why small images do not come this
    // way. Index 255 is stored as 256, so a byte would be too small.
    std::vector<uint16_t> known(size_t{1} << 24);  // index + 1, 0 while not looked up
    for (int32_t y = 0; y < source.nHeight(); ++y) {
        const uint8_t* pixel = source.pPixelAddress(0, y);
        uint8_t* row = target->pPixelRows() + size_t(y) * target->nRowBytes();
        for (int32_t x = 0; x < source.nWidth(); ++x, pixel += 3) {
            // Pixels are stored blue, green, red; nIndexOf takes red first, hence the reversed
            // order in the call below.
            const uint32_t key = pixel[0] | (uint32_t{pixel[1]} << 8) | (uint32_t{pixel[2]} << 16);
            // A reference into the table, so the assignment below also remembers the index for
            // later pixels of this colour.
            uint16_t& index = known[key];
            if (index == 0)
                index = static_cast<uint16_t>(search.nIndexOf(pixel[2], pixel[1], pixel[0]) + 1);
            row[x] = static_cast<uint8_t>(index - 1);
        }
    }
}

}  // namespace

// Lowers the depth to 1, 4 or 8 bits by matching each pixel to a palette: the caller's, black and
// white for 1 bit, or the standard one. A depth equal to the present one succeeds without any
// work, and a higher one is refused. A failure leaves this image as it was.
bool CRasterImage::bReduceBitsPerPixel(int32_t bitsPerPixel, const RGBQUAD* palette) {
    if (bIsEmpty() || nBitsPerPixel() < bitsPerPixel) return false;
    if (nBitsPerPixel() == bitsPerPixel) return true;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) return false;
    CRasterImage reduced;
    if (!bStartFrom(*this, nWidth(), nHeight(), bitsPerPixel, &reduced) ||
        !bCarryAlpha(*this, &reduced))
        return false;
    if (palette != nullptr) {
        // `palette` must hold as many entries as the new depth's palette has; its length cannot be
        // checked here.
        reduced.SetPaletteEntries(palette, reduced.nPaletteCount());
    } else if (bitsPerPixel == 1) {
        reduced.SetPaletteEntryRgb(0, 0, 0, 0);
        reduced.SetPaletteEntryRgb(1, 255, 255, 255);
    } else {
        reduced.SetStandardPalette();
    }
    // The product is taken in 64 bits so that large sides cannot overflow. An image of 256 x 256
    // is just large enough for the memo.
    if (nBitsPerPixel() == 24 && bitsPerPixel == 8 &&
        int64_t{nWidth()} * nHeight() >= kMemoPixels) {
        ReduceThroughMemo(*this, &reduced);
    } else {
        // Only colours are matched here; bCarryAlpha has already copied the alpha plane whole.
        for (int32_t y = 0; y < nHeight(); ++y)
            for (int32_t x = 0; x < nWidth(); ++x)
                reduced.SetColourAt(x, y, GetColourAtUnchecked(x, y), false);
    }
    MoveFrom(reduced);
    return true;
}

// Raises the depth to 4, 8 or 24 bits. Between palette depths the indices are kept and the old
// palette becomes the first entries of the new one, so no colour is matched anew. At 24 bits each
// pixel takes the colour that its index stands for.
bool CRasterImage::bExpandBitsPerPixel(int32_t bitsPerPixel) {
    if (bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24) return false;
    if (bIsEmpty() || nBitsPerPixel() > bitsPerPixel) return false;
    if (nBitsPerPixel() == bitsPerPixel) return true;
    CRasterImage expanded;
    if (!bStartFrom(*this, nWidth(), nHeight(), bitsPerPixel, &expanded) ||
        !bCarryAlpha(*this, &expanded))
        return false;
    if (bitsPerPixel != 24) {
        // Pixel index 1 of a 1-bit image stays index 1 at 4 or 8 bits, so the old entries must
        // keep their positions.
        expanded.SetPaletteEntries(pPaletteEntries(), nPaletteCount());
        for (int32_t y = 0; y < nHeight(); ++y)
            for (int32_t x = 0; x < nWidth(); ++x)
                expanded.SetIndexAt(x, y, nIndexAtUnchecked(x, y));
    } else {
        // Palette alphas become a plane of their own.
        if (bPaletteHasAlpha() && !bHasAlphaPlane() && expanded.pCreateAlphaPlane() == nullptr)
            return false;
        for (int32_t y = 0; y < nHeight(); ++y)
            for (int32_t x = 0; x < nWidth(); ++x)
                expanded.SetColourAt(x, y, GetColourAtUnchecked(x, y), true);
    }
    MoveFrom(expanded);
    return true;
}

// Whole rows are copied, so this works at every depth. The source rows are read from this image
// and written to the copy, which needs no spare row for swapping: with 3 rows, row 0 takes row 2
// and row 1 keeps its place.
bool CRasterImage::bFlipVertical() {
    if (bIsEmpty()) return false;
    CRasterImage flipped;
    if (!flipped.CopyFrom(*this, false)) return false;
    for (int32_t y = 0; y < nHeight(); ++y)
        std::memcpy(flipped.pRow(y), pRow(nHeight() - 1 - y), m_nRowBytes);
    // The alpha plane is stored apart from the colour rows and has to be turned separately, or it
    // would no longer match them.
    if (flipped.bHasAlphaPlane() && !flipped.bFlipAlphaPlane()) return false;
    MoveFrom(flipped);
    return true;
}

bool CRasterImage::bMirrorHorizontal() {
    if (bIsEmpty()) return false;
    CRasterImage mirrored;
    if (!mirrored.CopyFrom(*this, false)) return false;
    const int32_t width = nWidth();
    for (int32_t y = 0; y < nHeight(); ++y) {
        const uint8_t* from = pRow(y);
        uint8_t* to = mirrored.pRow(y);
        // Pixels of 8 and 24 bits fill whole bytes and can be moved directly. Smaller ones share a
        // byte, so the default case moves them by index.
        switch (nBitsPerPixel()) {
            case 8:
                for (int32_t x = 0; x < width; ++x)
                    to[x] = from[width - 1 - x];
                break;
            case 24:
                // The three bytes of a pixel stay in order and only the pixels swap places: at
                // width 4, pixel 0 comes from byte 9.
                for (int32_t x = 0; x < width; ++x)
                    std::memcpy(to + size_t(x) * 3, from + size_t(width - 1 - x) * 3, 3);
                break;
            default:
                for (int32_t x = 0; x < width; ++x)
                    mirrored.SetIndexAt(x, y, nIndexAtUnchecked(width - 1 - x, y));
                break;
        }
    }
    if (mirrored.bHasAlphaPlane() && !mirrored.bMirrorAlphaPlane()) return false;
    MoveFrom(mirrored);
    return true;
}

// Edges are counted from the top left, may come in either order and are clamped to the image. A
// rectangle wholly outside collapses: at width 100, 120 and 150 both become 100, and the crop is
// refused.
bool CRasterImage::bCrop(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (bIsEmpty()) return false;
    left = std::clamp(left, 0, nWidth());
    right = std::clamp(right, 0, nWidth());
    top = std::clamp(top, 0, nHeight());
    bottom = std::clamp(bottom, 0, nHeight());
    if (left == right || top == bottom) return false;
    const int32_t x0 = std::min(left, right);
    const int32_t x1 = std::max(left, right);
    // Bottom-up rows.
    const int32_t y0 = std::min(nHeight() - top, nHeight() - bottom);
    // With height 100, top 10 and bottom 30, the stored rows run from 70 up to but not including
    // 90.
    const int32_t y1 = std::max(nHeight() - top, nHeight() - bottom);
    CRasterImage cropped;
    if (!bStartFrom(*this, x1 - x0, y1 - y0, nBitsPerPixel(), &cropped)) return false;
    cropped.SetPaletteEntries(pPaletteEntries(), nPaletteCount());
    if (bHasAlphaPlane() && cropped.pCreateAlphaPlane() == nullptr) return false;
    // Gives 0 for 1 and 4 bits, which marks pixels that share a byte and must be copied by index,
    // since x0 may fall inside a byte.
    const int32_t bytesPerPixel = nBitsPerPixel() / 8;
    for (int32_t y = y0; y < y1; ++y) {
        if (bytesPerPixel != 0) {
            std::memcpy(cropped.pRow(y - y0), pRow(y) + size_t(x0) * size_t(bytesPerPixel),
                        size_t(x1 - x0) * size_t(bytesPerPixel));
        } else {
            for (int32_t x = x0; x < x1; ++x)
                cropped.SetIndexAt(x - x0, y - y0, nIndexAtUnchecked(x, y));
        }
        // The plane holds one byte per pixel at every depth, so a row of it is a single copy even
        // where the colours went by index.
        if (bHasAlphaPlane()) {
            std::memcpy(cropped.pAlphaPlane() + cropped.nAlphaOffset(0, y - y0),
                        &m_alpha[nAlphaOffset(x0, y)], size_t(x1 - x0));
        }
    }
    MoveFrom(cropped);
    return true;
}

// Rotates about the centre within the same size: corners turned out of the frame are lost, and
// uncovered places take the background, or white when none is given. Each target pixel looks up
// its source pixel, so no holes appear between rotated pixels.
bool CRasterImage::bRotateKeepSize(float angleDegrees, const RGBQUAD* background) {
    if (bIsEmpty()) return false;
    // acos(0) is a quarter turn, so this gives the angle in radians with its sign reversed: 90
    // degrees becomes minus half pi, with c about 0 and s = -1.
    const double radians = std::acos(0.0) * double(angleDegrees) / -90.0;
    const auto c = static_cast<float>(std::cos(radians));
    const auto s = static_cast<float>(std::sin(radians));
    const int32_t width = nWidth();
    const int32_t height = nHeight();
    CRasterImage rotated;
    if (!bStartFrom(*this, width, height, nBitsPerPixel(), &rotated)) return false;
    rotated.SetPaletteEntries(pPaletteEntries(), nPaletteCount());
    const bool alpha = bHasAlphaPlane();
    if (alpha && rotated.pCreateAlphaPlane() == nullptr) return false;
    const RGBQUAD fill = background != nullptr ? *background : RGBQUAD{255, 255, 255, 0};
    // The centre between the middle pixels: about w / 2, a half turn would move the image by
    // one pixel and lose a column and a row to the background.
    const float halfWidth = float(width - 1) / 2;
    const float halfHeight = float(height - 1) / 2;
    for (int32_t y2 = 0; y2 < height; ++y2) {
        const float y = float(y2) - halfHeight;
        for (int32_t x2 = 0; x2 < width; ++x2) {
            const float x = float(x2) - halfWidth;
            // Mode 1 takes the nearest pixel, so no blended colours arise that a palette might
            // lack, and 3 answers `fill` outside the image. In a 3 x 3 image turned by 90 degrees,
            // target (0, 0) has x = y = -1 and reads source (2, 0).
            const RGBQUAD colour =
                SampleColour(x * c + y * s + halfWidth, y * c - x * s + halfHeight, 1, 3, &fill);
            rotated.SetColourAt(x2, y2, colour, alpha);
        }
    }
    MoveFrom(rotated);
    return true;
}
