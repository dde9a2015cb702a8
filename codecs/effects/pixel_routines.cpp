/*
 * Supplies the shared pixel operations: validating views, converting between stored pixels and
 * colour values, copying rectangles and blending. bIsEffectsView guards the routines that walk a
 * whole view, and the single-pixel ones rely on it or on a bounds test. Reads and writes go
 * through ReadPixel and StorePixel, which hide whether there is an alpha channel. Points count
 * from the top of the picture.
 */
#include "codecs/effects/pixel_routines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "draw/model/hsl.h"

namespace {

// A 32-bit program never had a pixel buffer beyond this.
constexpr int64_t kLargestBuffer = 0x7FFFFFFF;

// Tells whether rows can be copied as bytes. A source without alpha going into a destination with
// alpha cannot, because the alpha of 255 has to be made up for every pixel.
bool bSameLayout(const CPixelBufferView& source, const CPixelBufferView& destination) {
    return source.nBitsPerPixel == destination.nBitsPerPixel &&
           (source.bHasAlpha != 0 || destination.bHasAlpha == 0);
}

// Turns a weight into 0..256 rather than 0..255, so that full weight replaces a colour exactly
// after the shift by 8. A weight of 0.5 gives 128; NaN fails the first test and gives 0.
int32_t nBlendWeight(float weight) {
    if (!(weight > 0.0f)) return 0;
    if (weight >= 1.0f) return 256;
    return static_cast<int32_t>(weight * 256.0f);
}

// With old = 200, colour = 0 and d = 128 the result is 200 x 128 / 256 = 100.
uint8_t nBlendChannel(uint8_t old, uint8_t colour, int32_t d) {
    return static_cast<uint8_t>((old * (256 - d) + colour * d) >> 8);
}

// Treats the three packed bytes as a vector and returns its length, between 0 and about 442.
double HslLength(PackedColour colour) {
    const auto packed = static_cast<uint32_t>(nRgbToHslPacked(nWindowsColourOf(colour)));
    const double h = packed & 0xFF;
    const double s = (packed >> 8) & 0xFF;
    const double l = (packed >> 16) & 0xFF;
    return std::sqrt(h * h + s * s + l * l);
}

}  // namespace

// Rows may be longer than their pixels, so padding is accepted. A width or height of 0 passes too,
// which is why callers that need the pixel at (0, 0) must check that read separately.
bool bIsEffectsView(const CPixelBufferView& view) {
    if (view.pData == nullptr || view.nWidth < 0 || view.nHeight < 0) return false;
    if (view.nBitsPerPixel != 24 && view.nBitsPerPixel != 32) return false;
    if (view.bHasAlpha != 0 && view.nBitsPerPixel != 32) return false;
    return view.nRowBytes() >= int64_t{view.nWidth} * nBytesPerPixel(view);
}

PackedColour ReadPixel(const CPixelBufferView& view, const uint8_t* pixel) {
    return PackedColour{pixel[0], pixel[1], pixel[2],
                        view.bHasAlpha != 0 ? pixel[3] : uint8_t{255}};
}

void StorePixel(const CPixelBufferView& view, uint8_t* pixel, PackedColour colour) {
    pixel[0] = colour.nBlue;
    pixel[1] = colour.nGreen;
    pixel[2] = colour.nRed;
    if (view.bHasAlpha != 0) pixel[3] = colour.nAlpha;
}

bool bIsTransparentPixel(const CPixelBufferView& view, const uint8_t* pixel) {
    return view.bHasAlpha != 0 && pixel[3] == 0;
}

// Red goes into the lowest byte and alpha is dropped, so pixels that differ just in alpha give the
// same value.
ColourValue nWindowsColourOf(PackedColour pixel) {
    return ColourValue(uint32_t{pixel.nRed} | (uint32_t{pixel.nGreen} << 8) |
                       (uint32_t{pixel.nBlue} << 16));
}

PackedColour PixelOfWindowsColour(ColourValue colour, uint8_t alpha) {
    return PackedColour{static_cast<uint8_t>(colour.nValue >> 16),
                        static_cast<uint8_t>(colour.nValue >> 8),
                        static_cast<uint8_t>(colour.nValue), alpha};
}

// Blue is the lowest byte here, the reverse of a Windows colour: 0xFF0000 is red in this order and
// blue in the other.
PackedColour PixelOfPixelOrder(uint32_t colour) {
    return PackedColour{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                        static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
}

std::unique_ptr<CPixelCopy> CPixelCopy::pNew(int32_t width, int32_t height, int32_t bitsPerPixel,
                                             int32_t hasAlpha) {
    if (width < 0 || height < 0 || (bitsPerPixel != 24 && bitsPerPixel != 32)) return nullptr;
    const int64_t rowBytes = int64_t{width} * (bitsPerPixel / 8);
    const int64_t bytes = rowBytes * height;
    if (bytes > kLargestBuffer || rowBytes > kLargestBuffer) return nullptr;
    std::unique_ptr<CPixelCopy> copy(new (std::nothrow) CPixelCopy);
    if (copy == nullptr) return nullptr;
    // At least one byte is allocated, so an empty copy still has a data pointer and passes
    // bIsEffectsView.
    copy->m_pBuffer.reset(new (std::nothrow) uint8_t[bytes > 0 ? static_cast<size_t>(bytes) : 1]);
    if (copy->m_pBuffer == nullptr) return nullptr;
    // The view points into the buffer owned by the same object, so it must not be used after the
    // copy is gone. Rows are packed without padding.
    copy->view.Init(copy->m_pBuffer.get(), width, height, bitsPerPixel,
                    static_cast<int32_t>(rowBytes), hasAlpha);
    return copy;
}

std::unique_ptr<CPixelCopy> CopyViewRect(const CPixelBufferView& view, const CIntRect& rect) {
    // The sums are formed in 64 bits, as x + width could overflow 32. A rectangle that sticks out
    // is refused, not clipped.
    if (!bIsEffectsView(view) || rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 ||
        int64_t{rect.x} + rect.width > view.nWidth || int64_t{rect.y} + rect.height > view.nHeight)
        return nullptr;
    auto copy = CPixelCopy::pNew(rect.width, rect.height, view.nBitsPerPixel, view.bHasAlpha);
    if (copy == nullptr) return nullptr;
    const size_t rowBytes = static_cast<size_t>(rect.width) * nBytesPerPixel(view);
    for (int32_t row = 0; row < rect.height && rowBytes > 0; ++row) {
        // Both sides are addressed from the top, so the copy is right even if the two views store
        // their rows in different orders.
        const POINT from{rect.x, rect.y + row};
        const POINT to{0, row};
        std::memcpy(copy->view.pPixelAtPoint(&to), view.pPixelAtPoint(&from), rowBytes);
    }
    return copy;
}

void PasteView(const CPixelBufferView& source, const CIntRect& rect,
               CPixelBufferView& destination) {
    if (!bIsEffectsView(source) || !bIsEffectsView(destination)) return;
    // Clip to both views: the source's top-left part, the destination from (x, y).
    const int64_t left = std::max<int64_t>(0, -int64_t{rect.x});
    // Limits are in source coordinates. Across, with x = -3, a width of 10, a source 10 wide and a
    // destination 5 wide, they are 3 and min(10, 10, 5 + 3) = 8: source columns 3 to 7 land in
    // columns 0 to 4.
    const int64_t top = std::max<int64_t>(0, -int64_t{rect.y});
    const int64_t right = std::min<int64_t>(
        {int64_t{rect.width}, int64_t{source.nWidth}, int64_t{destination.nWidth} - rect.x});
    const int64_t bottom = std::min<int64_t>(
        {int64_t{rect.height}, int64_t{source.nHeight}, int64_t{destination.nHeight} - rect.y});
    if (left >= right || top >= bottom) return;
    const bool sameLayout = bSameLayout(source, destination);
    for (int64_t row = top; row < bottom; ++row) {
        const POINT from{static_cast<LONG>(left), static_cast<LONG>(row)};
        const POINT to{static_cast<LONG>(rect.x + left), static_cast<LONG>(rect.y + row)};
        uint8_t* out = destination.pPixelAtPoint(&to);
        const uint8_t* in = source.pPixelAtPoint(&from);
        if (sameLayout) {
            std::memcpy(out, in, static_cast<size_t>((right - left) * nBytesPerPixel(source)));
            continue;
        }
        // The two pointers advance by their own pixel sizes, which lets 24-bit and 32-bit views be
        // mixed.
        for (int64_t column = left; column < right; ++column) {
            StorePixel(destination, out, ReadPixel(source, in));
            out += nBytesPerPixel(destination);
            in += nBytesPerPixel(source);
        }
    }
}

void CopyPixel(const POINT& from, const POINT& to, const CPixelBufferView& source,
               CPixelBufferView& destination) {
    if (!source.bContains(&from) || !destination.bContains(&to)) return;
    StorePixel(destination, destination.pPixelAtPoint(&to),
               ReadPixel(source, source.pPixelAtPoint(&from)));
}

void BlendPixel(const CPixelBufferView& view, uint8_t* pixel, PackedColour colour, float weight,
                bool keepAlpha) {
    // A colour with alpha 0 paints nothing, whatever the weight; other alpha values do not scale
    // the blend.
    if (pixel == nullptr || colour.nAlpha == 0) return;
    const int32_t d = nBlendWeight(weight);
    pixel[0] = nBlendChannel(pixel[0], colour.nBlue, d);
    pixel[1] = nBlendChannel(pixel[1], colour.nGreen, d);
    pixel[2] = nBlendChannel(pixel[2], colour.nRed, d);
    // Alpha is replaced outright and not weighted like the colours.
    if (view.bHasAlpha != 0 && !keepAlpha) pixel[3] = colour.nAlpha;
}

void BlendPixelAt(const CPixelBufferView& view, const POINT& point, PackedColour colour,
                  float weight, bool keepAlpha) {
    if (!view.bContains(&point)) return;
    BlendPixel(view, view.pPixelAtPoint(&point), colour, weight, keepAlpha);
}

bool bReadPixelAt(const CPixelBufferView& view, const POINT& point, PackedColour* out) {
    if (out == nullptr || !view.bContains(&point)) return false;
    *out = ReadPixel(view, view.pPixelAtPoint(&point));
    return true;
}

// Compares lengths, not the colours themselves, so quite different hues can count as near. Lengths
// of 200 and 300 are near, 200 and 320 are not.
bool bIsNearColour(PackedColour pixel, PackedColour reference) {
    return std::fabs(HslLength(pixel) - HslLength(reference)) < 120.0;
}

bool BlendColourOver(float weight, const CPixelBufferView& view, ColourValue colour,
                     bool spareBackground) {
    if (!bIsEffectsView(view)) return false;
    PackedColour reference;
    // Fails for a view without pixels, whereas without `spareBackground` such a view succeeds with
    // nothing painted.
    if (spareBackground && !bReadPixelAt(view, POINT{0, 0}, &reference)) return false;
    const PackedColour paint = PixelOfWindowsColour(colour, 255);
    for (LONG y = 0; y < view.nHeight; ++y) {
        for (LONG x = 0; x < view.nWidth; ++x) {
            const POINT point{x, y};
            const uint8_t* pixel = view.pPixelAtPoint(&point);
            if (bIsTransparentPixel(view, pixel)) continue;
            // Judged on the pixel's colour before it is painted; painting changes one pixel at a
            // time, so later decisions still see original colours.
            if (spareBackground && bIsNearColour(ReadPixel(view, pixel), reference)) continue;
            BlendPixelAt(view, point, paint, weight, true);
        }
    }
    return true;
}
