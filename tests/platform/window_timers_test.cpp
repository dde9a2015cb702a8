// Window timers on the virtual clock, window properties and recorded invalidation.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"
#include "platform/win32/window_timers.h"

namespace {

// Record is static to fit the handler signature, so it finds its Ticks through the context
// pointer. Storing the clock with each id lets a test check when a timer fired as well as in what
// order.
struct Ticks {
    std::vector<std::pair<UINT_PTR, ULONGLONG>> seen;  // id, clock
    static void Record(void* context, HWND, UINT message, WPARAM id, LPARAM) {
        if (message == WM_TIMER)
            static_cast<Ticks*>(context)->seen.push_back({id, QxGetTimerClock()});
    }
};

// The clock is not reset between tests, so start is taken in SetUp and expected times are counted
// from it. The window holds a pointer to ticks; TearDown destroys the window while that member
// still exists.
class WindowTimers : public ::testing::Test {
protected:
    void SetUp() override {
        const RECT frame{0, 0, 40, 30};
        // One rectangle serves as frame and client area, so the client area is the full 40 x 30.
        window = QxCreateStandInWindow(&frame, &frame);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QxSetWindowMessageHandler(window, &Ticks::Record, &ticks));
        start = QxGetTimerClock();
    }
    void TearDown() override { DestroyWindow(window); }
    HWND window = nullptr;
    Ticks ticks;
    ULONGLONG start = 0;
};

TEST_F(WindowTimers, FireInDueOrderOnlyWhenTheClockAdvances) {
    ASSERT_EQ(SetTimer(window, 7, 30, nullptr), 7u);
    ASSERT_EQ(SetTimer(window, 8, 20, nullptr), 8u);
    EXPECT_TRUE(ticks.seen.empty());
    // Within 60 ms timer 8 is due at 20, 40 and 60 and timer 7 at 30 and 60, five messages in all.
    // In the tie at 60, timer 7 comes first; it was set earlier and has the lower id.
    EXPECT_EQ(QxAdvanceTimerClock(60), 5);
    const std::vector<std::pair<UINT_PTR, ULONGLONG>> expected{
        {8, start + 20}, {7, start + 30}, {8, start + 40}, {7, start + 60}, {8, start + 60}};
    EXPECT_EQ(ticks.seen, expected);
    EXPECT_TRUE(KillTimer(window, 7));
    EXPECT_FALSE(KillTimer(window, 7));
    EXPECT_TRUE(KillTimer(window, 8));
    EXPECT_EQ(QxAdvanceTimerClock(100), 0);
}

TEST_F(WindowTimers, SettingAnIdAgainReplacesItAndIntervalsAreClamped) {
    ASSERT_NE(SetTimer(window, 1, 500, nullptr), 0u);
    // The same window and id address the same timer, so the 500 ms interval is replaced, and 0 is
    // raised to the minimum of 10.
    ASSERT_NE(SetTimer(window, 1, 0, nullptr), 0u);
    ASSERT_NE(SetTimer(window, 2, 0xFFFFFFFFu, nullptr), 0u);
    UINT_PTR ids[4]{};
    UINT intervals[4]{};
    ASSERT_EQ(QxGetWindowTimers(window, ids, intervals, 4), 2);
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(intervals[0], 10u);
    EXPECT_EQ(intervals[1], 0x7FFFFFFFu);
    // Timer 1 fires at 10 and 20. With the old 500 ms interval it would not fire at all in this
    // span.
    EXPECT_EQ(QxAdvanceTimerClock(25), 2);
    EXPECT_EQ(SetTimer(nullptr, 3, 10, nullptr), 0u);
    // Destroying the window drops its timers too. A new window is made at the end so that TearDown
    // has a live one to destroy.
    DestroyWindow(window);
    EXPECT_EQ(QxGetWindowTimers(window, nullptr, nullptr, 0), 0);
    const RECT frame{0, 0, 40, 30};
    window = QxCreateStandInWindow(&frame, &frame);
}

TEST_F(WindowTimers, PropertiesCarryHandleValues) {
    EXPECT_EQ(GetPropW(window, u"QXSlowFactor"), nullptr);
    ASSERT_TRUE(SetPropW(window, u"QXSlowFactor", reinterpret_cast<HANDLE>(3)));
    EXPECT_EQ(GetPropW(window, u"QXSlowFactor"), reinterpret_cast<HANDLE>(3));
    EXPECT_EQ(GetPropW(window, u"Other"), nullptr);
    // Removal hands back the stored value, which lets the caller free what it refers to; here it
    // is just the number 3 carried as a handle.
    EXPECT_EQ(RemovePropW(window, u"QXSlowFactor"), reinterpret_cast<HANDLE>(3));
    EXPECT_EQ(GetPropW(window, u"QXSlowFactor"), nullptr);
    EXPECT_FALSE(SetPropW(nullptr, u"QXSlowFactor", reinterpret_cast<HANDLE>(3)));
}

TEST_F(WindowTimers, InvalidatedRectanglesAreRecorded) {
    const RECT part{2, 3, 10, 12};
    ASSERT_TRUE(InvalidateRect(window, &part, FALSE));
    // A null rectangle stands for the whole client area and is recorded as {0, 0, 40, 30}. It
    // covers the first one, yet both are kept, in call order and unmerged.
    ASSERT_TRUE(InvalidateRect(window, nullptr, FALSE));
    RECT rects[4]{};
    ASSERT_EQ(QxTakeInvalidatedRects(window, rects, 4), 2);
    EXPECT_TRUE(EqualRect(&rects[0], &part));
    const RECT whole{0, 0, 40, 30};
    EXPECT_TRUE(EqualRect(&rects[1], &whole));
    // Taking the rectangles empties the record, so a second call finds none.
    EXPECT_EQ(QxTakeInvalidatedRects(window, rects, 4), 0);
}

}  // namespace
