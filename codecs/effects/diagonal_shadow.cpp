/*
 * Casts the shadow in two passes over two copies of the pixels. The view itself is painted black
 * wherever a pixel counts and serves as the mask that is sampled, while the scratch copy keeps the
 * original colours and receives the shaded result. Because nothing is written to the mask while
 * sampling runs, shaded pixels do not influence later ones. At the end the scratch rows replace
 * the mask in the view.
 */
#include "codecs/effects/diagonal_shadow.h"

#include <algorithm>
#include <cstring>

#include "codecs/effects/pixel_routines.h"

namespace {

constexpr int32_t kSamples = 8;
// Eight samples divided by seven: a shadow a little stronger than their mean.
constexpr int32_t kDivisor = 7;

}  // namespace

bool bDiagonalShadowOnView(CPixelBufferView& view, uint32_t colour, float opacity,
                           bool spareBackground) {
    if (!bIsEffectsView(view)) return false;
    CPixelBufferView scratch;
    scratch.CopyFrom(view);
    const int64_t bytes = view.nRowBytes() * view.nHeight;
    if (scratch.pData == nullptr) return false;
    PackedColour reference;
    // Read before the painting, so that this failing return leaves the view as it was.
    if (spareBackground && !bReadPixelAt(view, POINT{0, 0}, &reference)) return false;
    // The picture painted black where it counts: the shape whose edges cast the shadow.
    BlendColourOver(1.0f, view, ColourValue(0), spareBackground);
    const PackedColour shadow = PixelOfPixelOrder(colour);
    // The shadow colour's complement: black gives 255 a channel. One such sample lowers the shade
    // to 255 - 255 / 7 = 219, eight bring 255 - 291, held at 0.
    const int32_t outside[3] = {255 - shadow.nBlue, 255 - shadow.nGreen, 255 - shadow.nRed};
    for (int32_t row = 0; row < view.nHeight; ++row) {
        for (int32_t column = 0; column < view.nWidth; ++column) {
            uint8_t* pixel = scratch.pPixelAt(row, column);
            if (bIsTransparentPixel(scratch, pixel)) continue;
            if (spareBackground && bIsNearColour(ReadPixel(scratch, pixel), reference)) continue;
            int32_t sums[3] = {0, 0, 0};
            for (int32_t k = 0; k < kSamples; ++k) {
                const int32_t sampleColumn = column - 1 - k;
                const int64_t sampleRow = int64_t{row} + 1 + k;
                if (sampleColumn < 0) {
                    for (int c = 0; c < 3; ++c)
                        sums[c] += outside[c];
                } else if (sampleRow < view.nHeight) {
                    const uint8_t* painted =
                        view.pPixelAt(static_cast<int32_t>(sampleRow), sampleColumn);
                    const bool opaque = !bIsTransparentPixel(view, painted);
                    for (int c = 0; c < 3; ++c)
                        sums[c] += opaque ? painted[c] : outside[c];
                }
            }
            uint8_t shade[3];
            // The minimum with the pixel's own channel means the shade can darken but not brighten
            // it.
            for (int c = 0; c < 3; ++c)
                shade[c] = static_cast<uint8_t>(
                    std::min<int32_t>(pixel[c], std::max(0, 255 - sums[c] / kDivisor)));
            BlendPixel(scratch, pixel, PackedColour{shade[0], shade[1], shade[2], 255}, opacity,
                       true);
        }
    }
    if (bytes > 0) std::memcpy(view.pData, scratch.pData, static_cast<size_t>(bytes));
    return true;
}
