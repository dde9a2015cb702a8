// Solid colours and gradients take span-by-span paths onto 32-bit bitmaps; a one-texel texture
// brush of the same colour, and any brush on a 24-bit bitmap, take the general per-pixel one.
// Both must leave the same bytes, whatever the old pixels, the format, the colour's alpha, the
// compositing mode and the coverage.
#include <random>
#include <vector>

#include "gdiplus_test_support.h"

namespace qx::test {
namespace {

// Draws the same shapes twice over equal starting pixels, once by the route under test and once by
// the reference route, and compares the memory afterwards. A Target couples a bitmap with the
// bytes it draws into, so results are read without locking. The two solid-colour tests vary the
// brush, with OneTexelBrush as the reference, and compare whole buffers. The gradient test keeps
// one brush and varies the bitmap format, so it compares colour channels only. The random
// generators have fixed seeds, so a failure comes back on the next run.
class GdiplusCompositingTest : public GdiplusTest {};

// The bitmap draws straight into bytes, so that vector must keep its size and address for as long
// as the bitmap lives.
struct Target {
    std::vector<uint8_t> bytes;
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;

    // Copies the pixels, so two targets built from one vector start equal and do not affect each
    // other. A stride of zero stands for width * 4, which suits the 32-bit formats; a 24-bit
    // target has to pass its own.
    Target(int width, int height, PixelFormat format, const std::vector<uint8_t>& pixels,
           int stride = 0)
        : bytes(pixels) {
        EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, stride > 0 ? stride : width * 4, format,
                                            bytes.data(), &bitmap),
                  Ok);
        EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    }
    // The graphics goes before the bitmap it draws on. Both are released in the destructor body,
    // while bytes still exists, because members are destroyed after it.
    ~Target() {
        GdipDeleteGraphics(graphics);
        GdipDisposeImage(bitmap);
    }
    // A copy would hold the same handles and release them a second time.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
};

// A brush of one colour through the general path: a 1 x 1 tiled texture.
GpBrush* OneTexelBrush(ARGB colour, GpBitmap** texel) {
    // With no memory given and a stride of 0, GDI+ allocates the pixel itself.
    EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, texel), Ok);
    EXPECT_EQ(GdipBitmapSetPixel(*texel, 0, 0, colour), Ok);
    GpTexture* texture = nullptr;
    // Tiling repeats the single pixel in both directions, so the brush has the same colour
    // wherever a shape lies.
    EXPECT_EQ(GdipCreateTexture(*texel, WrapModeTile, &texture), Ok);
    return texture;
}

// An ellipse reaching past the top left corner and a rectangle over it, in the given modes.
void FillShapes(Target& t, GpBrush* brush, CompositingMode mode, SmoothingMode smoothing, int width,
                int height) {
    // The fractional positions put shape edges inside pixels, which gives partial coverage when
    // smoothing is on. For 64 x 48, w is 58.6 and h is 39.4: the ellipse spans x from -1.3 to 57.3
    // and y from 0.6 to 40.0, and the rectangle runs from about (19.5, 9.9) to (48.8, 23.0). Where
    // they overlap, a translucent colour is blended twice, the second time over the result of the
    // first.
    const REAL x = -1.3f, y = 0.6f;
    const REAL w = width * 0.9f + 1, h = height * 0.8f + 1;
    GdipSetCompositingMode(t.graphics, mode);
    GdipSetSmoothingMode(t.graphics, smoothing);
    EXPECT_EQ(GdipFillEllipse(t.graphics, brush, x, y, w, h), Ok);
    EXPECT_EQ(GdipFillRectangle(t.graphics, brush, w / 3, h / 4, w / 2, h / 3), Ok);
}

TEST_F(GdiplusCompositingTest, SolidSpansMatchThePerPixelPath) {
    std::mt19937 random(21);
    const PixelFormat formats[] = {PixelFormat32bppARGB, PixelFormat32bppPARGB,
                                   PixelFormat32bppRGB};
    // The alphas are FF, 80, 01, 00 and C0: both ends, the smallest step above zero and values
    // between. The colour with alpha 0 still has colour bytes, which tells source-over, where it
    // adds nothing, from source-copy, where it replaces what was there.
    const ARGB colours[] = {0xFF2040C0, 0x80FF8000, 0x01FFFFFF, 0x00123456, 0xC0000000};
    // At 1 x 1 both shapes reach beyond the bitmap, so clipping is covered; the odd widths give
    // spans that are no multiple of a power of two.
    const struct { int width, height; } sizes[] = {{1, 1}, {7, 5}, {33, 17}, {64, 48}};
    for (const auto size : sizes) {
        std::vector<uint8_t> pixels(static_cast<size_t>(size.width) * size.height * 4);
        // The fourth byte is random too, so the old alpha differs from pixel to pixel.
        for (uint8_t& b : pixels)
            b = static_cast<uint8_t>(random());
        // Flat areas too, where the span path reuses what it computed.
        for (size_t i = 0; i < pixels.size() / 2; ++i)
            pixels[i] = static_cast<uint8_t>(0x5A + i % 4);
        for (const PixelFormat format : formats) {
            for (const ARGB colour : colours) {
                for (const CompositingMode mode :
                     {CompositingModeSourceOver, CompositingModeSourceCopy}) {
                    for (const SmoothingMode smoothing :
                         {SmoothingModeAntiAlias, SmoothingModeNone}) {
                        SCOPED_TRACE(testing::Message()
                                     << size.width << "x" << size.height << " format " << std::hex
                                     << format << " colour " << colour << std::dec << " mode "
                                     << mode << " smoothing " << smoothing);
                        // Both targets have the same format and pixels, so the brush is the only
                        // difference between them.
                        Target fast(size.width, size.height, format, pixels);
                        Target plain(size.width, size.height, format, pixels);
                        GpSolidFill* solid = nullptr;
                        ASSERT_EQ(GdipCreateSolidFill(colour, &solid), Ok);
                        GpBitmap* texel = nullptr;
                        GpBrush* texture = OneTexelBrush(colour, &texel);
                        FillShapes(fast, solid, mode, smoothing, size.width, size.height);
                        FillShapes(plain, texture, mode, smoothing, size.width, size.height);
                        // Compares the whole buffer: pixels outside the shapes must be unchanged
                        // in both, and the fourth byte must agree even in the format that has no
                        // alpha.
                        EXPECT_EQ(fast.bytes, plain.bytes);
                        GdipDeleteBrush(solid);
                        // The texture brush is deleted before the bitmap it was made from.
                        GdipDeleteBrush(texture);
                        GdipDisposeImage(texel);
                    }
                }
            }
        }
    }
}

// Translucent colours inside large shapes take results per colour byte once an old alpha comes
// often: backgrounds of a few alphas and every colour byte, in every 32-bit format.
TEST_F(GdiplusCompositingTest, TranslucentInsidesMatchThePerPixelPath) {
    std::mt19937 random(36);
    // Large enough for old alphas to recur: 10,800 pixels share five alphas, about 2,160 pixels
    // each, and the ellipse is about 109 x 73 pixels.
    const int width = 120, height = 90;
    const uint8_t alphas[] = {0, 1, 128, 200, 255};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        for (size_t j = 0; j < 3; ++j)
            pixels[i + j] = static_cast<uint8_t>(random());
        pixels[i + 3] = alphas[random() % std::size(alphas)];
    }
    for (const PixelFormat format :
         {PixelFormat32bppARGB, PixelFormat32bppPARGB, PixelFormat32bppRGB}) {
        // No colour is fully opaque; FE is the closest, and 01 and 00 are the other extreme.
        for (const ARGB colour : {0x80FF8000u, 0x01FFFFFFu, 0xFE10E0A0u, 0x00123456u}) {
            for (const SmoothingMode smoothing : {SmoothingModeAntiAlias, SmoothingModeNone}) {
                SCOPED_TRACE(testing::Message()
                             << "format " << std::hex << format << " colour " << colour << std::dec
                             << " smoothing " << smoothing);
                Target fast(width, height, format, pixels);
                Target plain(width, height, format, pixels);
                GpSolidFill* solid = nullptr;
                ASSERT_EQ(GdipCreateSolidFill(colour, &solid), Ok);
                GpBitmap* texel = nullptr;
                GpBrush* texture = OneTexelBrush(colour, &texel);
                // Only source-over is used here; the test above runs source-copy as well.
                FillShapes(fast, solid, CompositingModeSourceOver, smoothing, width, height);
                FillShapes(plain, texture, CompositingModeSourceOver, smoothing, width, height);
                EXPECT_EQ(fast.bytes, plain.bytes);
                GdipDeleteBrush(solid);
                GdipDeleteBrush(texture);
                GdipDisposeImage(texel);
            }
        }
    }
}

// Over opaque pixels a 32-bit bitmap and a 24-bit one (the general path) must end with the same
// colours: the 32-bit formats then differ only in the alpha byte. Copying translucent colours
// leaves no opaque pixels, which 24 bits store differently, so copies take the opaque gradient.
TEST_F(GdiplusCompositingTest, GradientSpansMatchThePerPixelPath) {
    std::mt19937 random(22);
    // The first gradient is opaque throughout, the second fades from alpha 80 to 20, and the third
    // runs from fully clear to fully opaque.
    const struct {
        ARGB from, to;
    } gradients[] = {{0xFF2040C0, 0xFFC04020}, {0x80FF8000, 0x2000FF80}, {0x00123456, 0xFFFFFFFF}};
    const struct { int width, height; } sizes[] = {{1, 1}, {7, 5}, {33, 17}};
    for (const auto size : sizes) {
        // Rows of a 24-bit bitmap are rounded up to a multiple of four bytes: 7 pixels take 21
        // bytes and a stride of 24, and 33 take 99 and a stride of 100.
        const int stride24 = (size.width * 3 + 3) / 4 * 4;
        std::vector<uint8_t> pixels24(static_cast<size_t>(stride24) * size.height);
        std::vector<uint8_t> pixels32(static_cast<size_t>(size.width) * size.height * 4);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    // One random byte goes into both buffers, so the two backgrounds show the same
                    // colours. The padding at the end of the 24-bit rows stays zero and is not
                    // compared.
                    const auto v = static_cast<uint8_t>(random());
                    pixels24[static_cast<size_t>(y) * stride24 + x * 3 + c] = v;
                    pixels32[(static_cast<size_t>(y) * size.width + x) * 4 + c] = v;
                }
                pixels32[(static_cast<size_t>(y) * size.width + x) * 4 + 3] = 0xFF;
            }
        }
        for (const PixelFormat format : {PixelFormat32bppARGB, PixelFormat32bppRGB}) {
            for (const auto gradient : gradients) {
                for (const CompositingMode mode :
                     {CompositingModeSourceOver, CompositingModeSourceCopy}) {
                    // The top byte of a colour is its alpha. Both ends must be FF for a copy, so
                    // of these gradients only the first is drawn in that mode.
                    if (mode == CompositingModeSourceCopy &&
                        ((gradient.from >> 24) != 0xFF || (gradient.to >> 24) != 0xFF))
                        continue;
                    for (const SmoothingMode smoothing :
                         {SmoothingModeAntiAlias, SmoothingModeNone}) {
                        SCOPED_TRACE(testing::Message()
                                     << size.width << "x" << size.height << " format " << std::hex
                                     << format << " from " << gradient.from << std::dec << " mode "
                                     << mode << " smoothing " << smoothing);
                        Target fast(size.width, size.height, format, pixels32);
                        // The stride must be passed: the default of width * 4 would place the rows
                        // of a 7-pixel bitmap 28 bytes apart instead of 24.
                        Target plain(size.width, size.height, PixelFormat24bppRGB, pixels24,
                                     stride24);
                        // The line starts left of the bitmap, ends right of it and slants, so the
                        // colour changes along rows and down columns. For 33 x 17 it runs from
                        // (-2, 0.5) to (34.5, 11.9).
                        const GpPointF p0{-2.0f, 0.5f};
                        const GpPointF p1{size.width + 1.5f, size.height * 0.7f};
                        GpLineGradient* brush = nullptr;
                        ASSERT_EQ(GdipCreateLineBrush(&p0, &p1, gradient.from, gradient.to,
                                                      WrapModeTile, &brush),
                                  Ok);
                        // One brush paints both targets, so a difference can only come from the
                        // bitmap format and the path it selects.
                        for (Target* t : {&fast, &plain})
                            FillShapes(*t, brush, mode, smoothing, size.width, size.height);
                        for (int py = 0; py < size.height; ++py) {
                            for (int px = 0; px < size.width; ++px) {
                                for (int c = 0; c < 3; ++c) {
                                    // The same pixel lies at different offsets: in a 7 x 5 bitmap,
                                    // x 2 and y 1 start at byte (7 + 2) * 4 = 36 with 32 bits and
                                    // at 24 + 6 = 30 with 24 bits. Only three channels are
                                    // compared, as the 24-bit side has no fourth byte. The first
                                    // difference ends the test, which avoids a message for each
                                    // further pixel.
                                    ASSERT_EQ(
                                        fast.bytes[(static_cast<size_t>(py) * size.width + px) * 4 +
                                                   c],
                                        plain
                                            .bytes[static_cast<size_t>(py) * stride24 + px * 3 + c])
                                        << px << "," << py << " channel " << c;
                                }
                            }
                        }
                        GdipDeleteBrush(brush);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace qx::test
