// Framed rectangles through the runner and the real module: the current pen and brush without
// frame and Fond, frames with and without Trait sides, hidden style-0 sides, dash-dot sides,
// and the box the window is asked to repaint.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/components/image_control.h"
#include "host/run/script_runner.h"
#include "host/run/script_session.h"
#include "script_run.h"

namespace {

using qx_test::RunResult;
using qx_test::RunScript;

// A white 60 x 40 Image `d`, being drawn on.
const char* const kWhiteImage =
    "d = new Image\nd.width = 60\nd.height = 40\nbegin_drawing(d)\n"
    "rectangle(0, 0, 60, 40, 0xFFFFFF, 0xFFFFFF)\n";

// A Trait `name` of the colour, thickness and style code.
std::string Side(const std::string& name, const char* colour, int thickness, int style) {
    return name + " = new Trait\n" + name + ".thickness = " + std::to_string(thickness) + "\n" +
           name + ".colour.colour = " + colour + "\n" + name + ".style = " + std::to_string(style) +
           "\n";
}

std::string Draw(const std::string& script) {
    const RunResult result = RunScript(kWhiteImage + script);
    EXPECT_EQ(result.status, qxrun::kScriptOk) << result.err;
    return result.out;
}

}  // namespace

TEST(FramedRectangleScripts, WithoutFrameTheCurrentPenDrawsAndTheCurrentBrushFills) {
    EXPECT_EQ(Draw("pen(d, 0x0000FF, 0, 3)\nbrush(d, 0x00FF00)\n"
                   "framed_rectangle(d, box(10, 10, 50, 30))\n"
                   "print(pixel_colour(d, 30, 20), pixel_colour(d, 11, 20), pixel_colour(d, 30, "
                   "28), pixel_colour(d, 5, 5))\n"),
              "65280 255 255 16777215\n");
}

TEST(FramedRectangleScripts, FrameSidesDecideTheOutline) {
    const std::string fond = "g = new Fond\ng.colour.colour = 0x00FF00\n";
    const std::string probes =
        "print(pixel_colour(d, 30, 10), pixel_colour(d, 10, 20), pixel_colour(d, 30, 29), "
        "pixel_colour(d, 49, 20), pixel_colour(d, 30, 20))\n";
    // A frame without Trait objects: only the background.
    EXPECT_EQ(Draw(fond +
                   "f = frame(0, 0, 0, 0, 0, 0, 0, 0)\n"
                   "framed_rectangle(d, box(10, 10, 50, 30), f, g)\n" +
                   probes),
              "65280 65280 65280 65280 65280\n");
    // Red top and blue right sides; the left side's style code 0 hides it.
    EXPECT_EQ(Draw(fond + Side("top", "0x0000FF", 2, 1) + Side("left", "0x0000FF", 2, 0) +
                   Side("right", "0xFF0000", 2, 1) +
                   "f = frame(top, left, 0, right, 0, 0, 0, 0)\n"
                   "framed_rectangle(d, box(10, 10, 50, 30), f, g)\n" +
                   probes),
              "255 65280 65280 16711680 65280\n");
}

TEST(FramedRectangleScripts, StyleNineGivesADashDotSide) {
    // Dash-dot of a 2-pixel side: 6 on, 4 off, 2 on, 4 off from the left end.
    const std::string out =
        Draw(Side("top", "0x000000", 2, 9) +
             "f = frame(top, 0, 0, 0, 0, 0, 0, 0)\n"
             "framed_rectangle(d, box(10, 10, 50, 30), f)\n"
             "print(pixel_colour(d, 12, 10), pixel_colour(d, 18, 10), pixel_colour(d, 20, 10), "
             "pixel_colour(d, 23, 10), pixel_colour(d, 26, 10))\n");
    EXPECT_EQ(out, "0 16777215 0 16777215 0\n");
}

TEST(FramedRectangleScripts, RoundedCornersAndTheRepaintedBox) {
    qxrun::ScriptSession session;
    std::string error;
    ASSERT_TRUE(session.Open(QX_MODULE_PATH, &error)) << error;
    std::ostringstream out;
    std::ostringstream err;
    qxrun::ScriptRunner runner(session.Module(), out, err);
    std::istringstream in("d = new_window(60, 40)\nbegin_drawing(d)\npen(d, 0x0000FF, 0, 4)\n" +
                          Side("top", "0x0000FF", 2, 1) +
                          "k = new Coin\nk.width = 8\nk.height = 8\n"
                          "f = frame(top, 0, 0, 0, k, 0, 0, 0)\n"
                          "framed_rectangle(d, box(30, 20, 10, 10), f)\n"
                          "print(window_pixel(d, 10, 10), window_pixel(d, 20, 10))\n");
    ASSERT_EQ(runner.Run(in), qxrun::kScriptOk) << err.str();
    // The rounded corner leaves its outside alone; the side starts after the corner.
    EXPECT_EQ(out.str(), "16777215 255\n");
    const auto found = runner.Variables().find("d");
    ASSERT_NE(found, runner.Variables().end());
    const auto* window = std::get_if<qxrun::ScriptWindow>(&found->second);
    ASSERT_NE(window, nullptr);
    // With a frame colour the margin is 1 + 2 around the normalised rectangle.
    ASSERT_EQ(window->control->InvalidateCount(), 2);
    const qxhost::InvalidationRecord& box = window->control->Invalidations()[1];
    EXPECT_FALSE(box.whole);
    EXPECT_EQ(box.box.left, 7);
    EXPECT_EQ(box.box.top, 7);
    EXPECT_EQ(box.box.right, 33);
    EXPECT_EQ(box.box.bottom, 23);
}

TEST(FramedRectangleScripts, FrameTakesEachPartOnce) {
    const RunResult result = RunScript("t = new Trait\nf = frame(t, t, 0, 0, 0, 0, 0, 0)\n");
    EXPECT_NE(result.status, qxrun::kScriptOk);
    EXPECT_NE(result.err.find("one place"), std::string::npos) << result.err;
}

TEST(FramedRectangleScripts, GradientFondFillsWithItsDegrade) {
    // Red at the top to blue at the bottom: the top row red, the last row nearly blue, the
    // middle row half-way at both ends of it, outside untouched. GDI+ blends the gradient on a
    // transparent Image: channels within a few steps of the ends.
    std::istringstream out(
        Draw("g = new Fond\ng.style = 3\ng.gradient.colour1.colour = 0x0000FF\n"
             "g.gradient.colour2.colour = 0xFF0000\n"
             "f = frame(0, 0, 0, 0, 0, 0, 0, 0)\n"
             "framed_rectangle(d, box(10, 10, 50, 30), f, g)\n"
             "print(pixel_colour(d, 10, 10), pixel_colour(d, 49, 29), pixel_colour(d, 30, "
             "20), pixel_colour(d, 30, 10), pixel_colour(d, 10, 20), pixel_colour(d, 5, 5))\n"));
    const uint32_t expected[] = {0x0000FF, 0xF2000C, 0x7F007F, 0x0000FF, 0x7F007F, 0xFFFFFF};
    for (const uint32_t colour : expected) {
        uint32_t read = 0;
        ASSERT_TRUE(out >> read);
        for (const int shift : {0, 8, 16}) {
            const int got = static_cast<int>((read >> shift) & 0xFF);
            const int want = static_cast<int>((colour >> shift) & 0xFF);
            EXPECT_NEAR(got, want, 16) << std::hex << read << " for " << colour;
        }
    }
}
