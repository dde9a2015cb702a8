// Text and fonts through the runner and the real module: font values made by font_value, text
// on an Image and on a window, inverted text drawn twice, and the built-in's errors.
#include <gtest/gtest.h>

#include <string>

#include "script_run.h"

namespace {

using qx_test::RunResult;
using qx_test::RunScript;

TEST(TextScripts, FontValueColourAndTextOnAnImage) {
    const RunResult result = RunScript(
        "d = new Image\nd.width = 120\nd.height = 40\nbegin_drawing(d)\n"
        "rectangle(0, 0, 120, 40, 0xFFFFFF, 0xFFFFFF)\n"
        "f = font_value(\"Liberation Sans\", 20, 8, 0, 0x0000FF)\n"
        "print(f)\n"
        "font(d, f)\n"
        "text(d, 2, 2, \"IIII\")\n"
        "print(pixel_colour(d, 5, 12), pixel_colour(d, 100, 30))\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // The font value's colour became the pen, which text without a colour draws with; the
    // stem of the first "I" of a bold 20-point face covers (5, 12).
    EXPECT_EQ(result.out, "<font Liberation Sans 20>\n255 16777215\n");
}

TEST(TextScripts, XorTextTwiceOnAWindowRestoresIt) {
    const RunResult result = RunScript(
        "w = new_window(80, 30)\nbegin_drawing(w)\n"
        "font(w, \"Liberation Sans\", 16, 8)\nraster_mode(w, 7)\n"
        "text(w, 4, 4, \"XX\", 0xFF0000)\n"
        "a = window_pixel(w, 9, 14)\n"
        "text(w, 4, 4, \"XX\", 0xFF0000)\n"
        "print(a, window_pixel(w, 9, 14))\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "65535 16777215\n");
}

TEST(TextScripts, LetterSpacedRunsSpreadTheirLetters) {
    // An Image's context is a GDI+ one: its runs are GDI+ runs, spaced in points.
    const RunResult result = RunScript(
        "d = new Image\nd.width = 100\nd.height = 60\nbegin_drawing(d, 0x20)\n"
        "rectangle(0, 0, 100, 60, 0xFFFFFF, 0xFFFFFF)\n"
        "font(d, font_value(\"Liberation Sans\", 20, 8, 0, 0, 2, 1, 10))\n"
        "text(d, 2, 40, \"IIII\")\n"
        "print(pixel_colour(d, 70, 30), pixel_colour(d, 30, 30))\n"
        "rectangle(0, 0, 100, 60, 0xFFFFFF, 0xFFFFFF)\n"
        "font(d, font_value(\"Liberation Sans\", 20, 8, 0, 0))\n"
        "text(d, 2, 40, \"IIII\")\n"
        "print(pixel_colour(d, 70, 30), pixel_colour(d, 30, 30))\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // Stems 8 pixels apart, 13 1/3 more with 10 points of spacing: the fourth stands at 68-72,
    // not 28-31.
    EXPECT_EQ(result.out, "0 16777215\n16777215 0\n");
}

TEST(TextScripts, FontValueArguments) {
    struct Case {
        const char* call;
        const char* error;
    };
    const Case cases[] = {
        {"font_value(\"Arial\")",
         "font_value takes (face, size [, style [, angle [, colour [, "
         "unit [, scale [, letter spacing]]]]]])"},
        {"font_value(12, 12)", "font_value: the face must be a text"},
        {"font_value(\"Arial\", 12, 0x100)", "font_value: the style is out of range"},
        {"font_value(\"Arial\", 12, 0, 0, 0, 3)", "font_value: the unit is out of range"},
        {"font_value(\"Arial\", 12, 0, 0, 0, 2, 0)", "font_value: the scale is out of range"},
        {"font_value(\"Arial\", 12, 0, 0, 0, 2, \"big\")",
         "font_value: the scale must be a number, not a text"},
        {"font_value(\"Arial\", 12, 0, 0, 0, 2, 1, 5000)",
         "font_value: the letter spacing is out of range"},
    };
    for (const Case& c : cases) {
        const RunResult result = RunScript(std::string("f = ") + c.call + "\n");
        EXPECT_NE(result.status, 0) << c.call;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    }
}

}  // namespace
