// The colour edits of the effects object on small pictures, pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "codecs/effects/pixel_routines.h"
#include "draw/bitmap_effects.h"
#include "draw/model/hsl.h"
#include "effects_test_picture.h"

namespace {

using EffectsPtr = std::unique_ptr<CBitmapEffects, EffectsRelease>;

EffectsPtr EffectsOn(CTestPicture& picture) {
    return EffectsPtr(pNewBitmapEffects(&picture));
}

TEST(EffectsColourEdits, InvertKeepsAlpha) {
    CTestPicture picture(2, 1, 32, true);
    picture.Set(0, 0, PackedColour{0, 100, 255, 7});
    picture.Set(1, 0, PackedColour{1, 2, 3, 0});
    EXPECT_TRUE(EffectsOn(picture)->bInvert());
    EXPECT_EQ(picture.At(0, 0), (PackedColour{255, 155, 0, 7}));
    EXPECT_EQ(picture.At(1, 0), (PackedColour{254, 253, 252, 0}));
}

TEST(EffectsColourEdits, MultiplyAlphaNeedsAlphaAndStaysInRange) {
    struct Case {
        double factor;
        uint8_t alpha;
        uint8_t expected;
    };
    // trunc(alpha x factor); products beyond the byte are held to 0..255, not wrapped.
    const Case cases[] = {
        {0.5, 255, 127}, {0.5, 3, 1}, {0.0, 200, 0}, {1.5, 200, 255}, {-1.0, 200, 0}};
    for (const Case& c : cases) {
        CTestPicture picture(1, 1, 32, true);
        picture.Set(0, 0, PackedColour{10, 20, 30, c.alpha});
        EXPECT_TRUE(EffectsOn(picture)->bMultiplyAlpha(c.factor));
        EXPECT_EQ(picture.At(0, 0), (PackedColour{10, 20, 30, c.expected})) << c.factor;
    }
    CTestPicture opaque(1, 1, 32, false);
    EXPECT_FALSE(EffectsOn(opaque)->bMultiplyAlpha(0.5));
}

TEST(EffectsColourEdits, SetColourNeeds32BitsAndCanSpareTranslucentPixels) {
    CTestPicture rgb(1, 1, 24, false);
    EXPECT_FALSE(EffectsOn(rgb)->bSetColor(ColourValue(0x112233), false));

    for (bool opaqueOnly : {false, true}) {
        CTestPicture picture(2, 1, 32, true);
        picture.Set(0, 0, PackedColour{0, 0, 0, 255});
        picture.Set(1, 0, PackedColour{0, 0, 0, 128});
        EXPECT_TRUE(EffectsOn(picture)->bSetColor(ColourValue(0x112233), opaqueOnly));
        EXPECT_EQ(picture.At(0, 0), (PackedColour{0x11, 0x22, 0x33, 255}));
        EXPECT_EQ(picture.At(1, 0),
                  (opaqueOnly ? PackedColour{0, 0, 0, 128} : PackedColour{0x11, 0x22, 0x33, 128}));
    }
}

TEST(EffectsColourEdits, PaintNearColourAtFullWeightPaintsEveryVisiblePixel) {
    CTestPicture picture(2, 2, 32, true);
    picture.Fill(PackedColour{50, 60, 70, 200});
    picture.Set(1, 1, PackedColour{50, 60, 70, 0});
    const ColourValue colour(0x0A0B0C);
    EXPECT_TRUE(EffectsOn(picture)->bPaintNearColor(&colour, 1.0f, 0));
    EXPECT_EQ(picture.At(0, 0), (PackedColour{0x0A, 0x0B, 0x0C, 200}));
    EXPECT_EQ(picture.At(1, 1), (PackedColour{50, 60, 70, 0}));
    EXPECT_FALSE(EffectsOn(picture)->bPaintNearColor(nullptr, 1.0f, 0));
}

TEST(EffectsDominantColour, LargestClusterOfSampledColours) {
    // 20 x 20: one sample per pixel.
    CTestPicture picture(20, 20, 32, true);
    picture.Fill(PackedColour{0, 0, 255, 255});  // red: the 200 pixels of the lower half
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            // Two blues 5 apart: one cluster founded by the first sampled (storage row 0 is
            // the bottom row).
            picture.Set(x, y, x < 5 ? PackedColour{250, 0, 0, 255} : PackedColour{255, 0, 0, 255});
        }
    }
    picture.Set(0, 0, PackedColour{0, 255, 0, 255});  // one green in the blue half: 199 blues
    EXPECT_EQ(EffectsOn(picture)->nGetDominantColor(), ColourValue(0x0000FF));
    // Make the blue cluster the larger one; its founder is now the first blue met, (19, 19).
    for (int32_t x = 0; x < 20; ++x)
        picture.Set(x, 10, PackedColour{255, 0, 0, 255});
    picture.Set(19, 19, PackedColour{255, 0, 0, 255});
    EXPECT_EQ(EffectsOn(picture)->nGetDominantColor(), ColourValue(0xFF0000));

    CTestPicture one(3, 7, 24, false);
    one.Fill(PackedColour{1, 2, 3, 0});
    EXPECT_EQ(EffectsOn(one)->nGetDominantColor(), ColourValue(0x010203));

    CTestPicture clear(5, 5, 32, true);
    clear.Fill(PackedColour{1, 2, 3, 127});  // below 128: not sampled
    EXPECT_EQ(EffectsOn(clear)->nGetDominantColor(), ColourValue(kColourNotGiven));
}

TEST(EffectsBorder, FrameRingsAndTheirWeights) {
    struct Case {
        int32_t width;
        uint8_t rings[4];  // the channel at (x, 4) for x = 0..3 (left edge inward, mid row)
    };
    // 200 under black: 0.6 gives d = 153 and 80; 1.0 gives 0; 2/3 gives d = 170 and 67.
    const Case cases[] = {{1, {0, 200, 200, 200}}, {3, {80, 0, 67, 200}}};
    for (const Case& c : cases) {
        CTestPicture picture(9, 9, 24, false);
        picture.Fill(PackedColour{200, 200, 200, 0});
        const PackedColour black{0, 0, 0, 255};
        EXPECT_TRUE(EffectsOn(picture)->bDrawBorder(&black, c.width, 0));
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(picture.At(x, 4).nBlue, c.rings[x]) << "width " << c.width << " x " << x;
            EXPECT_EQ(picture.At(8 - x, 4).nRed, c.rings[x]) << "width " << c.width << " x " << x;
            EXPECT_EQ(picture.At(4, x).nGreen, c.rings[x]) << "width " << c.width << " y " << x;
        }
        if (c.width == 3) {
            EXPECT_EQ(picture.At(0, 0).nBlue, 80 * 103 >> 8);  // blended twice
        }
    }
}

TEST(EffectsBorder, NothingToDrawOrNothingToDrawOn) {
    CTestPicture picture(4, 4, 24, false);
    picture.Fill(PackedColour{200, 200, 200, 0});
    const std::vector<uint8_t> before = picture.Bytes();
    const PackedColour clear{0, 0, 0, 0};
    const PackedColour black{0, 0, 0, 255};
    EXPECT_TRUE(EffectsOn(picture)->bDrawBorder(&clear, 2, 0));
    EXPECT_TRUE(EffectsOn(picture)->bDrawBorder(&black, 0, 0));
    EXPECT_EQ(picture.Bytes(), before);
    CTestPicture empty(0, 0, 24, false);
    EXPECT_FALSE(EffectsOn(empty)->bDrawBorder(&black, 1, 0));
}

TEST(EffectsBorder, GlowFadesInsideTheFigureFromItsTransparentSurroundings) {
    // A transparent ring around an opaque 5 x 5 figure; no opaque pixel lies on the edge.
    CTestPicture picture(7, 7, 32, true);
    picture.Fill(PackedColour{200, 200, 200, 0});
    for (int32_t y = 1; y < 6; ++y)
        for (int32_t x = 1; x < 6; ++x)
            picture.Set(x, y, PackedColour{200, 200, 200, 255});
    const PackedColour black{0, 0, 0, 255};
    EXPECT_TRUE(EffectsOn(picture)->bDrawBorder(&black, 2, 0));
    // Rays from the transparent ring: weight 1.0 on the first pixel, 0.5 on the second.
    EXPECT_EQ(picture.At(0, 3), (PackedColour{200, 200, 200, 0}));
    EXPECT_EQ(picture.At(1, 3), (PackedColour{0, 0, 0, 255}));
    EXPECT_EQ(picture.At(2, 3), (PackedColour{100, 100, 100, 255}));
    EXPECT_EQ(picture.At(3, 3), (PackedColour{200, 200, 200, 255}));
    EXPECT_EQ(picture.At(3, 4), (PackedColour{100, 100, 100, 255}));
}

TEST(EffectsBorder, GlowFromTheEdgesOfAnOpaquePicture) {
    // With the flag an opaque picture glows inward from its edges: each edge pixel blends
    // itself fully and the pixels inward at falling weights.
    CTestPicture picture(5, 5, 32, true);
    picture.Fill(PackedColour{200, 200, 200, 255});
    const PackedColour black{0, 0, 0, 255};
    EXPECT_TRUE(EffectsOn(picture)->bDrawBorder(&black, 2, 1));
    EXPECT_EQ(picture.At(0, 2).nBlue, 0);
    EXPECT_EQ(picture.At(1, 2).nBlue, 100);  // from the left edge only
    EXPECT_EQ(picture.At(2, 2).nBlue, 200);
    EXPECT_EQ(picture.At(1, 1).nBlue, 200 / 2 / 2 / 2);  // the corner's ray and two edges'
}

TEST(EffectsDiagonalShadow, DarkensTheFirstEightColumnsOfAnOpaquePicture) {
    CTestPicture picture(10, 3, 24, false);
    picture.Fill(PackedColour{255, 255, 255, 0});
    EXPECT_TRUE(EffectsOn(picture)->bDiagonalShadow(0x000000, 1.0f, 0));
    // Column j has 8 - j samples left of the picture, each counting 255; the others fall on
    // the painted (black) picture or past its last row and count 0.
    const uint8_t expected[10] = {0, 0, 37, 73, 110, 146, 183, 219, 255, 255};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(picture.At(x, y), (PackedColour{expected[x], expected[x], expected[x], 0}))
                << x << "," << y;
}

TEST(EffectsDiagonalShadow, ShadowColourOpacityAndSparedBackground) {
    // Pixel-order colour 0x00RRGGBB: blue 0x40 makes the outside samples count 255 - 0x40.
    CTestPicture picture(2, 1, 32, true);
    picture.Set(0, 0, PackedColour{255, 255, 255, 255});
    picture.Set(1, 0, PackedColour{100, 100, 100, 255});
    EXPECT_TRUE(EffectsOn(picture)->bDiagonalShadow(0x000040, 0.5f, 1));
    // The top-left pixel is the background and stays. The other's first sample falls past
    // the last row (nothing); seven fall left of the picture: blue 255 - 7 x 191 / 7 = 64,
    // green and red 255 - 7 x 255 / 7 = 0; blended at 0.5 keeping alpha.
    EXPECT_EQ(picture.At(0, 0), (PackedColour{255, 255, 255, 255}));
    EXPECT_EQ(picture.At(1, 0), (PackedColour{(100 * 128 + 64 * 128) >> 8, 50, 50, 255}));
}

TEST(EffectsShiftHsl, ShiftsWrapAndLightnessAddsToEveryChannel) {
    auto shifted = [](int32_t hue, int32_t saturation, int32_t lightness) {
        CTestPicture picture(1, 1, 32, true);
        picture.Set(0, 0, PackedColour{40, 90, 200, 33});
        EXPECT_TRUE(EffectsOn(picture)->bShiftHsl(hue, saturation, lightness));
        return picture.At(0, 0);
    };
    EXPECT_EQ(shifted(0, 0, 0), (PackedColour{40, 90, 200, 33}));  // nothing at all
    EXPECT_EQ(shifted(360, 0, 0), shifted(0, 101, 0));  // both whole turns: a round trip only
    const PackedColour base = shifted(360, 0, 0);
    const PackedColour lighter = shifted(0, 0, 10);  // 10 % is 25 on every channel
    EXPECT_EQ(lighter, (PackedColour{static_cast<uint8_t>(base.nBlue + 25),
                                     static_cast<uint8_t>(base.nGreen + 25),
                                     static_cast<uint8_t>(base.nRed + 25), 33}));
    EXPECT_EQ(shifted(0, 0, 100).nRed, 255);  // clamped
    EXPECT_NE(shifted(120, 0, 0), base);
    EXPECT_EQ(shifted(120, 0, 0).nAlpha, 33);
}

TEST(EffectsMixBitmap, BlendsOrCopiesTheOtherPicture) {
    CTestPicture other(1, 2, 32, true);
    other.Set(0, 0, PackedColour{0, 0, 0, 255});
    other.Set(0, 1, PackedColour{0, 0, 0, 0});  // skipped
    CTestPicture picture(2, 2, 32, true);
    picture.Fill(PackedColour{200, 200, 200, 90});
    EXPECT_TRUE(EffectsOn(picture)->bMixBitmap(&other, 0.5f, 1));
    EXPECT_EQ(picture.At(0, 0), (PackedColour{100, 100, 100, 90}));
    EXPECT_EQ(picture.At(0, 1), (PackedColour{200, 200, 200, 90}));
    EXPECT_EQ(picture.At(1, 0), (PackedColour{200, 200, 200, 90}));  // outside the other

    // Full opacity from a picture without alpha: a straight copy of the shared area.
    CTestPicture opaque(1, 1, 24, false);
    opaque.Set(0, 0, PackedColour{1, 2, 3, 0});
    EXPECT_TRUE(EffectsOn(picture)->bMixBitmap(&opaque, 1.0f, 0));
    EXPECT_EQ(picture.At(0, 0), (PackedColour{1, 2, 3, 255}));
    EXPECT_EQ(picture.At(1, 1), (PackedColour{200, 200, 200, 90}));

    const std::vector<uint8_t> before = picture.Bytes();
    EXPECT_TRUE(EffectsOn(picture)->bMixBitmap(&other, 0.0f, 0));
    EXPECT_FALSE(EffectsOn(picture)->bMixBitmap(nullptr, 0.5f, 0));
    EXPECT_EQ(picture.Bytes(), before);
}

}  // namespace

namespace {

TEST(EffectsColourEdits, ColourToTransparentMatchesBlueGreenAndRed) {
    CTestPicture picture(3, 1, 32, true);
    picture.Set(0, 0, PackedColour{0x11, 0x22, 0x33, 200});
    picture.Set(1, 0, PackedColour{0x12, 0x22, 0x33, 200});
    picture.Set(2, 0, PackedColour{0x11, 0x22, 0x33, 0});
    const ColourValue key(0x112233);
    EXPECT_TRUE(EffectsOn(picture)->bColorToTransparent(&key));
    EXPECT_EQ(picture.At(0, 0), (PackedColour{0x11, 0x22, 0x33, 0}));
    EXPECT_EQ(picture.At(1, 0), (PackedColour{0x12, 0x22, 0x33, 200}));
    EXPECT_EQ(picture.At(2, 0), (PackedColour{0x11, 0x22, 0x33, 0}));
    EXPECT_FALSE(EffectsOn(picture)->bColorToTransparent(nullptr));
    CTestPicture rgb(1, 1, 24, false);
    EXPECT_FALSE(EffectsOn(rgb)->bColorToTransparent(&key));
}

TEST(EffectsColourEdits, UnderlayInItsThreeModes) {
    // Pixel-order colours: B 10, G 20, R 30, opaque or half transparent (alpha 128).
    const uint32_t opaque = 0xFF1E140A;
    const uint32_t half = 0x801E140A;
    struct Case {
        uint8_t alpha;
        uint32_t colour;
        PackedColour mode0, mode1, mode2;  // threshold 100 for mode 1
    };
    const Case cases[] = {
        {0, opaque, {10, 20, 30, 255}, {100, 150, 200, 0}, {10, 20, 30, 0}},
        {255, opaque, {100, 150, 200, 255}, {100, 150, 200, 255}, {100, 150, 200, 255}},
        {51, opaque, {28, 46, 64, 255}, {100, 150, 200, 0}, {28, 46, 64, 51}},
        {100, opaque, {45, 70, 96, 255}, {100, 150, 200, 0}, {45, 70, 96, 100}},
        {101, opaque, {45, 71, 97, 255}, {45, 71, 97, 255}, {45, 71, 97, 101}},
        {0, half, {10, 20, 30, 128}, {100, 150, 200, 0}, {5, 10, 15, 0}},
        {51, half, {39, 63, 86, 153}, {100, 150, 200, 0}, {24, 38, 52, 51}},
        {101, half, {60, 93, 126, 178}, {42, 65, 88, 255}, {42, 65, 88, 101}},
    };
    for (const Case& c : cases) {
        const PackedColour expected[3] = {c.mode0, c.mode1, c.mode2};
        for (int32_t mode = 0; mode < 3; ++mode) {
            CTestPicture picture(1, 1, 32, true);
            picture.Set(0, 0, PackedColour{100, 150, 200, c.alpha});
            EXPECT_TRUE(EffectsOn(picture)->bUnderlayColor(c.colour, mode, 100));
            EXPECT_EQ(picture.At(0, 0), expected[mode])
                << "alpha " << int(c.alpha) << " mode " << mode << " colour " << c.colour;
        }
    }
    CTestPicture rgb(1, 1, 24, false);
    EXPECT_FALSE(EffectsOn(rgb)->bUnderlayColor(opaque, 0, 0));
}

TEST(EffectsColourEdits, SwapRedBlueAndTheReservedSlot) {
    for (int32_t bits : {24, 32}) {
        CTestPicture picture(1, 1, bits, bits == 32);
        picture.Set(0, 0, PackedColour{1, 2, 3, 4});
        EffectsPtr effects = EffectsOn(picture);
        EXPECT_TRUE(effects->bSwapRedBlue());
        EXPECT_EQ(picture.At(0, 0), (PackedColour{3, 2, 1, uint8_t(bits == 32 ? 4 : 0)}));
        EXPECT_EQ(effects->nReserved(1, 2), 0);
        EXPECT_EQ(picture.At(0, 0), (PackedColour{3, 2, 1, uint8_t(bits == 32 ? 4 : 0)}));
    }
}

TEST(EffectsColourEdits, BrightnessAndContrast) {
    struct Case {
        int32_t brightness, contrast;
        uint8_t in[4];
        uint8_t out[4];
    };
    const Case cases[] = {
        {0, 0, {0, 77, 128, 255}, {0, 77, 128, 255}},
        {0, 100, {0, 64, 128, 200}, {0, 0, 128, 255}},  // the distance from 128 doubled
        {50, -50, {0, 100, 255, 128}, {114, 164, 241, 178}},
        {-300, 0, {0, 255, 128, 1}, {0, 0, 0, 0}},
        {INT32_MAX, INT32_MAX, {0, 127, 128, 255}, {0, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        CTestPicture picture(4, 1, 32, true);
        for (int32_t x = 0; x < 4; ++x)
            picture.Set(x, 0, PackedColour{c.in[x], c.in[x], c.in[x], 77});
        EXPECT_TRUE(EffectsOn(picture)->bBrightnessContrast(c.brightness, c.contrast));
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(picture.At(x, 0), (PackedColour{c.out[x], c.out[x], c.out[x], 77}))
                << c.brightness << "/" << c.contrast << " at " << int(c.in[x]);
    }
}

// Twelve colours, each met twelve times.
PackedColour Repeating(int32_t x, int32_t y) {
    return PackedColour{static_cast<uint8_t>(x % 4 * 60), static_cast<uint8_t>(y % 3 * 80), 90,
                        static_cast<uint8_t>(x * 20)};
}

TEST(EffectsColourEdits, ColourizeTakesHueAndSaturationOfTheColour) {
    const ColourValue colour(0x2060C0);  // R 0x20, G 0x60, B 0xC0
    double hsl[3];
    RgbToHsl(colour, hsl);
    CTestPicture picture(3, 1, 32, true);
    const PackedColour pixels[3] = {{0, 0, 0, 10}, {255, 255, 255, 20}, {50, 100, 150, 30}};
    for (int32_t x = 0; x < 3; ++x)
        picture.Set(x, 0, pixels[x]);
    // Percentage 0: every pixel the colour's own hue, saturation and lightness.
    CTestPicture still(3, 1, 32, true);
    for (int32_t x = 0; x < 3; ++x)
        still.Set(x, 0, pixels[x]);
    ASSERT_TRUE(EffectsOn(still)->bColorize(colour, 0));
    const ColourValue itself = nHslToRgb(hsl[0], hsl[1], hsl[2]);
    for (int32_t x = 0; x < 3; ++x)
        EXPECT_EQ(still.At(x, 0), PixelOfWindowsColour(itself, pixels[x].nAlpha)) << x;
    // Percentage 100: the pixel's own lightness (black stays black, white stays white).
    ASSERT_TRUE(EffectsOn(picture)->bColorize(colour, 100));
    EXPECT_EQ(picture.At(0, 0), (PackedColour{0, 0, 0, 10}));
    EXPECT_EQ(picture.At(1, 0), (PackedColour{255, 255, 255, 20}));
    double own[3];
    RgbToHsl(ColourValue(0x966432), own);
    EXPECT_EQ(picture.At(2, 0), PixelOfWindowsColour(nHslToRgb(hsl[0], hsl[1], own[2]), 30));
    // Repeated colours come from the cache: equal to the first conversion.
    CTestPicture repeated(12, 12, 32, true);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            repeated.Set(x, y, Repeating(x, y));
    ASSERT_TRUE(EffectsOn(repeated)->bColorize(colour, 40));
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 12; ++x) {
            CTestPicture single(1, 1, 32, true);
            single.Set(0, 0, Repeating(x, y));
            ASSERT_TRUE(EffectsOn(single)->bColorize(colour, 40));
            ASSERT_EQ(repeated.At(x, y), single.At(0, 0)) << x << "," << y;
        }
    }
}

}  // namespace
