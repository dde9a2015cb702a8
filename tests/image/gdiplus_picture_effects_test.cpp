// The bitmap-effects object of GDI+ pictures, by the pixels it changes.
#include <gtest/gtest.h>

#include <memory>

#include "draw/bitmap_effects.h"
#include "draw/gdiplus_runtime.h"
#include "foundation/held_reference.h"
#include "gdiplus_test_bytes.h"
#include "image/pictures/gdiplus_picture.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace {

using GdiplusPicturePtr = std::unique_ptr<CGdiplusPicture, PictureRelease>;

// Hands back a picture that already counts one reference, taken here by hand because the smart
// pointer's deleter gives a reference back rather than deleting the object. The null constructor
// argument means no image library is attached.
GdiplusPicturePtr NewPicture() {
    GdiplusPicturePtr picture(new CGdiplusPicture(nullptr));
    picture->AddRef();
    return picture;
}

TEST(GdiplusPictureEffects, MultiplyTheAlphaOfTheBitmapAndRefuseShallowOnes) {
    ASSERT_TRUE(bStartGdiplusOnce());
    const int32_t alphaOnly[] = {8};
    const int32_t needsDepth[] = {2};
    {
        GdiplusPicturePtr picture = NewPicture();
        // A picture that has no image yet yields no effects object, even when no codes are passed.
        EXPECT_EQ(picture->pCreateBitmapEffects(nullptr, 0, nullptr), nullptr);
        picture->SetImage(pBitmap(2, 1, PixelFormat32bppARGB, {0xFFFF0000, 0x800000FF}));
        Held<CBitmapEffects> effects(picture->pCreateBitmapEffects(alphaOnly, 1, nullptr));
        ASSERT_TRUE(effects);
        // Halving is traced by the checks below: alpha 0xFF gives 127.5 and 0x80 (128) gives 64.
        // The tolerance of 1 leaves room for either rounding.
        ASSERT_TRUE(effects->bMultiplyAlpha(0.5));
        auto* bitmap = static_cast<GpBitmap*>(picture->pGetGdiplusImage());
        ARGB first = 0, second = 0;
        ASSERT_EQ(GdipBitmapGetPixel(bitmap, 0, 0, &first), Ok);
        ASSERT_EQ(GdipBitmapGetPixel(bitmap, 1, 0, &second), Ok);
        EXPECT_NEAR(int(first >> 24), 128, 1);
        // The colour bits must stay as they were; scaling them together with the alpha would
        // darken the red.
        EXPECT_EQ(first & 0xFFFFFF, 0xFF0000u);
        EXPECT_NEAR(int(second >> 24), 64, 1);
    }
    {
        // Fewer than 24 bits: none when the codes ask for the depth.
        GdiplusPicturePtr picture = NewPicture();
        picture->SetImage(pBitmap(2, 1, PixelFormat16bppRGB565, {0xFFFF0000, 0xFF0000FF}));
        EXPECT_EQ(picture->pCreateBitmapEffects(needsDepth, 1, nullptr), nullptr);
        Held<CBitmapEffects> effects(picture->pCreateBitmapEffects(alphaOnly, 1, nullptr));
        ASSERT_TRUE(effects);
        // The effects object exists for this 16-bit picture, so the shallow depth shows only here,
        // as a false answer from the multiplication itself.
        EXPECT_FALSE(effects->bMultiplyAlpha(0.5));
    }
}

}  // namespace
