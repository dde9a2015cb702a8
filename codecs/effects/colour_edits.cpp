/*
 * Edits the colours or alpha of whole views in place, mostly by handing a small per-pixel function
 * to one shared walker. Pixels are handled as bytes in the order blue, green, red, alpha, and
 * edits that need alpha return at once for a view without it. Costly conversions are done ahead or
 * remembered: brightness and contrast go through a 256-entry table, colourizing through a hash map
 * of colours already met.
 */
#include "codecs/effects/colour_edits.h"

#include <algorithm>

#include "codecs/effects/clamped_integer.h"
#include "codecs/effects/colour_hash_map.h"
#include "codecs/effects/pixel_routines.h"
#include "draw/model/hsl.h"

namespace {

// Calls `visit` with every pixel's address.
template <typename Visit>
void ForEachPixel(CPixelBufferView& view, Visit visit) {
    for (int32_t row = 0; row < view.nHeight; ++row) {
        // Each row's address is fetched anew, so bytes between the end of one row and the start of
        // the next are never visited.
        uint8_t* pixel = view.pPixelAt(row, 0);
        for (int32_t column = 0; column < view.nWidth; ++column) {
            visit(pixel);
            pixel += nBytesPerPixel(view);
        }
    }
}

}  // namespace

void InvertPixels(CPixelBufferView& view) {
    ForEachPixel(view, [](uint8_t* pixel) {
        for (int byte = 0; byte < 3; ++byte)
            pixel[byte] = static_cast<uint8_t>(255 - pixel[byte]);
    });
}

void MultiplyAlphaPixels(CPixelBufferView& view, double factor) {
    if (view.bHasAlpha == 0) return;
    ForEachPixel(view, [factor](uint8_t* pixel) {
        const double alpha = pixel[3] * factor;
        // The comparison is false for NaN as well as for negative products, and the upper limit is
        // applied before the conversion: alpha 200 times 1.5 is 300 and becomes 255.
        pixel[3] = alpha > 0 ? static_cast<uint8_t>(std::min(alpha, 255.0)) : uint8_t{0};
    });
}

void SetPixelsColour(CPixelBufferView& view, ColourValue colour, bool opaqueOnly) {
    const PackedColour paint = PixelOfWindowsColour(colour, 0);
    ForEachPixel(view, [&](uint8_t* pixel) {
        if (opaqueOnly && ReadPixel(view, pixel).nAlpha != 255) return;
        pixel[0] = paint.nBlue;
        pixel[1] = paint.nGreen;
        pixel[2] = paint.nRed;
    });
}

void MixPixels(CPixelBufferView& view, const CPixelBufferView& other, float opacity,
               bool keepAlpha) {
    if (opacity >= 1.0f && other.bHasAlpha == 0) {
        // A straight copy of the area both have; the other's pixels count as opaque.
        const CIntRect shared(0, 0, std::min(view.nWidth, other.nWidth),
                              std::min(view.nHeight, other.nHeight));
        // Pasting is enough when the view has no alpha of its own to preserve; otherwise the loop
        // below puts each pixel's old alpha back with the new colour.
        if (!keepAlpha || view.bHasAlpha == 0) {
            PasteView(other, shared, view);
            return;
        }
        for (LONG y = 0; y < shared.height; ++y) {
            for (LONG x = 0; x < shared.width; ++x) {
                const POINT point{x, y};
                const PackedColour colour = ReadPixel(other, other.pPixelAtPoint(&point));
                uint8_t* pixel = view.pPixelAtPoint(&point);
                StorePixel(view, pixel,
                           PackedColour{colour.nBlue, colour.nGreen, colour.nRed, pixel[3]});
            }
        }
        return;
    }
    for (LONG y = 0; y < view.nHeight; ++y) {
        for (LONG x = 0; x < view.nWidth; ++x) {
            PackedColour colour;
            // Leaves only the current row, at the first column the other view lacks. Rows below
            // its last one end at column 0.
            if (!bReadPixelAt(other, POINT{x, y}, &colour)) break;
            BlendPixelAt(view, POINT{x, y}, colour, opacity, keepAlpha);
        }
    }
}

void ColourToTransparentPixels(CPixelBufferView& view, ColourValue colour) {
    if (view.bHasAlpha == 0) return;
    const PackedColour key = PixelOfWindowsColour(colour, 0);
    ForEachPixel(view, [key](uint8_t* pixel) {
        if (pixel[0] == key.nBlue && pixel[1] == key.nGreen && pixel[2] == key.nRed) pixel[3] = 0;
    });
}

// Mode 0 composes both layers into a new alpha. Other modes mix the colours without dividing by
// the coverage; odd ones also force alpha to 0 or 255 by the threshold, even ones keep it.
void UnderlayPixels(CPixelBufferView& view, uint32_t colour, int32_t mode, int32_t threshold) {
    if (view.bHasAlpha == 0) return;
    const PackedColour under = PixelOfPixelOrder(colour);
    const double ca = under.nAlpha / 255.0;
    const double colours[3] = {double(under.nBlue), double(under.nGreen), double(under.nRed)};
    ForEachPixel(view, [&](uint8_t* pixel) {
        const double f = pixel[3] / 255.0;
        const double g = 1.0 - f;
        if (mode == 0) {
            // The coverage of both layers together. For pixel alpha 51 over an opaque colour, f is
            // 0.2 and h is 1, so a byte of 200 over 100 becomes 100 x 0.8 + 200 x 0.2 = 120.
            const double h = g * ca + f;
            pixel[3] = static_cast<uint8_t>(255.0 * h);
            // Both layers are fully transparent here; returning avoids a division by zero and
            // keeps the colour bytes.
            if (h == 0.0) return;
            for (int byte = 0; byte < 3; ++byte)
                pixel[byte] = static_cast<uint8_t>((colours[byte] * ca * g + pixel[byte] * f) / h);
            return;
        }
        if ((mode & 1) != 0) {
            if (pixel[3] <= threshold) {
                pixel[3] = 0;
                return;
            }
            // The mix below still uses the alpha from before this write, since f and g were taken
            // first.
            pixel[3] = 255;
        }
        for (int byte = 0; byte < 3; ++byte)
            pixel[byte] = static_cast<uint8_t>(colours[byte] * ca * g + pixel[byte] * f);
    });
}

void SwapRedBluePixels(CPixelBufferView& view) {
    ForEachPixel(view, [](uint8_t* pixel) { std::swap(pixel[0], pixel[2]); });
}

void BrightnessContrastPixels(CPixelBufferView& view, int32_t brightness, int32_t contrast) {
    // The sum is made in double, so a large contrast cannot overflow an integer. Contrast 50 gives
    // 1.5; with brightness 10, byte 100 becomes 10 + 128 - 42 = 96, and byte 228 reaches 288 and
    // is held to 255. Contrast -100 gives every byte the same value.
    const float factor = static_cast<float>(double(contrast) + 100.0) / 100.0f;
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(
            nClampedTrunc(double(brightness) + 128.0 + double(factor) * (i - 128), 0, 255, 0));
    ForEachPixel(view, [&table](uint8_t* pixel) {
        for (int byte = 0; byte < 3; ++byte)
            pixel[byte] = table[pixel[byte]];
    });
}

void ColourizePixels(CPixelBufferView& view, ColourValue colour, int32_t percentage) {
    double hsl[3];
    RgbToHsl(colour, hsl);
    const double p = percentage / 100.0;
    CColorHashMap cache;
    ForEachPixel(view, [&](uint8_t* pixel) {
        // Alpha is fixed at 255 in the key, so pixels that differ in alpha alone share one entry.
        const uint32_t key =
            nWindowsColourOf(PackedColour{pixel[0], pixel[1], pixel[2], 255}).nValue;
        uint32_t result = 0;
        if (const uint32_t* found = cache.pFind(key)) {
            result = *found;
        } else {
            double own[3];
            RgbToHsl(ColourValue(key), own);
            // At 25 percent, a lightness of 0.4 in the given colour and 0.8 in the pixel gives
            // 0.75 x 0.4 + 0.25 x 0.8 = 0.5.
            result = nHslToRgb(hsl[0], hsl[1], (1.0 - p) * hsl[2] + p * own[2]).nValue;
            // Inserting without a duplicate check is fine here because the lookup has just failed.
            cache.bInsert(key, result);  // when the map cannot grow, converted again
        }
        const PackedColour out = PixelOfWindowsColour(ColourValue(result), 0);
        pixel[0] = out.nBlue;
        pixel[1] = out.nGreen;
        pixel[2] = out.nRed;
    });
}
