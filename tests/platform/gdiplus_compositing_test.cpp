// Solid colours take a span-by-span path onto 32-bit bitmaps; a one-texel texture brush of the
// same colour takes the general per-pixel one. Both must leave the same bytes, whatever the
// old pixels, the format, the colour's alpha, the compositing mode and the coverage.
#include <random>
#include <vector>

#include "gdiplus_test_support.h"

namespace qx::test {
namespace {

class GdiplusCompositingTest : public GdiplusTest {};

struct Target {
    std::vector<uint8_t> bytes;
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;

    Target(int width, int height, PixelFormat format, const std::vector<uint8_t>& pixels)
        : bytes(pixels) {
        EXPECT_EQ(
            GdipCreateBitmapFromScan0(width, height, width * 4, format, bytes.data(), &bitmap), Ok);
        EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    }
    ~Target() {
        GdipDeleteGraphics(graphics);
        GdipDisposeImage(bitmap);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
};

// A brush of one colour through the general path: a 1 x 1 tiled texture.
GpBrush* OneTexelBrush(ARGB colour, GpBitmap** texel) {
    EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, texel), Ok);
    EXPECT_EQ(GdipBitmapSetPixel(*texel, 0, 0, colour), Ok);
    GpTexture* texture = nullptr;
    EXPECT_EQ(GdipCreateTexture(*texel, WrapModeTile, &texture), Ok);
    return texture;
}

TEST_F(GdiplusCompositingTest, SolidSpansMatchThePerPixelPath) {
    std::mt19937 random(21);
    const PixelFormat formats[] = {PixelFormat32bppARGB, PixelFormat32bppPARGB,
                                   PixelFormat32bppRGB};
    const ARGB colours[] = {0xFF2040C0, 0x80FF8000, 0x01FFFFFF, 0x00123456, 0xC0000000};
    const struct { int width, height; } sizes[] = {{1, 1}, {7, 5}, {33, 17}, {64, 48}};
    for (const auto size : sizes) {
        std::vector<uint8_t> pixels(static_cast<size_t>(size.width) * size.height * 4);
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
                        Target fast(size.width, size.height, format, pixels);
                        Target plain(size.width, size.height, format, pixels);
                        GpSolidFill* solid = nullptr;
                        ASSERT_EQ(GdipCreateSolidFill(colour, &solid), Ok);
                        GpBitmap* texel = nullptr;
                        GpBrush* texture = OneTexelBrush(colour, &texel);
                        const REAL x = -1.3f, y = 0.6f;
                        const REAL w = size.width * 0.9f + 1, h = size.height * 0.8f + 1;
                        for (Target* t : {&fast, &plain}) {
                            GpBrush* brush = t == &fast ? static_cast<GpBrush*>(solid) : texture;
                            GdipSetCompositingMode(t->graphics, mode);
                            GdipSetSmoothingMode(t->graphics, smoothing);
                            EXPECT_EQ(GdipFillEllipse(t->graphics, brush, x, y, w, h), Ok);
                            EXPECT_EQ(
                                GdipFillRectangle(t->graphics, brush, w / 3, h / 4, w / 2, h / 3),
                                Ok);
                        }
                        EXPECT_EQ(fast.bytes, plain.bytes);
                        GdipDeleteBrush(solid);
                        GdipDeleteBrush(texture);
                        GdipDisposeImage(texel);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace qx::test
