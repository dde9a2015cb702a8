// Function 19: flood fill on an Image's pixels and through a destination's device context.
#include <gtest/gtest.h>

#include "tests/component/functions_image_support.h"
#include "tests/component/functions_test_destination.h"

namespace {

using qx_test::DrawingInstance;
using qx_test::ImageHold;
using qx_test::NewImage;
using qx_test::ReadPixels;
using qx_test::TestDestination;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr uint32_t kNone = kColourNotGiven;

// 10 x 4: white left of x = 4, blue from 4 to 6, a black wall at 7, white beyond.
COLORREF Scene(int32_t x, int32_t) {
    return x < 4 ? kWhite : x < 7 ? kBlue : x == 7 ? kBlack : kWhite;
}

TEST(FloodFill, OnAnImagesPixels) {
    struct Case {
        const char* name;
        uint32_t fill;
        uint32_t border;
        int32_t brushKind;     // of the current brush (green), -1: no brush set
        COLORREF expected[4];  // at x = 0, 5, 7 and 9
    };
    const Case cases[] = {
        {"surface of the seed's colour", kRed, kNone, -1, {kRed, kBlue, kBlack, kWhite}},
        {"up to the border colour", kRed, kBlack, -1, {kRed, kRed, kBlack, kWhite}},
        {"the current solid brush", kNone, kNone, 0, {kGreen, kBlue, kBlack, kWhite}},
        {"a current brush of kind none", kNone, kNone, 1, {kWhite, kBlue, kBlack, kWhite}},
        {"no attributes and no fill", kNone, kNone, -1, {kWhite, kBlue, kBlack, kWhite}},
        {"the seed already of the fill colour", kWhite, kNone, -1, {kWhite, kBlue, kBlack, kWhite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageHold image = NewImage(10, 4, &Scene);
        ASSERT_TRUE(image);
        DrawingInstance instance;
        if (c.brushKind >= 0) instance->SetBrush(image.get(), kGreen, c.brushKind, 0, 255);
        instance->FillArea(image.get(), 1, 1, c.fill, c.border);
        const auto pixels = ReadPixels(image.get());
        ASSERT_EQ(pixels.colours.size(), 40u);
        const int32_t xs[4] = {0, 5, 7, 9};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(pixels.At(xs[k], 0), c.expected[k]) << "x " << xs[k];
            EXPECT_EQ(pixels.At(xs[k], 3), c.expected[k]) << "x " << xs[k];
        }
    }
}

TEST(FloodFill, ThroughTheDeviceContextAndInvalidated) {
    TestDestination destination(10, 4, TestDestination::Options{.hasDC = true});
    const HBRUSH wall = CreateSolidBrush(kBlack);
    const RECT line{7, 0, 8, 4};
    // The destination's device context is the test's own: paint the wall on it.
    FillRect(destination.hGetDC(0, 32), &line, wall);
    DeleteObject(wall);
    destination.dcFlags.clear();
    DrawingInstance instance;
    instance->FillArea(&destination, 1, 1, kRed, kNone);
    EXPECT_EQ(destination.Pixel(0, 0), kRed);
    EXPECT_EQ(destination.Pixel(6, 3), kRed);
    EXPECT_EQ(destination.Pixel(7, 2), kBlack);
    EXPECT_EQ(destination.Pixel(9, 2), kWhite);
    ASSERT_EQ(destination.invalidations.size(), 1u);
    EXPECT_TRUE(destination.invalidations[0].all);
    // A current brush of kind none and no fill colour: nothing, not even an invalidation.
    instance->SetBrush(&destination, kGreen, 1, 0, 255);
    destination.invalidations.clear();
    instance->FillArea(&destination, 9, 1, kNone, kNone);
    EXPECT_EQ(destination.Pixel(9, 2), kWhite);
    EXPECT_TRUE(destination.invalidations.empty());
    // Up to a border colour.
    instance->FillArea(&destination, 9, 1, kBlue, kBlack);
    EXPECT_EQ(destination.Pixel(8, 0), kBlue);
    EXPECT_EQ(destination.Pixel(0, 0), kRed);
}

}  // namespace
