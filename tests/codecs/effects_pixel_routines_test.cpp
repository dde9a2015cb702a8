// The pixel routines the effects operations share: blending, near colours, copies of
// rectangles and pasting.
#include <gtest/gtest.h>

#include "codecs/effects/pixel_routines.h"
#include "effects_test_picture.h"

namespace {

TEST(EffectsBlendPixel, WeightsAlphaAndKeepAlpha) {
    struct Case {
        const char* name;
        PackedColour old;
        PackedColour colour;
        float weight;
        // True leaves the pixel's alpha as it was; false lets it take the colour's alpha, as in
        // the case that ends with 30.
        bool keepAlpha;
        PackedColour expected;
    };
    // At weight 0.5 a channel of 200 under 0 becomes 200 x 0.5 + 0 x 0.5 = 100. A colour with
    // alpha 0 paints nothing even at full weight, whereas alpha 30 still replaces the colours
    // completely: the colour's alpha does not scale the weight. Unheld, 1.5 over 255 would give
    // 255 x -0.5, below the range of a byte.
    const Case cases[] = {
        {"1.0 replaces", {200, 10, 255, 90}, {7, 8, 9, 255}, 1.0f, true, {7, 8, 9, 90}},
        {"0.5 of 200 under 0",
         {200, 200, 200, 90},
         {0, 0, 0, 255},
         0.5f,
         true,
         {100, 100, 100, 90}},
        {"0 keeps", {200, 10, 255, 90}, {7, 8, 9, 255}, 0.0f, true, {200, 10, 255, 90}},
        {"alpha taken", {200, 200, 200, 90}, {0, 0, 0, 30}, 1.0f, false, {0, 0, 0, 30}},
        {"colour alpha 0", {200, 10, 255, 90}, {7, 8, 9, 0}, 1.0f, false, {200, 10, 255, 90}},
        // Weights beyond 0..1 are held to it instead of wrapping the channels.
        {"above 1", {255, 255, 255, 90}, {0, 0, 0, 255}, 1.5f, true, {0, 0, 0, 90}},
        {"below 0", {255, 255, 255, 90}, {0, 0, 0, 255}, -0.5f, true, {255, 255, 255, 90}},
    };
    for (const Case& c : cases) {
        CTestPicture picture(1, 1, 32, true);
        picture.Set(0, 0, c.old);
        // The view points at the picture's own bytes, so the blends below show up in picture.At
        // without being copied back.
        const CPixelBufferView view = picture.View();
        BlendPixelAt(view, POINT{0, 0}, c.colour, c.weight, c.keepAlpha);
        BlendPixelAt(view, POINT{1, 0}, c.colour, c.weight, c.keepAlpha);  // outside: ignored
        EXPECT_EQ(picture.At(0, 0), c.expected) << c.name;
    }
}

// keepAlpha is false here, yet the fourth byte stays 77: at 32 bits without an alpha channel, that
// byte is not the blend's to write.
TEST(EffectsBlendPixel, ViewWithoutAlphaNeverTakesTheColoursAlpha) {
    CTestPicture picture(1, 1, 32, false);
    picture.Set(0, 0, PackedColour{200, 200, 200, 77});
    const CPixelBufferView view = picture.View();
    BlendPixelAt(view, POINT{0, 0}, PackedColour{0, 0, 0, 10}, 1.0f, false);
    EXPECT_EQ(picture.At(0, 0), (PackedColour{0, 0, 0, 77}));
}

TEST(EffectsNearColour, ComparesTheLengthsOfHueSaturationAndLightness) {
    const PackedColour white{255, 255, 255, 255};  // (h, s, l) = (0, 0, 255): length 255
    EXPECT_TRUE(bIsNearColour(white, white));
    // Greys have neither hue nor saturation, so their length is just the lightness. This pair of
    // checks brackets the limit: 115 apart is still near, 120 is not.
    EXPECT_TRUE(bIsNearColour(PackedColour{140, 140, 140, 255}, white));   // 140: 115 apart
    EXPECT_FALSE(bIsNearColour(PackedColour{135, 135, 135, 255}, white));  // 135: 120 apart
    EXPECT_FALSE(bIsNearColour(PackedColour{0, 0, 0, 255}, white));
}

TEST(EffectsBlendColourOver, PaintsWhatCountsAndSparesTheBackground) {
    // A white background with a dark figure and one transparent pixel.
    CTestPicture picture(3, 1, 32, true);
    picture.Set(0, 0, PackedColour{255, 255, 255, 255});
    picture.Set(1, 0, PackedColour{20, 30, 40, 200});
    picture.Set(2, 0, PackedColour{20, 30, 40, 0});
    const CPixelBufferView view = picture.View();
    const ColourValue red(0x0000FF);

    // With the last argument true, the top-left pixel stands for the background, and pixels near
    // it are spared. White is spared as its own neighbour, and the dark pixel is far enough away
    // to be painted.
    EXPECT_TRUE(BlendColourOver(1.0f, view, red, true));
    EXPECT_EQ(picture.At(0, 0), (PackedColour{255, 255, 255, 255}));  // near the top-left
    EXPECT_EQ(picture.At(1, 0), (PackedColour{0, 0, 255, 200}));      // painted, alpha kept
    EXPECT_EQ(picture.At(2, 0), (PackedColour{20, 30, 40, 0}));       // transparent

    // Without the background test, the top-left pixel is painted like the rest. The colour value
    // holds green in its middle byte, which gives {0, 255, 0}.
    EXPECT_TRUE(BlendColourOver(1.0f, view, ColourValue(0x00FF00), false));
    EXPECT_EQ(picture.At(0, 0), (PackedColour{0, 255, 0, 255}));

    // A view of 0 x 0 pixels over a real buffer. Sparing the background needs a top-left pixel to
    // compare with, so that call fails; without it there is simply nothing to paint, and the call
    // succeeds.
    std::vector<uint8_t> one(4);
    CPixelBufferView none;
    none.Init(one.data(), 0, 0, 32, 0, 1);
    EXPECT_FALSE(BlendColourOver(1.0f, none, red, true));
    EXPECT_TRUE(BlendColourOver(1.0f, none, red, false));
}

// Pixel (x, y) of the picture becomes x, y, 10 x x + y.
void Number(CTestPicture& picture) {
    // The callers number 24-bit pictures, which do not store the 128. That is why the pasted
    // pixels further down read 255 as their alpha.
    for (int32_t y = 0; y < picture.nGetHeight(); ++y)
        for (int32_t x = 0; x < picture.nGetWidth(); ++x)
            picture.Set(x, y,
                        PackedColour{static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                     static_cast<uint8_t>(10 * x + y), 128});
}

TEST(EffectsCopyViewRect, CopiesRowsFromTheTopIntoPackedRows) {
    CTestPicture picture(4, 3, 24, false);
    Number(picture);
    // Columns 1 to 3 and rows 1 to 2 end exactly at the edges of the 4 x 3 picture, the furthest a
    // rectangle may reach.
    auto copy = CopyViewRect(picture.View(), CIntRect(1, 1, 3, 2));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->view.nWidth, 3);
    EXPECT_EQ(copy->view.nHeight, 2);
    // Three pixels of three bytes; rows padded to 4 bytes would take 12.
    EXPECT_EQ(copy->view.nStride, 9);  // no padding
    for (LONG y = 0; y < 2; ++y) {
        for (LONG x = 0; x < 3; ++x) {
            const POINT point{x, y};
            const uint8_t* pixel = copy->view.pPixelAtPoint(&point);
            EXPECT_EQ(pixel[0], x + 1);
            EXPECT_EQ(pixel[1], y + 1);
        }
    }
    // Unlike pCopyRect, this routine does not clip: {3, 0, 2, 1} ends at column 5 of 4 and gives
    // null, as do a negative corner and a negative width. Callers have to clip first.
    const CIntRect outside[] = {{-1, 0, 2, 2}, {3, 0, 2, 1}, {0, 2, 1, 2}, {0, 0, -1, 1}};
    for (const CIntRect& rect : outside)
        EXPECT_EQ(CopyViewRect(picture.View(), rect), nullptr) << rect.x << "," << rect.y;
}

TEST(EffectsPasteView, PlacesClipsAndConvertsDepths) {
    CTestPicture source(4, 3, 24, false);
    Number(source);
    CTestPicture target(4, 3, 32, true);
    // A fill that no pasted pixel produces, so untouched pixels can be told from written ones.
    target.Fill(PackedColour{9, 9, 9, 9});
    CPixelBufferView view = target.View();
    // The source's top-left 2 x 2 at (3, 2): only its top-left pixel fits.
    PasteView(source.View(), CIntRect(3, 2, 2, 2), view);
    EXPECT_EQ(target.At(3, 2), (PackedColour{0, 0, 0, 255}));  // opaque: no alpha in the source
    EXPECT_EQ(target.At(2, 2), (PackedColour{9, 9, 9, 9}));
    EXPECT_EQ(target.At(3, 1), (PackedColour{9, 9, 9, 9}));
    // A negative place drops the source's first rows and columns.
    PasteView(source.View(), CIntRect(-1, -1, 3, 3), view);
    // Placed at (-1, -1), the target's (0, 0) takes the source's (1, 1), whose third channel is 10
    // x 1 + 1 = 11.
    EXPECT_EQ(target.At(0, 0), (PackedColour{1, 1, 11, 255}));
    EXPECT_EQ(target.At(1, 1), (PackedColour{2, 2, 22, 255}));
    // Three columns starting at -1 end at column 1, so column 2 keeps the fill.
    EXPECT_EQ(target.At(2, 0), (PackedColour{9, 9, 9, 9}));
}

}  // namespace
