// Frame orders, intervals with the slow factor, named parameters and the parameter block.
#include "image/image_animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"
#include "platform/win32/window_timers.h"

namespace {

struct OrderCase {
    const char* name;
    int frames;
    bool loop, reverse, twoWays;
    std::vector<int> shown;  // the first frame, then one per bAdvance; 0 where it answers false
};

std::vector<int> Shown(CImageAnimation& animation, size_t steps) {
    std::vector<int> shown{animation.nGetCurrentFrame()};
    while (shown.size() < steps)
        shown.push_back(animation.bAdvance() ? animation.nGetCurrentFrame() : 0);
    return shown;
}

TEST(ImageAnimation, FrameOrders) {
    const std::vector<OrderCase> cases{
        {"loop", 4, true, false, false, {1, 2, 3, 4, 1, 2, 3}},
        {"reverse loop", 4, true, true, false, {4, 3, 2, 1, 4, 3}},
        {"two-ways loop", 3, true, false, true, {1, 2, 3, 2, 1, 2, 3, 2}},
        {"two-ways reverse", 3, true, true, true, {3, 2, 1, 2, 3, 2, 1}},
        {"loop off", 4, false, false, false, {1, 2, 3, 4, 0, 0}},
        {"two-ways loop off", 3, false, false, true, {1, 2, 3, 2, 1, 0}},
        {"one frame", 1, true, false, false, {1, 1, 1}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CImageAnimation animation;
        animation.SetLoop(c.loop);
        animation.SetReverse(c.reverse);
        animation.SetTwoWays(c.twoWays);
        animation.SetFrameCount(c.frames);
        EXPECT_EQ(Shown(animation, c.shown.size()), c.shown);
    }
}

TEST(ImageAnimation, EndTest) {
    CImageAnimation animation;
    EXPECT_FALSE(animation.bIsAnimated());
    EXPECT_TRUE(animation.bIsAtEnd());
    animation.SetLoop(false);
    animation.SetTwoWays(true);
    animation.SetFrameCount(3);
    std::vector<bool> atEnd;
    for (int i = 0; i < 5; ++i) {
        atEnd.push_back(animation.bIsAtEnd());
        animation.bAdvance();
    }
    // 1 2 3 (the turn, not the end) 2 1: only the last frame of the way back ends it.
    EXPECT_EQ(atEnd, (std::vector<bool>{false, false, false, false, true}));
    animation.SetLoop(true);
    EXPECT_FALSE(animation.bIsAtEnd());
}

TEST(ImageAnimation, DurationsReachEveryRecord) {
    CImageAnimation animation;
    EXPECT_EQ(animation.nGetInterval(), 300u);
    animation.SetFrameCount(5);
    animation.SetDuration(50);
    ASSERT_EQ(animation.rGetFrames().size(), 5u);
    for (const auto& frame : animation.rGetFrames()) {
        EXPECT_EQ(frame.duration, 50u);
        EXPECT_EQ(frame.colour, 0xFF00FFu);
    }
    animation.SetParameterValue(3, 250);
    EXPECT_EQ(animation.nGetDefaultDuration(), 250u);
    EXPECT_EQ(animation.rGetFrames().back().duration, 250u);
    animation.pGetFrame(1)->duration = 40;
    animation.bAdvance();
    EXPECT_EQ(animation.nGetInterval(), 40u);
    animation.SetTypeParameter(1, 2);
    animation.SetTypeParameter(0, 4);
    EXPECT_EQ(animation.nGetFrameCount(), 8);
}

class AnimationWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const RECT frame{0, 0, 20, 20};
        window = QxCreateStandInWindow(&frame, &frame);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }
    HWND window = nullptr;
};

TEST_F(AnimationWindow, SlowFactorMultipliesTheIntervalAndSaturates) {
    CImageAnimation animation;
    EXPECT_EQ(animation.Start(window, 5, 0), 0u);  // one frame: no timer
    EXPECT_EQ(QxGetWindowTimers(window, nullptr, nullptr, 0), 0);
    animation.SetDefaultDuration(100);
    animation.SetFrameCount(3);
    ASSERT_TRUE(SetPropW(window, u"QXSlowFactor", reinterpret_cast<HANDLE>(3)));
    ASSERT_EQ(animation.Start(window, 5, 0), 5u);
    UINT_PTR id = 0;
    UINT interval = 0;
    ASSERT_EQ(QxGetWindowTimers(window, &id, &interval, 1), 1);
    EXPECT_EQ(id, 5u);
    EXPECT_EQ(interval, 300u);
    animation.SetSlowFactor(0x40000000);
    EXPECT_EQ(animation.nGetInterval(), 0x7FFFFFFFu);
    animation.SetSlowFactor(0);
    EXPECT_EQ(animation.nGetSlowFactor(), 1);
    animation.Stop();
    EXPECT_EQ(QxGetWindowTimers(window, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetPropW(window, u"QXSlowFactor"), nullptr);
    EXPECT_EQ(animation.nGetSlowFactor(), 1);
}

TEST(ImageAnimation, ParametersByNameInBothLanguages) {
    const std::vector<std::pair<std::u16string_view, int>> names{
        {u"durée", 3},        {u"DURÉE", 3},       {u"Duration", 3},
        {u"boucle", 0},       {u"LOOP", 0},        {u"Inverse", 1},
        {u"two-ways", 2},     {u"AllerRetour", 2}, {u"NumberOfImagesY", 5},
        {u"nombreimagex", 4}, {u"Step", -1},       {u"", -1},
    };
    for (const auto& [name, index] : names)
        EXPECT_EQ(CImageAnimation::nFindParameter(name), index);
    CImageAnimation animation;
    int32_t value = -1;
    EXPECT_FALSE(animation.bGetParameterValue(6, &value));
    animation.SetParameterValue(6, 9);  // ignored
    animation.SetParameterValue(1, 1);
    ASSERT_TRUE(animation.bGetParameterValue(1, &value));
    EXPECT_EQ(value, 1);
}

TEST(ImageAnimation, TargetGridAndFrame) {
    CImageAnimation animation;
    animation.SetTypeParameter(0, 3);
    animation.SetTypeParameter(2, 2);
    animation.SetTypeParameter(3, 1);
    animation.bAdvance();
    ASSERT_EQ(animation.nGetCurrentFrame(), 2);
    const CImageAnimation::Target target = animation.GetTarget();
    EXPECT_EQ(target.columns, 6);
    EXPECT_EQ(target.rows, 1);
    EXPECT_EQ(target.frame, 4);
}

std::vector<uint8_t> Words(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int s = 0; s < 32; s += 8)
            bytes.push_back(static_cast<uint8_t>(w >> s));
    return bytes;
}

TEST(ImageAnimation, ParameterBlockRoundTrip) {
    CImageAnimation fresh;
    EXPECT_EQ(fresh.WriteParameters(), Words({0, 36, 0, 20, 0, 1, 0, 300, 1, 1}));

    CImageAnimation read;
    // A later version's longer block: the extra words are skipped.
    const std::vector<uint8_t> longer = Words({0, 44, 0, 24, 1, 0, 1, 120, 99, 3, 2, 77, 88});
    ASSERT_TRUE(read.bReadParameters(longer.data(), longer.size()));
    EXPECT_TRUE(read.bGetTwoWays());
    EXPECT_FALSE(read.bGetLoop());
    EXPECT_TRUE(read.bGetReverse());
    EXPECT_EQ(read.nGetDefaultDuration(), 120u);
    EXPECT_EQ(read.WriteParameters(), Words({0, 36, 0, 20, 1, 0, 1, 120, 3, 2}));
    EXPECT_EQ(read.nGetFrameCount(), 1);  // images X and Y are read as they are

    // Cut inside the duration: what came before is read, the rest keeps its value.
    CImageAnimation cut;
    std::vector<uint8_t> truncated = Words({0, 36, 0, 20, 1, 0, 0, 500});
    truncated.resize(truncated.size() - 2);
    EXPECT_FALSE(cut.bReadParameters(truncated.data(), truncated.size()));
    EXPECT_TRUE(cut.bGetTwoWays());
    EXPECT_FALSE(cut.bGetLoop());
    EXPECT_EQ(cut.nGetDefaultDuration(), 300u);

    // Sizes past the data are clamped to it.
    const std::vector<uint8_t> huge = Words({0, 0xFFFFFFF0, 0, 0xFFFFFFF0, 0, 1, 0, 70});
    CImageAnimation clamped;
    EXPECT_FALSE(clamped.bReadParameters(huge.data(), huge.size()));
    EXPECT_EQ(clamped.nGetDefaultDuration(), 70u);
}

}  // namespace
