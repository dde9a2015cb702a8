// The frame player of multi-frame GDI+ pictures: made once per loaded image from its frames
// and loop count, each tick selecting the next frame of the time dimension on the window's
// timer.
#include <gtest/gtest.h>

#include "draw/gdiplus_runtime.h"
#include "image/image_animation.h"
#include "image/pictures/gdiplus_picture.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"
#include "platform/win32/window_timers.h"

namespace {

// Red, green and blue frames of 100, 200 and 300 ms, looping for ever.
constexpr char16_t kSteps[] = u"" QX_FIXTURES_DIR "/../../examples/steps.gif";
// Three frames, loop count 3.
constexpr char16_t kCounted[] = u"" QX_FIXTURES_DIR "/gif/pillow_anim.gif";

class GdiplusAnimation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bStartGdiplusOnce());
        const RECT place{0, 0, 30, 20};
        window = QxCreateStandInWindow(&place, &place);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }

    // The colour of the shown frame's top-left pixel.
    ARGB Shown(CGdiplusPicture& picture) {
        ARGB colour = 0;
        GdipBitmapGetPixel(static_cast<GpBitmap*>(picture.pGetGdiplusImage()), 0, 0, &colour);
        return colour;
    }

    HWND window = nullptr;
};

TEST_F(GdiplusAnimation, TicksSelectTheNextFrameAndSetTheTimerAgain) {
    CGdiplusPicture picture(nullptr);
    ASSERT_TRUE(picture.bLoadFromFile(kSteps, 0, nullptr));
    CImageAnimation* animation = picture.pGetAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(picture.pGetAnimation(), animation);  // made once
    EXPECT_EQ(animation->nGetFrameCount(), 3);
    EXPECT_TRUE(animation->bGetLoop());  // loop count 0
    EXPECT_EQ(animation->nGetDefaultDuration(), 100u);

    ASSERT_EQ(animation->Start(window, 9, 0), 9u);
    EXPECT_EQ(Shown(picture), 0xFFFF0000u);
    QxTakeInvalidatedRects(window, nullptr, 0);
    const ARGB order[] = {0xFF00A000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF00A000u};
    for (const ARGB colour : order) {
        EXPECT_EQ(animation->Rearm(9, nullptr, 0), 1);  // no target image is needed
        EXPECT_EQ(Shown(picture), colour);
        UINT_PTR id = 0;
        UINT interval = 0;
        ASSERT_EQ(QxGetWindowTimers(window, &id, &interval, 1), 1);
        EXPECT_EQ(id, 9u);
        EXPECT_EQ(interval, 100u);
        RECT invalidated{};
        ASSERT_EQ(QxTakeInvalidatedRects(window, &invalidated, 1), 1);
        EXPECT_EQ(invalidated.right, 30);  // the whole window
        EXPECT_EQ(invalidated.bottom, 20);
    }
    animation->Stop();
}

TEST_F(GdiplusAnimation, ACountedLoopEndsWithoutATimer) {
    CGdiplusPicture picture(nullptr);
    ASSERT_TRUE(picture.bLoadFromFile(kCounted, 0, nullptr));
    CImageAnimation* animation = picture.pGetAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(animation->bGetLoop());
    ASSERT_NE(animation->Start(window, 4, 0), 0u);
    animation->Rearm(4, nullptr, 0);
    animation->Rearm(4, nullptr, 0);
    EXPECT_EQ(animation->nGetCurrentFrame(), 3);
    EXPECT_EQ(QxGetWindowTimers(window, nullptr, nullptr, 0), 1);
    animation->Rearm(4, nullptr, 0);  // the end: the frame stays, no timer
    EXPECT_EQ(animation->nGetCurrentFrame(), 3);
    EXPECT_EQ(QxGetWindowTimers(window, nullptr, nullptr, 0), 0);
    // A new load drops the player with its timer.
    ASSERT_NE(animation->Start(window, 4, 0), 0u);
    ASSERT_TRUE(picture.bLoadFromFile(kSteps, 0, nullptr));
    EXPECT_EQ(QxGetWindowTimers(window, nullptr, nullptr, 0), 0);
    EXPECT_NE(picture.pGetAnimation(), nullptr);
}

TEST_F(GdiplusAnimation, OneFrameHasNoPlayerUntilTheNextLoad) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    CGdiplusPicture picture(nullptr);
    picture.SetImage(bitmap);
    EXPECT_EQ(picture.pGetAnimation(), nullptr);
    EXPECT_EQ(picture.pGetAnimation(), nullptr);
    CGdiplusPicture empty(nullptr);
    EXPECT_EQ(empty.pGetAnimation(), nullptr);
    ASSERT_TRUE(picture.bLoadFromFile(kSteps, 0, nullptr));
    EXPECT_NE(picture.pGetAnimation(), nullptr);
}

}  // namespace
