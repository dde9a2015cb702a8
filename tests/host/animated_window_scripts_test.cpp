// An animated GIF shown on a window: the control routes the window timer's ticks to the image,
// which steps through its frames with their own durations and loops; the window's pixels show
// each frame in turn.
#include <gtest/gtest.h>

#include <string>

#include "script_run.h"

namespace {

const std::string kExamples = std::string(QX_FIXTURES_DIR) + "/../../examples/";

// steps.gif: 24 x 16 frames red, green and blue (100, 200 and 300 ms), each with a white
// square at x 2, 9 or 16 (to 7, 14, 21), y 5 to 10.
TEST(AnimatedWindowScripts, FramesFollowTheClock) {
    const qx_test::RunResult result = qx_test::RunScript(
        "w = new_window(30, 20)\n"
        "print(show_image(w, \"" +
        kExamples +
        "steps.gif\"))\n"
        "print(window_pixel(w, 0, 0), window_pixel(w, 4, 7), window_pixel(w, 25, 7))\n"
        "print(run_timers(99), window_pixel(w, 0, 0))\n"
        "print(run_timers(1), window_pixel(w, 0, 0), window_pixel(w, 11, 7), window_pixel(w, 4, "
        "7))\n"
        "print(run_timers(199), window_pixel(w, 0, 0))\n"
        "print(run_timers(1), window_pixel(w, 0, 0), window_pixel(w, 18, 7))\n"
        "print(run_timers(300), window_pixel(w, 0, 0), window_pixel(w, 4, 7))\n"
        // Shown again: one animation, started afresh.
        "print(show_image(w, \"" +
        kExamples + "steps.gif\"), run_timers(100), window_pixel(w, 0, 0))\n");
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    const std::string red = "255", green = "40960", blue = "16711680", white = "16777215";
    EXPECT_EQ(result.out, "3\n" + red + " " + white + " " + white + "\n" +  // first frame, outside
                              "0 " + red + "\n" +                           // not yet due
                              "1 " + green + " " + white + " " + green + "\n" + "0 " + green +
                              "\n" +                              //
                              "1 " + blue + " " + white + "\n" +  //
                              "1 " + red + " " + white + "\n" +   // looped
                              "3 1 " + green + "\n");
}

TEST(AnimatedWindowScripts, StillImagesAndFailures) {
    const qx_test::RunResult still = qx_test::RunScript(
        "w = new_window(10, 10)\n"
        "print(show_image(w, \"" +
        kExamples + "photo.png\"), run_timers(1000))\n");
    ASSERT_EQ(still.status, qxrun::kScriptOk) << still.err;
    EXPECT_EQ(still.out, "1 0\n");

    // The bytes of a buffer: a drawing saved into memory.
    const qx_test::RunResult bytes = qx_test::RunScript(
        "img = new Image\nimg.width = 8\nimg.height = 6\nbegin_drawing(img)\n"
        "rectangle(0, 0, 8, 6, 0x3080F0, 0x3080F0)\nend_drawing()\n"
        "w = new_window(12, 12)\n"
        "print(show_image(w, save_gif(img, \"*EN MEMOIRE*\")), window_pixel(w, 2, 2), "
        "window_pixel(w, 10, 10))\n");
    ASSERT_EQ(bytes.status, qxrun::kScriptOk) << bytes.err;
    EXPECT_EQ(bytes.out, "1 " + std::to_string(0x3080F0) + " 16777215\n");

    for (const std::string call :
         {"show_image(w, \"no such file.gif\")", "show_image(w, 3)", "show_image(\"steps.gif\")"}) {
        const qx_test::RunResult failed =
            qx_test::RunScript("w = new_window(10, 10)\n" + call + "\n");
        EXPECT_NE(failed.status, qxrun::kScriptOk) << call;
        EXPECT_NE(failed.err.find("show_image"), std::string::npos) << failed.err;
    }
}

}  // namespace
