// Mixing two Image values and blurring an Image, a rectangle of it or a polygon of it.
#include <gtest/gtest.h>

#include <vector>

#include "draw/model/colour.h"
#include "tests/component/functions_image_support.h"
#include "tests/component/functions_test_destination.h"
#include "tests/component/test_vm_polygone.h"

namespace {

using qx_test::DrawingInstance;
using qx_test::ImageHold;
using qx_test::NewImage;
using qx_test::NewPlainImage;
using qx_test::ReadPixels;
using qx_test::TestPolygone;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// ---- Mix

TEST(MixImage, BlendsAtTheOpacityAndCopiesAtFullOpacity) {
    // Black is mixed into white, so the result is the share of white that remains. At 50 % that is
    // 32640 >> 8 = 127, not 128. At 100 % the source replaces the target exactly, and a negative
    // opacity acts like 0.
    struct Case {
        double percent;
        COLORREF expected;
    };
    // Weight trunc(opacity x 256) of 256: 50 % gives (255 x 128) >> 8.
    for (const Case& c : {Case{50.0, RGB(127, 127, 127)}, Case{100.0, kBlack}, Case{0.0, kWhite},
                          Case{-20.0, kWhite}}) {
        ImageHold target = NewPlainImage(4, 3, kWhite);
        ImageHold source = NewPlainImage(4, 3, kBlack);
        ASSERT_TRUE(target && source);
        DrawingInstance instance;
        // The first image is changed in place; the second is the one blended into it.
        instance->MixImage(target.get(), source.get(), c.percent);
        const auto pixels = ReadPixels(target.get());
        ASSERT_EQ(pixels.colours.size(), 12u);
        for (COLORREF colour : pixels.colours)
            EXPECT_EQ(colour, c.expected) << c.percent;
    }
}

// The 2 x 2 source lies at the target's top-left corner, without stretching. (1, 1) is its last
// pixel; (2, 1) and (1, 2) are the first ones beyond it to the right and below, and keep the
// target's white.
TEST(MixImage, ASmallerSourceBlendsOnlyWhereItLies) {
    ImageHold target = NewPlainImage(4, 4, kWhite);
    ImageHold source = NewPlainImage(2, 2, kBlack);
    DrawingInstance instance;
    instance->MixImage(target.get(), source.get(), 100.0);
    const auto pixels = ReadPixels(target.get());
    EXPECT_EQ(pixels.At(1, 1), kBlack);
    EXPECT_EQ(pixels.At(2, 1), kWhite);
    EXPECT_EQ(pixels.At(1, 2), kWhite);
}

TEST(MixImage, WithItselfOrWithoutSourceChangesNothing) {
    ImageHold target = NewImage(3, 1, [](int32_t x, int32_t) { return RGB(x * 100, 0, 0); });
    const auto before = ReadPixels(target.get());
    DrawingInstance instance;
    instance->MixImage(target.get(), target.get(), 50.0);
    instance->MixImage(target.get(), nullptr, 50.0);
    instance->MixImage(nullptr, target.get(), 50.0);
    // One comparison covers the three calls, since target is the image passed to each of them.
    EXPECT_EQ(ReadPixels(target.get()).colours, before.colours);
}

// ---- Blur

// Left half black, right half white: blurring shows as greys along the edge at x = 30.
COLORREF HalfBlack(int32_t x, int32_t) {
    return x < 30 ? kBlack : kWhite;
}

bool bIsGrey(COLORREF colour) {
    // True for any colour but pure black and pure white. That is enough to detect blurring because
    // the source image holds just those two.
    return colour != kBlack && colour != kWhite;
}

TEST(BlurImage, SoftensTheWholeImage) {
    ImageHold image = NewImage(60, 20, HalfBlack);
    DrawingInstance instance;
    instance->BlurImage(image.get(), 3);
    const auto pixels = ReadPixels(image.get());
    // 29 and 30 are the columns on either side of the edge. Row 0 is checked too, so the blur must
    // reach the border of the image.
    EXPECT_TRUE(bIsGrey(pixels.At(29, 10)));
    EXPECT_TRUE(bIsGrey(pixels.At(30, 0)));
    EXPECT_EQ(pixels.At(2, 10), kBlack) << "far from the edge";
}

TEST(BlurRectangle, BlursInsideOnlyAndLeavesLaterDrawingUnclipped) {
    ImageHold image = NewImage(60, 60, HalfBlack);
    DrawingInstance instance;
    instance->BlurRectangleArea(image.get(), 10, 10, 50, 50, 10);
    const auto pixels = ReadPixels(image.get());
    EXPECT_TRUE(bIsGrey(pixels.At(29, 30)));
    EXPECT_TRUE(bIsGrey(pixels.At(30, 30)));
    // Rows 9 and 50 touch the blurred area from outside, which makes the bottom coordinate 50
    // exclusive. The samples sit on the black-white edge, where blurring that spilled over would
    // turn them grey.
    for (int32_t y : {0, 5, 9, 50, 55}) {
        EXPECT_EQ(pixels.At(29, y), kBlack) << "outside the rectangle, row " << y;
        EXPECT_EQ(pixels.At(30, y), kWhite) << "outside the rectangle, row " << y;
    }
    // A later rectangle across the top (outside the blurred area) still lands.
    const PackedColour red = qx_test::Packed(kRed);
    // The blur confines its drawing to the rectangle. If that clip stayed on the image, this paint
    // in rows 0-7 would be cut away, as the blurred area starts at row 10.
    instance->PaintRectangle(image.get(), 0, 0, 60, 8, &red, &red, nullptr, nullptr, nullptr);
    const auto after = ReadPixels(image.get());
    EXPECT_EQ(after.At(3, 3), kRed);
    EXPECT_EQ(after.At(55, 3), kRed);
}

TEST(BlurRectangle, AnAreaOffThePictureOrWithoutPictureDoesNothing) {
    ImageHold image = NewImage(20, 20, [](int32_t x, int32_t) { return x < 10 ? kBlack : kWhite; });
    const auto before = ReadPixels(image.get());
    DrawingInstance instance;
    instance->BlurRectangleArea(image.get(), 100, 100, 120, 120, 5);
    // Reversed corners together with a strength of 0; the pair must leave the pixels alone.
    instance->BlurRectangleArea(image.get(), 15, 15, 5, 5, 0);
    EXPECT_EQ(ReadPixels(image.get()).colours, before.colours);
    ImageHold empty(CZEPImage::pCreate(nullptr));
    instance->BlurRectangleArea(empty.get(), 0, 0, 10, 10, 5);
    instance->BlurRectangleArea(nullptr, 0, 0, 10, 10, 5);
    // Covers the four calls above: an area with nothing to blur, an image without picture and a
    // null image are passed over silently.
    EXPECT_FALSE(instance->pGetError()->bIsError());
}

TEST(BlurPolygon, BlursInsideThePolygonOnly) {
    ImageHold image = NewImage(60, 60, HalfBlack);
    DrawingInstance instance;
    // A triangle whose left edge leaves the top of the black-white edge outside.
    TestPolygone triangle({{10, 50}, {50, 50}, {50, 10}});
    // The slanted side is the line x + y = 60, with the inside where the sum is larger. (30, 45)
    // gives 75 and is blurred; (29, 15) gives 44 and is not, although it lies within the
    // triangle's bounding box. A blur of the whole box would fail there.
    instance->BlurPolygonArea(image.get(), &triangle, 8);
    const auto pixels = ReadPixels(image.get());
    EXPECT_TRUE(bIsGrey(pixels.At(30, 45)));
    EXPECT_TRUE(bIsGrey(pixels.At(29, 45)));
    EXPECT_EQ(pixels.At(29, 15), kBlack) << "above the slanted edge";
    EXPECT_EQ(pixels.At(30, 15), kWhite) << "above the slanted edge";
    // The clip is gone afterwards.
    const PackedColour red = qx_test::Packed(kRed);
    // This corner lies outside the triangle, so a leftover polygon clip would hide the red.
    instance->PaintRectangle(image.get(), 0, 0, 10, 10, &red, &red, nullptr, nullptr, nullptr);
    EXPECT_EQ(ReadPixels(image.get()).At(5, 5), kRed);
}

TEST(BlurPolygon, RefusesTooManyPoints) {
    ImageHold image = NewPlainImage(10, 10, kWhite);
    DrawingInstance instance;
    TestPolygone huge(std::vector<POINT>(100001, POINT{1, 1}));
    instance->BlurPolygonArea(image.get(), &huge, 3);
    EXPECT_EQ(instance->pGetError()->nGetErrorNumber(), 610007u);
    // The error stays set until cleared; without this the last check would still see the refusal
    // of the huge polygon.
    instance->pGetError()->Clear();
    // No points and no polygon at all are both ignored without an error, unlike too many points.
    TestPolygone none({});
    instance->BlurPolygonArea(image.get(), &none, 3);
    instance->BlurPolygonArea(image.get(), nullptr, 3);
    EXPECT_FALSE(instance->pGetError()->bIsError());
}

}  // namespace
