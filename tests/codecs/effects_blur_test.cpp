// Box and Gaussian blur of the effects object.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "codecs/effects/box_blur.h"
#include "draw/bitmap_effects.h"
#include "effects_test_picture.h"

namespace {

using EffectsPtr = std::unique_ptr<CBitmapEffects, EffectsRelease>;

TEST(EffectsBlur, GaussianDeviationsBecomeBoxSizes) {
    struct Case {
        double deviation;
        uint32_t size;
    };
    const Case cases[] = {{1.0, 2},       {0.5, 2}, {0.0, 0}, {-3.0, 0},
                          {10000, 10000}, {3.0, 6}, {2.4, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(nGaussianBoxSize(c.deviation), c.size) << c.deviation;
    EXPECT_EQ(nGaussianBoxSize(std::nan("")), 0u);
}

// One row of 24-bit grey pixels blurred horizontally; the blue channel of each pixel.
std::vector<int> BlurredRow(const std::vector<uint8_t>& values, int32_t size) {
    CTestPicture picture(static_cast<int32_t>(values.size()), 1, 24, false);
    for (size_t x = 0; x < values.size(); ++x)
        picture.Set(static_cast<int32_t>(x), 0, PackedColour{values[x], values[x], values[x], 0});
    EffectsPtr effects(pNewBitmapEffects(&picture));
    EXPECT_TRUE(effects->bBoxBlur(size, 0));
    std::vector<int> out;
    for (size_t x = 0; x < values.size(); ++x)
        out.push_back(picture.At(static_cast<int32_t>(x), 0).nBlue);
    return out;
}

TEST(EffectsBlur, BoxPassesAndTheirWindows) {
    // Size 3: three centred windows [k - 1, k + 1]; edges repeat the end samples.
    // A spike of 90: 30 at 3..5, then 10 20 30 20 10 at 2..6, then the same once more.
    EXPECT_EQ(BlurredRow({0, 0, 0, 0, 90, 0, 0, 0, 0}, 3),
              (std::vector<int>{0, 3, 10, 20, 23, 20, 10, 3, 0}));
    // Size 4: windows [k - 1, k + 2], [k - 2, k + 1] and [k - 2, k + 2] (divisors 4, 4, 5).
    // 240 at 4: pass 1 gives 60 at 2..5; pass 2 15 30 45 60 45 30 15 at 1..7; pass 3 the
    // windows of five over that (the middle (30 + 45 + 60 + 45 + 30) / 5 = 42).
    EXPECT_EQ(BlurredRow({0, 0, 0, 0, 240, 0, 0, 0, 0}, 4),
              (std::vector<int>{9, 18, 30, 39, 42, 39, 30, 18, 9}));
    // A uniform row stays uniform, edges included.
    EXPECT_EQ(BlurredRow({77, 77, 77, 77}, 5), (std::vector<int>{77, 77, 77, 77}));
}

TEST(EffectsBlur, VerticalPassesAndBothDirections) {
    CTestPicture picture(3, 3, 24, false);
    picture.Fill(PackedColour{0, 0, 0, 0});
    picture.Set(1, 1, PackedColour{90, 90, 90, 0});
    EffectsPtr effects(pNewBitmapEffects(&picture));
    EXPECT_TRUE(effects->bBoxBlur(0, 3));
    // Only the middle column spreads: 90 / 3 = 30, then passes over the three rows with the
    // edges repeated: (30 + 30 + 30) / 3 = 30 each pass.
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(picture.At(0, y).nBlue, 0);
        EXPECT_EQ(picture.At(1, y).nBlue, 30);
    }
    EXPECT_FALSE(effects->bBoxBlur(-1, 2));
}

TEST(EffectsBlur, PremultipliedPixelsNeverOutshineTheirAlpha) {
    // A single opaque white pixel on transparent black.
    CTestPicture picture(7, 7, 32, true);
    picture.Fill(PackedColour{0, 0, 0, 0});
    picture.Set(3, 3, PackedColour{255, 255, 255, 255});
    EffectsPtr effects(pNewBitmapEffects(&picture));
    EXPECT_TRUE(effects->bGaussianBlur(1.0, 1.0));
    int32_t lit = 0;
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            const PackedColour p = picture.At(x, y);
            if (p.nAlpha == 0) {
                EXPECT_EQ(p, (PackedColour{0, 0, 0, 0})) << x << "," << y;
                continue;
            }
            ++lit;
            // Straight colour back from premultiplied: white wherever anything is left.
            EXPECT_GE(p.nBlue, 250) << x << "," << y;
            EXPECT_LT(p.nAlpha, 255) << x << "," << y;
        }
    }
    EXPECT_GT(lit, 1);
}

}  // namespace
