// Geometric edits in place: mirrors, rotation routines, tile rotation and flood fill.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "codecs/effects/pixel_transforms.h"
#include "draw/bitmap_effects.h"
#include "draw/rotated_bounds.h"
#include "effects_test_picture.h"

namespace {

using EffectsPtr = std::unique_ptr<CBitmapEffects, EffectsRelease>;

// Pixel (x, y) holds x, y, and 16 x y + x in red: each pixel tells where it came from.
PackedColour Tag(int32_t x, int32_t y) {
    // Red is unique as long as x stays below 16, which holds for the pictures used here.
    return PackedColour{static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                        static_cast<uint8_t>(16 * y + x), 255};
}
void TagPixels(CTestPicture& picture) {
    for (int32_t y = 0; y < picture.nGetHeight(); ++y)
        for (int32_t x = 0; x < picture.nGetWidth(); ++x)
            picture.Set(x, y, Tag(x, y));
}

// Kind 1 swaps rows, 2 swaps columns and 3 does both. An unknown kind such as 9 reports success
// and changes nothing.
TEST(EffectsMirror, KindsOnOddAndEvenSizes) {
    struct Size {
        int32_t width, height;
    };
    // Odd sizes have a middle row or column that must stay where it is, and sizes of 1 leave
    // nothing to swap along that axis. The even ones have no middle.
    const Size sizes[] = {{3, 2}, {3, 3}, {1, 3}, {4, 1}, {2, 5}};
    for (const Size& size : sizes) {
        for (int32_t kind : {1, 2, 3, 9}) {
            CTestPicture picture(size.width, size.height, 32, true);
            TagPixels(picture);
            // The effects object is a temporary and is gone before the pixels are read below.
            EXPECT_TRUE(EffectsPtr(pNewBitmapEffects(&picture))->bMirror(kind));
            for (int32_t y = 0; y < size.height; ++y) {
                for (int32_t x = 0; x < size.width; ++x) {
                    // For a 3 x 2 picture with kind 3, pixel (0, 0) must hold Tag(2, 1), the
                    // opposite corner.
                    const bool flipY = kind == 1 || kind == 3;
                    const bool flipX = kind == 2 || kind == 3;
                    const PackedColour expected =
                        Tag(flipX ? size.width - 1 - x : x, flipY ? size.height - 1 - y : y);
                    EXPECT_EQ(picture.At(x, y), expected)
                        << size.width << "x" << size.height << " kind " << kind << " at " << x
                        << "," << y;
                }
            }
        }
    }
}

// The function returns 0 for success, 2 for a reversed rectangle and 3 for a null pointer.
TEST(EffectsRotation, BoundsOfARotatedRectangle) {
    const RECT rect{0, 0, 100, 50};
    RECT bounds{};
    // A quarter turn about the middle swaps the half sizes 50 and 25: x runs over 50 - 25 to 50 +
    // 25 and y over 25 - 50 to 25 + 50. The cosine of 90 degrees is not exactly 0 in floating
    // point, and that remainder must not move an edge by a pixel.
    EXPECT_EQ(nRotatedBounds(&rect, &bounds, 90, CDblPoint{50, 25}), 0);
    EXPECT_EQ(bounds.left, 25);
    EXPECT_EQ(bounds.top, -25);
    EXPECT_EQ(bounds.right, 75);
    EXPECT_EQ(bounds.bottom, 75);
    EXPECT_EQ(nRotatedBounds(&rect, &bounds, 0, CDblPoint{0, 0}), 0);
    EXPECT_EQ(bounds.right, 100);
    // Left lies beyond right, so this is refused even at angle 0, where no turning is needed.
    const RECT reversed{10, 0, 0, 5};
    EXPECT_EQ(nRotatedBounds(&reversed, &bounds, 0, CDblPoint{}), 2);
    EXPECT_EQ(nRotatedBounds(nullptr, &bounds, 0, CDblPoint{}), 3);
    EXPECT_EQ(nRotatedBounds(&rect, nullptr, 0, CDblPoint{}), 3);
}

// Draws a box of the source, turned about a centre, into a second picture. The box must match the
// destination's size, and pixels with no source get the background.
TEST(EffectsRotation, RotatePixelsSamplesAndChecksItsDestination) {
    CTestPicture source(3, 3, 32, true);
    TagPixels(source);
    // The view is used by every call below, so the source picture has to stay alive and unchanged
    // until the end of the test.
    const CPixelBufferView from = source.View();
    const PackedColour background{7, 7, 7, 7};
    const RECT box{0, 0, 3, 3};
    // At angle 0 each destination pixel falls exactly on a source pixel, so both modes must copy
    // byte for byte.
    for (int32_t mode : {0, 1}) {
        // A fresh target per mode, so the second cannot pass on pixels the first one drew.
        CTestPicture target(3, 3, 32, true);
        CPixelBufferView to = target.View();
        EXPECT_EQ(
            nRotatePixels(&box, CDblPoint{1, 1}, &background, 0, mode, POINT{0, 0}, &from, &to), 0);
        EXPECT_EQ(target.Bytes(), source.Bytes()) << "mode " << mode;
    }
    // A quarter turn about the middle: destination (x, y) reads the source at (2 - y, x).
    CTestPicture turned(3, 3, 32, true);
    CPixelBufferView to = turned.View();
    // The top-left pixel comes from (2, 0), the top right of the source, so the picture turns
    // counter-clockwise.
    EXPECT_EQ(nRotatePixels(&box, CDblPoint{1, 1}, &background, 90, 0, POINT{0, 0}, &from, &to), 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(turned.At(x, y), Tag(2 - y, x)) << x << "," << y;
    // A box reaching beyond the source fills with the background.
    const RECT shifted{1, 0, 4, 3};
    // The box is still 3 wide but starts at column 1. Destination column 0 therefore reads source
    // column 1, and column 2 would read column 3, which does not exist.
    EXPECT_EQ(nRotatePixels(&shifted, CDblPoint{1, 1}, &background, 0, 0, POINT{0, 0}, &from, &to),
              0);
    EXPECT_EQ(turned.At(0, 0), Tag(1, 0));
    EXPECT_EQ(turned.At(2, 1), background);
    // A destination one pixel off the box's size: refused, nothing drawn.
    const RECT larger{0, 0, 4, 3};
    // Holds the pixels of the last successful draw. One comparison at the end then shows that none
    // of the refused calls wrote anything.
    const std::vector<uint8_t> before = turned.Bytes();
    EXPECT_EQ(nRotatePixels(&larger, CDblPoint{1, 1}, &background, 0, 0, POINT{0, 0}, &from, &to),
              2);
    // Only modes 0 and 1 are accepted here; 2 gives the same code as a wrong size.
    EXPECT_EQ(nRotatePixels(&box, CDblPoint{1, 1}, &background, 0, 2, POINT{0, 0}, &from, &to), 2);
    // NaN fails every outside test: non-finite angles are refused in both modes.
    for (double angle : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        for (int32_t mode : {0, 1})
            EXPECT_EQ(nRotatePixels(&box, CDblPoint{1, 1}, &background, angle, mode, POINT{0, 0},
                                    &from, &to),
                      2);
    EXPECT_EQ(turned.Bytes(), before);
}

// Calls the sampler directly with a source position, a destination pixel and the four neighbours:
// upper left and right, then lower left and right. The source has one row, so the lower pair
// repeats the upper one.
TEST(EffectsRotation, BilinearSamplingBetweenPixels) {
    CTestPicture source(2, 1, 24, false);
    source.Set(0, 0, PackedColour{0, 100, 200, 0});
    source.Set(1, 0, PackedColour{100, 200, 0, 0});
    CTestPicture target(1, 1, 32, true);
    CPixelBufferView to = target.View();
    // A quarter of the way to the right pixel: blue 0 + 25, green 100 + 25, red 200 - 50.
    SampleBilinear(source.View(), to, 0.25, 0, POINT{0, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0});
    EXPECT_EQ(target.At(0, 0), (PackedColour{25, 125, 150, 255}));  // opaque source
    // A neighbour outside the source: the top-left one is copied.
    SampleBilinear(source.View(), to, 1.5, 0, POINT{0, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0});
    EXPECT_EQ(target.At(0, 0), (PackedColour{100, 200, 0, 255}));
}

// Tile sizes are whole pixels: 10 / 3 gives 3, and the column left over is neither turned nor
// filled with the background.
TEST(EffectsRotateTiles, RotatesWholeTilesAndLeavesTheRest) {
    // Three tiles of 3 x 3 on a 10-pixel-wide picture: the last column is no tile's.
    CTestPicture picture(10, 3, 32, true);
    TagPixels(picture);
    const PackedColour background{7, 7, 7, 7};
    // 3 and 1 are the numbers of tiles across and down.
    EXPECT_TRUE(
        EffectsPtr(pNewBitmapEffects(&picture))->bRotateTiles(90, &background, 3, 1, nullptr, 0));
    for (int32_t tile = 0; tile < 3; ++tile) {
        for (int32_t y = 0; y < 3; ++y) {
            // Each tile turns about its own middle, so the source never leaves the tile. In tile
            // 1, the top-left pixel at x = 3 comes from x = 3 + 2 = 5.
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(picture.At(3 * tile + x, y), Tag(3 * tile + 2 - y, x))
                    << "tile " << tile << " at " << x << "," << y;
        }
    }
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(picture.At(9, y), Tag(9, y));
    // A count of 0 must be refused before the picture is divided by it.
    EXPECT_FALSE(
        EffectsPtr(pNewBitmapEffects(&picture))->bRotateTiles(90, &background, 0, 1, nullptr, 0));
}

// Without a border colour the fill covers connected pixels of the seed's colour; with one it runs
// over other colours until it meets the border.
TEST(EffectsFloodFill, FillsTheSeedsAreaOrUpToTheBorder) {
    // White, a red wall at x = 2 and a green pixel at (1, 2) on the left of it.
    auto make = [](CTestPicture& picture) {
        // The wall covers all five rows, so there is no way round it to the right side.
        picture.Fill(PackedColour{255, 255, 255, 255});
        for (int32_t y = 0; y < 5; ++y)
            picture.Set(2, y, PackedColour{0, 0, 255, 255});
        picture.Set(1, 2, PackedColour{0, 255, 0, 255});
    };
    // ColourValue holds red in its lowest byte, so 0xFF0000 is blue, while PackedColour lists blue
    // first.
    const ColourValue blue(0xFF0000);
    const ColourValue red(0x0000FF);
    const PackedColour filled{255, 0, 0, 255};
    for (bool withBorder : {false, true}) {
        // Painted anew for each form, since the fill changes the picture in place.
        CTestPicture picture(5, 5, 32, true);
        make(picture);
        const POINT seed{0, 0};
        EXPECT_TRUE(EffectsPtr(pNewBitmapEffects(&picture))
                        ->bFloodFill(&seed, &blue, withBorder ? &red : nullptr));
        for (int32_t y = 0; y < 5; ++y) {
            // Column 0 is reached in every row, also past row 2, where the green pixel narrows the
            // way in the form without a border.
            EXPECT_EQ(picture.At(0, y), filled) << y;
            EXPECT_EQ(picture.At(2, y), (PackedColour{0, 0, 255, 255})) << y;
            EXPECT_EQ(picture.At(4, y), (PackedColour{255, 255, 255, 255})) << y;
        }
        // Only the border form fills over the green pixel.
        EXPECT_EQ(picture.At(1, 2), (withBorder ? filled : PackedColour{0, 255, 0, 255}));
    }
}

// A picture of one colour is filled completely, and then the same object refuses calls that have
// nothing valid to fill.
TEST(EffectsFloodFill, WholePictureAndRefusedSeeds) {
    CTestPicture picture(4, 3, 24, false);
    picture.Fill(PackedColour{1, 2, 3, 0});
    EffectsPtr effects(pNewBitmapEffects(&picture));
    const ColourValue fill(0x0A0B0C);
    // The last valid pixel on both axes, so the fill has to spread back over the whole picture
    // from a corner.
    const POINT seed{3, 2};
    EXPECT_TRUE(effects->bFloodFill(&seed, &fill, nullptr));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(picture.At(x, y), (PackedColour{10, 11, 12, 0}));
    // The seed already has the fill colour; seeds outside.
    EXPECT_FALSE(effects->bFloodFill(&seed, &fill, nullptr));
    // One past the width, one past the height, and a negative x.
    const POINT outside[] = {{4, 0}, {0, 3}, {-1, 0}};
    // Differs from the colour now in the picture, so these calls can only be refused for where the
    // seed lies.
    const ColourValue other(0x123456);
    for (const POINT& p : outside)
        EXPECT_FALSE(effects->bFloodFill(&p, &other, nullptr));
    EXPECT_FALSE(effects->bFloodFill(&seed, nullptr, nullptr));
}

}  // namespace
