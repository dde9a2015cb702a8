// Raster image transforms and sampling: depth changes, flip, mirror and crop with the alpha
// plane in step, rotation against the exact quarter and half turns, the overflow rules and
// the two bilinear paths.
#include <gtest/gtest.h>

#include <limits>

#include "codecs/raster/raster_image.h"

namespace {

uint32_t Rgb(RGBQUAD q) {
    return uint32_t{q.rgbRed} << 16 | uint32_t{q.rgbGreen} << 8 | q.rgbBlue;
}

RGBQUAD Quad(uint32_t rgb, uint8_t fourth = 0) {
    return RGBQUAD{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), fourth};
}

// Pixel (x, y) tells where it is: red x, green y, blue 0x40; alpha 10 x + y when asked.
void Tagged(CRasterImage* image, int32_t width, int32_t height, bool alpha) {
    image->Create(width, height, 24);
    if (alpha) image->pCreateAlphaPlane();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->SetColourAt(
                x, y, Quad(uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40, uint8_t(10 * x + y)), true);
}

uint32_t Tag(int32_t x, int32_t y) {
    return uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40;
}

TEST(RasterDepth, ReduceToOneBitByNearestDistance) {
    CRasterImage image(3, 1, 24);
    image.SetColourRefAt(0, 0, RGB(0x80, 0x80, 0x80));
    image.SetColourRefAt(1, 0, RGB(0x7F, 0x7F, 0x7F));
    image.SetColourRefAt(2, 0, RGB(0xFF, 0x00, 0xFF));
    ASSERT_TRUE(image.bReduceBitsPerPixel(1, nullptr));
    EXPECT_EQ(image.nBitsPerPixel(), 1);
    EXPECT_EQ(image.nIndexAt(0, 0), 1u);
    EXPECT_EQ(image.nIndexAt(1, 0), 0u);
    EXPECT_EQ(image.nIndexAt(2, 0), 1u);
    EXPECT_EQ(Rgb(image.GetPaletteEntry(1)), 0xFFFFFFu);
    // Wrong direction or depth: unchanged.
    EXPECT_FALSE(image.bReduceBitsPerPixel(4, nullptr));
    EXPECT_TRUE(image.bReduceBitsPerPixel(1, nullptr));
    EXPECT_FALSE(image.bExpandBitsPerPixel(16));
    EXPECT_EQ(image.nBitsPerPixel(), 1);
}

TEST(RasterDepth, LargeReductionsPickTheSameEntriesAsTheSearch) {
    // Past 65536 pixels distinct colours are looked up once each: the same nearest entries,
    // ties to the first, as a plain search.
    CRasterImage image(300, 300, 24);
    uint32_t state = 12345;
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 300; ++x) {
            state = state * 1103515245u + 12345u;
            image.SetColourAt(x, y, Quad((state >> 8) & (x % 3 == 0 ? 0xF0F0F0 : 0xFFFFFF)), false);
        }
    CRasterImage palette(1, 1, 8);
    palette.SetStandardPalette();
    palette.SetPaletteEntry(200, palette.GetPaletteEntry(100));  // a tie: 100 wins
    CRasterImage reduced(image, true);
    ASSERT_TRUE(reduced.bReduceBitsPerPixel(8, palette.pPaletteEntries()));
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 300; ++x)
            ASSERT_EQ(reduced.nIndexAt(x, y), palette.nNearestPaletteIndex(image.GetColourAt(x, y)))
                << x << "," << y;
}

TEST(RasterDepth, RoundTripsOfFewColoursAreExact) {
    // 24 -> 8 -> 24 with the image's own colours as the palette, and with the standard one.
    RGBQUAD palette[256] = {};
    CRasterImage image(16, 16, 24);
    image.pCreateAlphaPlane();
    for (int32_t i = 0; i < 256; ++i) {
        palette[i] = Quad(uint32_t(i * 0x010305) & 0xFFFFFF);
        image.SetColourAt(i % 16, i / 16, Quad(Rgb(palette[i]), uint8_t(i)), true);
    }
    CRasterImage original(image, true);
    ASSERT_TRUE(image.bReduceBitsPerPixel(8, palette));
    ASSERT_TRUE(image.bExpandBitsPerPixel(24));
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            ASSERT_EQ(Rgb(image.GetColourAt(x, y)), Rgb(original.GetColourAt(x, y))) << x << y;
            ASSERT_EQ(image.nAlphaAt(x, y), original.nAlphaAt(x, y));
        }

    CRasterImage standard(4, 1, 24);
    const uint32_t colours[4] = {0xC0DCC0, 0xFFFBF0, 0xA0A0A4, 0x123456};
    for (int32_t x = 0; x < 4; ++x)
        standard.SetColourRefAt(
            x, 0, RGB((colours[x] >> 16) & 0xFF, (colours[x] >> 8) & 0xFF, colours[x] & 0xFF));
    ASSERT_TRUE(standard.bReduceBitsPerPixel(8, nullptr));
    EXPECT_EQ(standard.nIndexAt(0, 0), 8u);
    EXPECT_EQ(standard.nIndexAt(1, 0), 246u);
    EXPECT_EQ(standard.nIndexAt(2, 0), 247u);
    ASSERT_TRUE(standard.bExpandBitsPerPixel(24));
    EXPECT_EQ(Rgb(standard.GetColourAt(1, 0)), 0xFFFBF0u);

    // 4 -> 8 keeps indexes and entries; palette alphas become a plane at 24 bits.
    CRasterImage four(2, 1, 4);
    four.SetPaletteEntry(3, Quad(0x334455, 60));
    four.SetIndexAt(1, 0, 3);
    CRasterImage eight(four, true);
    ASSERT_TRUE(eight.bExpandBitsPerPixel(8));
    EXPECT_EQ(eight.nIndexAt(1, 0), 3u);
    EXPECT_EQ(eight.nPaletteCount(), 256u);
    EXPECT_EQ(Rgb(eight.GetPaletteEntry(3)), 0x334455u);
    ASSERT_TRUE(four.bExpandBitsPerPixel(24));
    ASSERT_TRUE(four.bHasAlphaPlane());
    EXPECT_EQ(four.nAlphaAt(1, 0), 60);
    EXPECT_EQ(four.nAlphaAt(0, 0), 0);
}

TEST(RasterGeometry, FlipAndMirrorKeepTheAlphaPlaneInStep) {
    for (int32_t bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        // 5 x 3 with indexes (x + 2y) mod entries, alpha 10x + y.
        CRasterImage image(5, 3, bits);
        image.SetGreyPalette();
        image.pCreateAlphaPlane();
        const auto value = [bits](int32_t x, int32_t y) {
            return bits == 24 ? Tag(x, y) : uint32_t(x + 2 * y) % (bits == 1 ? 2u : 16u);
        };
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                if (bits == 24)
                    image.SetColourAt(x, y, Quad(value(x, y)), false);
                else
                    image.SetIndexAt(x, y, value(x, y));
                image.SetAlphaAt(x, y, uint8_t(10 * x + y));
            }
        const auto read = [bits](const CRasterImage& i, int32_t x, int32_t y) {
            return bits == 24 ? Rgb(i.GetColourAt(x, y)) : i.nIndexAt(x, y);
        };
        CRasterImage flipped(image, true);
        ASSERT_TRUE(flipped.bFlipVertical());
        CRasterImage mirrored(image, true);
        ASSERT_TRUE(mirrored.bMirrorHorizontal());
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                EXPECT_EQ(read(flipped, x, y), value(x, 2 - y));
                EXPECT_EQ(flipped.nAlphaAt(x, y), 10 * x + 2 - y);
                EXPECT_EQ(read(mirrored, x, y), value(4 - x, y));
                EXPECT_EQ(mirrored.nAlphaAt(x, y), 10 * (4 - x) + y);
            }
    }
}

TEST(RasterGeometry, CropClampsAndNormalises) {
    const struct {
        int32_t left, top, right, bottom;
        int32_t width, height, firstX, firstY;  // first: bottom-left of the result in the source
    } cases[] = {
        {1, 0, 3, 2, 2, 2, 1, 1},    // top-down rows 0..1 are the source's rows 2 and 1
        {3, 2, 1, 0, 2, 2, 1, 1},    // reversed: the same
        {2, 1, 99, 99, 3, 2, 2, 0},  // clamped
        {-5, -5, 1, 3, 1, 3, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        CRasterImage image;
        Tagged(&image, 5, 3, true);
        ASSERT_TRUE(image.bCrop(c.left, c.top, c.right, c.bottom));
        ASSERT_EQ(image.nWidth(), c.width);
        ASSERT_EQ(image.nHeight(), c.height);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                EXPECT_EQ(Rgb(image.GetColourAt(x, y)), Tag(c.firstX + x, c.firstY + y));
                EXPECT_EQ(image.nAlphaAt(x, y), 10 * (c.firstX + x) + c.firstY + y);
            }
    }
    CRasterImage image;
    Tagged(&image, 5, 3, false);
    EXPECT_FALSE(image.bCrop(2, 0, 2, 3));
    EXPECT_FALSE(image.bCrop(0, 1, 5, 1));
    EXPECT_FALSE(image.bCrop(7, 0, 9, 3));  // both clamped to the width
    EXPECT_EQ(image.nWidth(), 5);

    CRasterImage four(6, 1, 4);
    four.SetIndexAt(3, 0, 9);
    ASSERT_TRUE(four.bCrop(3, 0, 5, 1));
    EXPECT_EQ(four.nIndexAt(0, 0), 9u);
}

TEST(RasterGeometry, QuarterAndHalfTurnsMoveWholePixels) {
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        CRasterImage half;
        Tagged(&half, 5, 4, alpha);
        ASSERT_TRUE(half.bRotateKeepSize(180.0f, nullptr));
        CRasterImage quarter;
        Tagged(&quarter, 4, 4, alpha);
        ASSERT_TRUE(quarter.bRotateKeepSize(90.0f, nullptr));
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 5; ++x) {
                EXPECT_EQ(Rgb(half.GetColourAt(x, y)), Tag(4 - x, 3 - y)) << x << "," << y;
                if (alpha) {
                    EXPECT_EQ(half.nAlphaAt(x, y), 10 * (4 - x) + 3 - y);
                }
            }
            // A quarter turn: destination (x, y) from source (3 - y, x).
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(Rgb(quarter.GetColourAt(x, y)), Tag(3 - y, x)) << x << "," << y;
        }
    }
    // Corners outside the source take the background, with alpha 0 under a plane.
    CRasterImage wide;
    Tagged(&wide, 6, 2, true);
    ASSERT_TRUE(wide.bRotateKeepSize(90.0f, nullptr));
    EXPECT_EQ(Rgb(wide.GetColourAt(0, 0)), 0xFFFFFFu);
    EXPECT_EQ(wide.nAlphaAt(0, 0), 0);
    const RGBQUAD background = Quad(0x00FF00, 0x80);
    CRasterImage paletted(9, 9, 8);
    paletted.SetStandardPalette();
    ASSERT_TRUE(paletted.bRotateKeepSize(45.0f, &background));
    EXPECT_EQ(Rgb(paletted.GetColourAt(0, 0)), 0x00FF00u);
    EXPECT_EQ(Rgb(paletted.GetColourAt(4, 4)), 0u);

    CRasterImage empty;
    EXPECT_FALSE(empty.bRotateKeepSize(90.0f, nullptr));
}

TEST(RasterSampling, OverflowModesFoldThePoint) {
    CRasterImage image;
    Tagged(&image, 3, 2, false);
    const RGBQUAD replacement = Quad(0xABCDEF, 7);
    const struct {
        int32_t mode, x, y;
        int32_t sourceX, sourceY;  // -1: the replacement
    } cases[] = {
        {3, 1, 1, 1, 1}, {3, -1, 0, -1, -1}, {3, 3, 1, -1, -1}, {4, -1, 0, 2, 0},
        {4, 3, 2, 0, 0}, {4, -4, -3, 2, 1},  {4, 7, 5, 1, 1},   {5, -9, 0, 0, 0},
        {5, 8, 7, 2, 1}, {5, 1, -1, 1, 0},   {6, -1, 0, 1, 0},  {6, 3, 0, 2, 0},
        {6, 4, 2, 1, 1}, {6, -2, -1, 2, 1},  {7, 5, 5, -1, -1}, {0, -1, 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.x << "," << c.y);
        const RGBQUAD colour = image.GetColourOrReplacement(c.x, c.y, c.mode, &replacement);
        if (c.sourceX < 0) {
            EXPECT_EQ(Rgb(colour), 0xABCDEFu);
            EXPECT_EQ(colour.rgbReserved, 7);
        } else {
            EXPECT_EQ(Rgb(colour), Tag(c.sourceX, c.sourceY));
        }
    }
    EXPECT_EQ(Rgb(image.GetColourOrReplacement(-1, 0, 3, nullptr)), 0xFFFFFFu);
    // Under an alpha plane the replacement is transparent.
    CRasterImage withAlpha;
    Tagged(&withAlpha, 3, 2, true);
    EXPECT_EQ(withAlpha.GetColourOrReplacement(-1, 0, 3, &replacement).rgbReserved, 0);
}

TEST(RasterSampling, BilinearIntegerInsideFloatAtTheEdges) {
    // A 2 x 2 checker: black at (0, 0) and (1, 1), white at (1, 0) and (0, 1).
    CRasterImage checker(2, 2, 24);
    checker.SetColourRefAt(1, 0, RGB(255, 255, 255));
    checker.SetColourRefAt(0, 1, RGB(255, 255, 255));
    const RGBQUAD red = Quad(0xFF0000);
    // Inside, weights in 1/256: t = 25, u = 230, v = 22; the white pair weighs 3 + 208.
    EXPECT_EQ(Rgb(checker.SampleColour(0.1f, 0.9f, 2, 3, &red)), 0xD2D2D2u);
    // Exact centres answer the pixel.
    EXPECT_EQ(Rgb(checker.SampleColour(1.0f, 0.0f, 2, 3, &red)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(checker.SampleColour(0.0f, 0.0f, 2, 3, &red)), 0u);
    // At width - 0.5 the right neighbours are outside: float weights with the replacement.
    EXPECT_EQ(Rgb(checker.SampleColour(1.5f, 0.0f, 2, 3, &red)), 0xFF7F7Fu);
    // Far outside: the replacement; wrapped: the folded point.
    EXPECT_EQ(Rgb(checker.SampleColour(-7.0f, 0.0f, 2, 3, &red)), 0xFF0000u);
    EXPECT_EQ(Rgb(checker.SampleColour(5.0f, 0.0f, 2, 4, &red)), 0xFFFFFFu);
    // Nearest rounds to the closest pixel.
    EXPECT_EQ(Rgb(checker.SampleColour(0.6f, 0.4f, 1, 3, &red)), 0xFFFFFFu);
    // Non-finite points are outside, never an out-of-range conversion.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(), -1e30f}) {
        EXPECT_EQ(Rgb(checker.SampleColour(bad, 0.0f, 1, 3, &red)), 0xFF0000u);
        EXPECT_EQ(Rgb(checker.SampleColour(0.0f, bad, 2, 3, &red)), 0xFF0000u);
    }
    EXPECT_EQ(Rgb(checker.SampleColour(1e30f, 0.0f, 1, 5, &red)), 0xFFFFFFu);
}

}  // namespace
