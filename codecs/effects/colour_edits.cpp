#include "codecs/effects/colour_edits.h"

#include <algorithm>

#include "codecs/effects/pixel_routines.h"

namespace {

// Calls `visit` with every pixel's address.
template <typename Visit>
void ForEachPixel(CPixelBufferView& view, Visit visit) {
    for (int32_t row = 0; row < view.nHeight; ++row) {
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
            if (!bReadPixelAt(other, POINT{x, y}, &colour)) break;
            BlendPixelAt(view, POINT{x, y}, colour, opacity, keepAlpha);
        }
    }
}
