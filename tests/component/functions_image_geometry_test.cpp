// Resizing, rotating and copying Image values, checked on small images with exact pixels.
#include <gtest/gtest.h>

#include "foundation/xerror.h"
#include "tests/component/functions_image_support.h"
#include "tests/component/functions_test_destination.h"

namespace {

using qx_test::DrawingInstance;
using qx_test::ImageHold;
using qx_test::NewImage;
using qx_test::NewPlainImage;
using qx_test::ReadPixels;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Four quadrants of distinct colours.
COLORREF Quadrants(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The size is a parameter so that the same pattern can describe both the source and its
    // stretched copy: 4 x 4 for the input, 8 x 8 for what is expected.
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
}

// 8 x 8 pixels of 4 x 4 quadrants stretched with high quality: exact away from the seams,
// blended along them.
void ExpectSmoothedQuadrants(const qx_test::Pixels& pixels) {
    // A failed ASSERT returns from this helper, not from the test that called it; here it prevents
    // reads outside a result of the wrong size.
    ASSERT_EQ(pixels.width, 8);
    ASSERT_EQ(pixels.height, 8);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            // The seams run between columns 3 and 4 and between rows 3 and 4, so the pixels on
            // both sides of them are blended and have no exact expected value.
            if (x == 3 || x == 4 || y == 3 || y == 4) continue;
            EXPECT_EQ(pixels.At(x, y), Quadrants(x, y, 8, 8)) << x << "," << y;
        }
    }
    // (3, 0) is the last column of the red quadrant. It must differ from red and from the green
    // beyond it, which shows that the stretch interpolates and does not just repeat pixels.
    EXPECT_NE(pixels.At(3, 0), Quadrants(3, 0, 8, 8)) << "the seam is smoothed";
    EXPECT_NE(pixels.At(3, 0), Quadrants(4, 0, 8, 8)) << "the seam is smoothed";
}

// ---- Resize

TEST(ResizeImage, BilinearResamplingBlendsNeighboursExactly) {
    // Two columns, black and 200-grey: doubling the width puts their mean between them.
    ImageHold image =
        NewImage(2, 1, [](int32_t x, int32_t) { return x == 0 ? kBlack : RGB(200, 200, 200); });
    ASSERT_TRUE(image);
    DrawingInstance instance;
    // Mode -1 resamples the pixels. Target column x reads source position x * 2 / 4: 0, 0.5, 1 and
    // 1.5. Position 0.5 mixes 0 and 200 to 100, and 1.5 has no right neighbour, so it keeps the
    // last column's 200.
    ASSERT_TRUE(instance->bResizeImage(image.get(), 4, 1, -1));
    const auto pixels = ReadPixels(image.get());
    ASSERT_EQ(pixels.width, 4);
    ASSERT_EQ(pixels.height, 1);
    EXPECT_EQ(pixels.At(0, 0), kBlack);
    EXPECT_EQ(pixels.At(1, 0), RGB(100, 100, 100));
    EXPECT_EQ(pixels.At(2, 0), RGB(200, 200, 200));
    EXPECT_EQ(pixels.At(3, 0), RGB(200, 200, 200));
}

TEST(ResizeImage, HighQualityRedrawStretchesEachPixelIntoABlock) {
    ImageHold image = NewImage(4, 4, [](int32_t x, int32_t y) { return Quadrants(x, y, 4, 4); });
    ASSERT_TRUE(image);
    DrawingInstance instance;
    // Doubling both sides turns each source pixel into a 2 x 2 block, so the 2 x 2 quadrants
    // become 4 x 4.
    ASSERT_TRUE(instance->bResizeImage(image.get(), 8, 8, 0x200003));
    ExpectSmoothedQuadrants(ReadPixels(image.get()));
}

TEST(ResizeImage, AnOpaqueImageRedrawnOnATransparentBackgroundStaysOpaque) {
    // Drawn over another image afterwards, the redrawn pixels must show.
    for (int32_t mode : {0x200003, 4}) {
        ImageHold image = NewPlainImage(4, 4, kRed);
        ImageHold target = NewPlainImage(8, 8, kBlue);
        ASSERT_TRUE(image && target);
        DrawingInstance instance;
        ASSERT_TRUE(instance->bResizeImage(image.get(), 8, 8, mode));
        // Copying over blue makes lost opacity visible: if the redraw left its pixels transparent,
        // the blue would show through at (3, 3).
        ASSERT_TRUE(instance->bCopyImage(image.get(), target.get(), 0, 0, -1, -1, 0, 0, -1, -1));
        EXPECT_EQ(ReadPixels(target.get()).At(3, 3), kRed) << mode;
    }
}

TEST(ResizeImage, RatioModesAndTheirSizes) {
    // The source is 200 x 100. Mode 5 fits it inside 100 x 100, using the smaller scale 0.5: 100 x
    // 50. Mode 7 covers that box, using the larger scale 1: 200 x 100. Modes -1, 0 and 4 take the
    // asked size and ignore the ratio. Adding 0x200000 to mode 5 does not change the resulting
    // size.
    struct Case {
        int32_t mode;
        int32_t width, height;
        int32_t expectedWidth, expectedHeight;
    };
    for (const Case& c :
         {Case{5, 100, 100, 100, 50}, Case{7, 100, 100, 200, 100}, Case{-1, 30, 70, 30, 70},
          Case{0, 10, 20, 10, 20}, Case{4, 50, 25, 50, 25}, Case{0x200005, 100, 100, 100, 50}}) {
        ImageHold image = NewPlainImage(200, 100, kRed);
        ASSERT_TRUE(image);
        DrawingInstance instance;
        ASSERT_TRUE(instance->bResizeImage(image.get(), c.width, c.height, c.mode)) << c.mode;
        EXPECT_EQ(image->nGetWidth(), c.expectedWidth) << c.mode;
        EXPECT_EQ(image->nGetHeight(), c.expectedHeight) << c.mode;
        const auto pixels = ReadPixels(image.get());
        ASSERT_FALSE(pixels.colours.empty());
        // The middle pixel shows that the picture was carried over and not just the size changed.
        EXPECT_EQ(pixels.At(c.expectedWidth / 2, c.expectedHeight / 2), kRed) << c.mode;
    }
}

TEST(ResizeImage, RefusesWhatCannotBeResized) {
    DrawingInstance instance;
    ImageHold empty(CZEPImage::pCreate(nullptr));
    EXPECT_FALSE(instance->bResizeImage(empty.get(), 10, 10, -1)) << "no picture";
    EXPECT_FALSE(instance->bResizeImage(nullptr, 10, 10, -1));
    ImageHold image = NewPlainImage(4, 4, kRed);
    EXPECT_FALSE(instance->bResizeImage(image.get(), 0, 10, -1));
    // A negative side is refused in a redraw mode just as a zero side is in the resampling mode.
    EXPECT_FALSE(instance->bResizeImage(image.get(), 10, -3, 0x200003));
    EXPECT_EQ(image->nGetWidth(), 4) << "a refused resize leaves the image as it was";
}

// ---- Rotate

TEST(RotateImage, ZeroDegreesChangesNothing) {
    ImageHold image = NewImage(4, 2, [](int32_t x, int32_t y) { return Quadrants(x, y, 4, 2); });
    ASSERT_TRUE(image);
    const auto before = ReadPixels(image.get());
    DrawingInstance instance;
    // A turn by nothing counts as success in the three modes, and the size and pixels stay. The
    // same image goes through them in turn, so a change made by one would still show in the next.
    for (int32_t mode : {0, 1, 2}) {
        EXPECT_TRUE(instance->bRotateImage(image.get(), 0.0, mode, 1.5, 0.5));
        EXPECT_EQ(ReadPixels(image.get()).colours, before.colours) << mode;
    }
}

TEST(RotateImage, QuarterTurnsTurnTheImageClockwiseAndSwapItsSides) {
    // Column x of the 4 x 2 image holds colour x; a clockwise quarter turn lays the columns
    // down as rows, the top row becoming the right column.
    const COLORREF columns[] = {kRed, kGreen, kBlue, kWhite};
    auto source = [&](int32_t x, int32_t y) {
        // The bottom row repeats the top one at half brightness. Without that, the two rows would
        // look alike and a mirrored result would pass for a turned one.
        return y == 0 ? columns[x]
                      : RGB(GetRValue(columns[x]) / 2, GetGValue(columns[x]) / 2,
                            GetBValue(columns[x]) / 2);
    };
    ImageHold image = NewImage(4, 2, source);
    ASSERT_TRUE(image);
    DrawingInstance instance;
    // The centre is given in pixel-centre terms: (4 - 1) / 2 = 1.5 and (2 - 1) / 2 = 0.5 for a 4 x
    // 2 image.
    ASSERT_TRUE(instance->bRotateImage(image.get(), 90.0, 0, 1.5, 0.5));
    const auto pixels = ReadPixels(image.get());
    ASSERT_EQ(pixels.width, 2);
    ASSERT_EQ(pixels.height, 4);
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 2; ++j) {
            // Target row i comes from source column i, with the top row on the right. (1, 0) takes
            // source(0, 0), full red; (0, 0) takes source(0, 1), the half-bright red.
            EXPECT_EQ(pixels.At(j, i), source(i, 1 - j)) << j << "," << i;
        }
    }
    // A quarter turn back restores the picture.
    ASSERT_TRUE(instance->bRotateImage(image.get(), -90.0, 0, 0.5, 1.5));
    // The turn back used (0.5, 1.5), the middle of the 2 x 4 image, because the sides had been
    // exchanged. A quarter turn loses nothing, so the comparison can be exact.
    const auto back = ReadPixels(image.get());
    ASSERT_EQ(back.width, 4);
    ASSERT_EQ(back.height, 2);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(back.At(x, y), source(x, y)) << x << "," << y;
    }
}

TEST(RotateImage, ArbitraryAnglesGrowToTheRotatedBounds) {
    // 40 x 20 about its middle (centre rounded up to (20, 10)) by 30 degrees: the corners land
    // within {-2, -9} - {42, 29}.
    ImageHold image = NewPlainImage(40, 20, kRed);
    ASSERT_TRUE(image);
    DrawingInstance instance;
    // The new size is the rounded extent of the turned corners: 42 - (-2) = 44 wide and 29 - (-9)
    // = 38 high. The image grows so that no corner is cut off.
    ASSERT_TRUE(instance->bRotateImage(image.get(), 30.0, 0, 19.5, 9.5));
    EXPECT_EQ(image->nGetWidth(), 44);
    EXPECT_EQ(image->nGetHeight(), 38);
    const auto pixels = ReadPixels(image.get());
    ASSERT_FALSE(pixels.colours.empty());
    // (22, 19) is half of 44 x 38, the middle of the enlarged image.
    EXPECT_EQ(pixels.At(22, 19), kRed) << "the middle stays on the picture";
    EXPECT_EQ(pixels.At(0, 0), kBlack) << "corners uncovered take the background";
}

TEST(RotateImage, FitBackModeKeepsTheSizeAndInPlaceModeKeepsThePixelsGrid) {
    DrawingInstance instance;
    ImageHold square = NewPlainImage(30, 30, kGreen);
    ASSERT_TRUE(square);
    // Turned by 45 degrees, a square of 30 spans about 30 * 1.414 = 42 pixels. Mode 2 must still
    // hand back 30 x 30.
    ASSERT_TRUE(instance->bRotateImage(square.get(), 45.0, 2, 14.5, 14.5));
    EXPECT_EQ(square->nGetWidth(), 30);
    EXPECT_EQ(square->nGetHeight(), 30);
    EXPECT_EQ(ReadPixels(square.get()).At(15, 15), kGreen);

    // Mode 1 on a bitmap turns the pixels in place; what is uncovered takes the colour of the
    // bottom-right pixel.
    auto source = [](int32_t x, int32_t y) { return x == 2 && y == 2 ? kBlue : kRed; };
    ImageHold image = NewImage(3, 3, source);
    ASSERT_TRUE(image);
    // A half turn about the middle pixel (1, 1) exchanges opposite corners, so the blue of (2, 2)
    // moves to (0, 0) and red takes its place. The turned grid covers the whole image, so no fill
    // colour appears here.
    ASSERT_TRUE(instance->bRotateImage(image.get(), 180.0, 1, 1.0, 1.0));
    const auto pixels = ReadPixels(image.get());
    ASSERT_EQ(pixels.width, 3);
    ASSERT_EQ(pixels.height, 3);
    EXPECT_EQ(pixels.At(0, 0), kBlue);
    EXPECT_EQ(pixels.At(2, 2), kRed);
    EXPECT_EQ(pixels.At(1, 1), kRed);
}

TEST(RotateImage, FailsWithoutPixels) {
    DrawingInstance instance;
    ImageHold empty(CZEPImage::pCreate(nullptr));
    EXPECT_FALSE(instance->bRotateImage(empty.get(), 10.0, 0, 0.0, 0.0));
    // Mode 1 turns pixels in place and mode 0 builds a larger picture, but both need a picture to
    // start from and report failure without one.
    EXPECT_FALSE(instance->bRotateImage(empty.get(), 10.0, 1, 0.0, 0.0));
    EXPECT_FALSE(instance->bRotateImage(nullptr, 10.0, 0, 0.0, 0.0));
}

// ---- Copy

TEST(CopyImage, DefaultsCopyOneToOne) {
    ImageHold source = NewImage(6, 4, [](int32_t x, int32_t y) { return Quadrants(x, y, 6, 4); });
    ImageHold target = NewPlainImage(6, 4, kBlack);
    ASSERT_TRUE(source && target);
    DrawingInstance instance;
    // The arguments are source, target, then x, y, width and height in the source and the same
    // four in the target. A size of -1 takes the full extent. Both images are 6 x 4, so nothing is
    // scaled and the pixels match exactly.
    ASSERT_TRUE(instance->bCopyImage(source.get(), target.get(), 0, 0, -1, -1, 0, 0, -1, -1));
    EXPECT_EQ(ReadPixels(target.get()).colours, ReadPixels(source.get()).colours);
}

TEST(CopyImage, SourceAndDestinationRectanglesPlaceAndScaleThePart) {
    // 8 x 8 source of 2 x 2 blocks in the four colours of its top-left 4 x 4 quadrant.
    auto source = [](int32_t x, int32_t y) { return Quadrants(x % 4, y % 4, 4, 4); };
    ImageHold image = NewImage(8, 8, source);
    ASSERT_TRUE(image);
    DrawingInstance instance;
    {
        // The top-left 4 x 4 stretched over the whole target (-1 sizes): blocks of 4 x 4,
        // smoothed (high-quality stretching) only along the seams between them.
        ImageHold target = NewPlainImage(8, 8, kBlack);
        // Here the source part is explicit and the target size is left at -1, so 4 x 4 pixels are
        // scaled by 2 onto the 8 x 8 target.
        ASSERT_TRUE(instance->bCopyImage(image.get(), target.get(), 0, 0, 4, 4, 0, 0, -1, -1));
        ExpectSmoothedQuadrants(ReadPixels(target.get()));
    }
    {
        // The part at (4, 0) copied one-to-one to (1, 2) of a larger target: the rest stays.
        ImageHold target = NewPlainImage(10, 10, kBlack);
        ASSERT_TRUE(instance->bCopyImage(image.get(), target.get(), 4, 0, 4, 4, 1, 2, 4, 4));
        const auto pixels = ReadPixels(target.get());
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                // The copied area runs from (1, 2) up to but not including (1 + 4, 2 + 4) = (5,
                // 6).
                const bool inside = x >= 1 && x < 5 && y >= 2 && y < 6;
                // Undoes the placement: target (1, 2) takes source(4, 0) and target (4, 5) takes
                // source(7, 3). Equal sizes mean no smoothing, so even the seams must match.
                EXPECT_EQ(pixels.At(x, y), inside ? source(x - 1 + 4, y - 2) : kBlack)
                    << x << "," << y;
            }
        }
    }
}

TEST(CopyImage, WithoutSourcePictureReportsNoImage) {
    DrawingInstance instance;
    ImageHold empty(CZEPImage::pCreate(nullptr));
    ImageHold target = NewPlainImage(4, 4, kWhite);
    // A source without picture is an error with its own number and level, besides the false
    // result.
    EXPECT_FALSE(instance->bCopyImage(empty.get(), target.get(), 0, 0, -1, -1, 0, 0, -1, -1));
    EXPECT_EQ(instance->pGetError()->nGetErrorNumber(), 610002u);
    EXPECT_EQ(instance->pGetError()->nGetLevel(), 2);
    // Clears the first failure, so that the check at the end reflects the call with the null
    // target alone.
    instance->pGetError()->Clear();
    ImageHold source = NewPlainImage(4, 4, kRed);
    // Returns false but sets no error, so a caller that looks just at the error object would not
    // notice that nothing was copied.
    EXPECT_FALSE(instance->bCopyImage(source.get(), nullptr, 0, 0, -1, -1, 0, 0, -1, -1));
    EXPECT_FALSE(instance->pGetError()->bIsError()) << "a missing target is no error";
}

}  // namespace
