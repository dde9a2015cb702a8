// The runner's run_timers: it advances the stand-in clock so that window timers tick.
#include <gtest/gtest.h>

#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"
#include "platform/win32/window_timers.h"
#include "script_run.h"

namespace {

// The context is the address handed to QxSetWindowMessageHandler, here the test's own tick
// counter.
void Count(void* context, HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_TIMER) ++*static_cast<int*>(context);
}

TEST(TimerScripts, RunTimersTicksDueTimers) {
    const RECT place{0, 0, 10, 10};
    HWND window = QxCreateStandInWindow(&place, &place);
    ASSERT_NE(window, nullptr);
    int ticks = 0;
    ASSERT_TRUE(QxSetWindowMessageHandler(window, &Count, &ticks));
    // With a period of 10 the timer falls due at 10, 20 and 30 within the 35 the script advances:
    // three ticks, with 5 left over.
    ASSERT_NE(SetTimer(window, 1, 10, nullptr), 0u);
    const qx_test::RunResult result = qx_test::RunScript("print(run_timers(35))\n");
    EXPECT_EQ(result.status, qxrun::kScriptOk) << result.err;
    EXPECT_EQ(result.out, "3\n");
    EXPECT_EQ(ticks, 3);
    // The handler still holds the address of ticks, so the window goes before that local does.
    DestroyWindow(window);

    const qx_test::RunResult negative = qx_test::RunScript("run_timers(-5)\n");
    EXPECT_NE(negative.status, qxrun::kScriptOk);
    EXPECT_NE(negative.err.find("run_timers"), std::string::npos) << negative.err;
}

}  // namespace
