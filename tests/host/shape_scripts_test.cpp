// The shape functions through the runner and the real module, on an Image and on a window
// (the stand-in image control), with and without an explicit destination: exact pixels, the
// current pen and brush standing in for colours not given, the XOR raster mode, the boxes the
// window is asked to repaint, and the module's image-library side held by the session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/components/image_control.h"
#include "host/components/image_library_side.h"
#include "host/run/script_runner.h"
#include "host/run/script_session.h"
#include "host/vm/vm_host.h"
#include "leak_check_switch.h"
#include "script_run.h"
#include "vm_fixture.h"

namespace {

using qx_test::RunResult;
using qx_test::RunScript;

constexpr uint32_t kWhite = 0xFFFFFF;

enum class Target { kImage, kWindow };

// A white 60 x 40 destination `d`, being drawn on.
std::string WhiteDestination(Target target, const std::string& beginFlags = "") {
    if (target == Target::kWindow)
        return "d = new_window(60, 40)\nbegin_drawing(d" + beginFlags + ")\n";
    return "d = new Image\nd.width = 60\nd.height = 40\nbegin_drawing(d" + beginFlags +
           ")\nrectangle(0, 0, 60, 40, 0xFFFFFF, 0xFFFFFF)\n";
}

// `call` with "{d}" replaced by the explicit destination or by nothing (the current one).
std::string Form(std::string call, bool explicitDestination) {
    const size_t at = call.find("{d}");
    if (at != std::string::npos) call.replace(at, 3, explicitDestination ? "d, " : "");
    return call + "\n";
}

struct Probe {
    int x;
    int y;
    uint32_t colour;
};

// Prints every probe's pixel, read through the module, and on a window also straight from the
// window's pixels; answers what the probes expect.
std::string ReadProbes(Target target, const std::vector<Probe>& probes, std::string* expected) {
    std::string script = "print(\"pixels\"";
    *expected = "pixels";
    for (const Probe& p : probes) {
        const std::string at = std::to_string(p.x) + ", " + std::to_string(p.y);
        script += ", pixel_colour(d, " + at + ")";
        *expected += " " + std::to_string(p.colour);
        if (target == Target::kWindow) {
            script += ", window_pixel(d, " + at + ")";
            *expected += " " + std::to_string(p.colour);
        }
    }
    *expected += "\n";
    return script + ")\n";
}

struct ShapeCase {
    const char* name;
    const char* call;  // "{d}" stands for the destination argument
    std::vector<Probe> probes;
    // Where an Image (drawn by GDI+) differs from a window (GDI): its probes, else `probes`.
    std::vector<Probe> imageProbes = {};
};

void ExpectShapes(const std::vector<ShapeCase>& cases, const std::string& prelude) {
    for (const ShapeCase& c : cases) {
        for (const Target target : {Target::kImage, Target::kWindow}) {
            const std::vector<Probe>& probes =
                target == Target::kImage && !c.imageProbes.empty() ? c.imageProbes : c.probes;
            for (const bool explicitDestination : {false, true}) {
                std::string expected;
                const std::string script = WhiteDestination(target) + prelude +
                                           Form(c.call, explicitDestination) +
                                           ReadProbes(target, probes, &expected);
                const RunResult result = RunScript(script);
                const std::string where =
                    std::string(c.name) +
                    (target == Target::kWindow ? " on a window" : " on an image") +
                    (explicitDestination ? ", explicit" : ", current");
                EXPECT_EQ(result.status, qxrun::kScriptOk) << where << "\n" << result.err;
                EXPECT_EQ(result.out, expected) << where;
            }
        }
    }
}

TEST(ShapeScripts, EachShapeDrawsItsPixels) {
    constexpr uint32_t kRed = 0x0000FF;
    constexpr uint32_t kGreen = 0x00FF00;
    constexpr uint32_t kBlue = 0xFF0000;
    constexpr uint32_t kMagenta = 0xFF00FF;
    constexpr uint32_t kYellow = 0x00FFFF;
    ExpectShapes(
        {
            // The end point of a line is left out, as GDI does.
            {"line",
             "line({d}10, 5, 30, 5, 0x0000FF)",
             {{10, 5, kRed}, {29, 5, kRed}, {30, 5, kWhite}, {9, 5, kWhite}, {20, 6, kWhite}}},
            {"wide line",
             "line({d}40, 10, 40, 30, 0x00FF00, 3)",
             {{38, 20, kWhite},
              {39, 20, kGreen},
              {40, 20, kGreen},
              {41, 20, kGreen},
              {42, 20, kWhite}}},
            {"point",
             "point({d}50, 5, 0x123456)",
             {{50, 5, 0x123456}, {51, 5, kWhite}, {50, 6, kWhite}}},
            // An outlined rectangle covers its right and bottom edge.
            {"rectangle",
             "rectangle({d}10, 10, 30, 20, 0xFF0000, 0x0000FF)",
             {{20, 15, kBlue},
              {29, 19, kBlue},
              {10, 10, kRed},
              {30, 20, kRed},
              {30, 15, kRed},
              {31, 21, kWhite}}},
            {"rectangle from its other corners",
             "rectangle({d}30, 20, 10, 10, 0xFF0000, 0x0000FF)",
             {{20, 15, kBlue}, {10, 10, kRed}, {30, 20, kRed}, {31, 21, kWhite}}},
            {"round rectangle",
             "round_rectangle({d}10, 10, 40, 30, 12, 0xFF0000, 0x0000FF)",
             {{25, 20, kBlue}, {25, 10, kRed}, {10, 20, kRed}, {10, 10, kWhite}, {40, 30, kWhite}}},
            {"ellipse",
             "ellipse({d}10, 10, 30, 30, 0x00FFFF, 0x000000)",
             {{20, 20, kYellow}, {20, 10, 0}, {10, 10, kWhite}, {29, 11, kWhite}}},
            // From the start point counter-clockwise to the end point: the upper half.
            {"chord",
             "chord({d}10, 5, 30, 35, 30, 20, 10, 20, 0xFF00FF, 0x000000)",
             {{20, 12, kMagenta}, {20, 28, kWhite}}},
            // The upper right quarter.
            {"pie",
             "pie({d}10, 5, 30, 35, 30, 20, 20, 5, 0xFF00FF)",
             {{24, 14, kMagenta}, {16, 14, kWhite}, {16, 26, kWhite}, {24, 26, kWhite}}},
            {"arc",
             "arc({d}10, 10, 30, 30, 30, 20, 10, 20, 0x0000FF)",
             {{20, 10, kRed}, {29, 19, kRed}, {10, 19, kRed}, {20, 20, kWhite}, {20, 29, kWhite}},
             // GDI+ strokes the box's right edge itself: x = 30 is its last column.
             {{20, 10, kRed}, {30, 19, kRed}, {10, 19, kRed}, {20, 20, kWhite}, {20, 29, kWhite}}},
        },
        "");
}

// Colours given as Couleur objects draw as their integers do.
TEST(ShapeScripts, CouleurObjectsGiveTheirColour) {
    ExpectShapes(
        {
            {"line", "line({d}10, 5, 30, 5, teal)", {{20, 5, 0x808000}}},
            {"rectangle",
             "rectangle({d}10, 10, 30, 20, orange, teal)",
             {{20, 15, 0x0080FF}, {10, 10, 0x808000}}},
            {"pie", "pie({d}10, 5, 30, 35, 30, 20, 20, 5, orange)", {{24, 14, 0x0080FF}}},
        },
        "teal = new Couleur\nteal.green = 0x80\nteal.blue = 0x80\n"
        "orange = new Couleur\norange.red = 0xFF\norange.green = 0x80\n");
}

TEST(ShapeScripts, ShapesWithoutColourUseTheCurrentPenAndBrush) {
    SkipExitLeakCheckInThisProcess();
    constexpr uint32_t kPen = 0x0000FF;
    constexpr uint32_t kBrush = 0x00FF00;
    // Before any pen or brush: the default pen draws nothing, the default brush fills nothing.
    ExpectShapes(
        {
            {"line with the default pen", "line({d}10, 5, 30, 5)", {{20, 5, kWhite}}},
            {"rectangle with the defaults",
             "rectangle({d}10, 10, 30, 20)",
             {{20, 15, kWhite}, {10, 10, kWhite}}},
        },
        "");
    // A pen of width 3 and a solid brush; 0xFBADC0DE is the same as no colour.
    ExpectShapes(
        {
            {"line",
             "line({d}10, 20, 50, 20)",
             {{30, 18, kWhite}, {30, 19, kPen}, {30, 21, kPen}, {30, 22, kWhite}}},
            {"line with the sentinel",
             "line({d}10, 20, 50, 20, 0xFBADC0DE)",
             {{30, 19, kPen}, {30, 21, kPen}}},
            // A colour given with the default width 1 replaces the pen.
            {"line with a colour",
             "line({d}10, 20, 50, 20, 0xFF0000)",
             {{30, 19, kWhite}, {30, 20, 0xFF0000}}},
            {"rectangle", "rectangle({d}10, 10, 30, 30)", {{20, 20, kBrush}, {10, 20, kPen}}},
            {"rectangle with the sentinels",
             "rectangle({d}10, 10, 30, 30, 0xFBADC0DE, 0xFBADC0DE)",
             {{20, 20, kBrush}, {10, 20, kPen}}},
            {"rectangle with a fill only",
             "rectangle({d}10, 10, 30, 30, 0xFF0000)",
             {{20, 20, 0xFF0000}, {10, 20, kPen}}},
            {"ellipse", "ellipse({d}10, 10, 30, 30)", {{20, 20, kBrush}}},
            {"pie", "pie({d}10, 5, 30, 35, 30, 20, 20, 5)", {{24, 14, kBrush}, {16, 26, kWhite}}},
            {"point", "point({d}50, 5)", {{50, 5, kPen}}},
        },
        "pen(d, 0x0000FF, 0, 3)\nbrush(d, 0x00FF00)\n");
}

TEST(ShapeScripts, AnXorLineDrawnTwiceLeavesThePixelsAsTheyWere) {
    // An Image hands out a device context for the raster operation only when asked (0x10).
    for (const Target target : {Target::kImage, Target::kWindow}) {
        for (const bool explicitDestination : {false, true}) {
            const std::string line = Form("line({d}10, 5, 30, 5, 0x00FF00)", explicitDestination);
            const RunResult result =
                RunScript(WhiteDestination(target, target == Target::kImage ? ", 0x10" : "") +
                          Form("raster_mode({d}7)", explicitDestination) + line +
                          "print(pixel_colour(d, 20, 5), pixel_colour(d, 20, 6))\n" + line +
                          "print(pixel_colour(d, 20, 5))\n" +
                          Form("raster_mode({d}13)", explicitDestination) + line +
                          "print(pixel_colour(d, 20, 5))\n");
            EXPECT_EQ(result.status, qxrun::kScriptOk) << result.err;
            // White XOR green, then white again; copy-pen draws green.
            EXPECT_EQ(result.out, "16711935 16777215\n16777215\n65280\n")
                << (target == Target::kWindow ? "window" : "image") << explicitDestination;
        }
    }
}

// Runs a script in an open session and hands back the window `d` it made.
class WindowScript : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session_.Open(QX_MODULE_PATH, &error)) << error;
    }

    qxhost::ImageControlRef Run(const std::string& script) {
        std::ostringstream out;
        std::ostringstream err;
        qxrun::ScriptRunner runner(session_.Module(), out, err);
        std::istringstream in(script);
        EXPECT_EQ(runner.Run(in), qxrun::kScriptOk) << script << err.str();
        const auto found = runner.Variables().find("d");
        if (found == runner.Variables().end()) return {};
        const auto* window = std::get_if<qxrun::ScriptWindow>(&found->second);
        return window != nullptr ? window->control : qxhost::ImageControlRef();
    }

    qxrun::ScriptSession session_;
};

std::string BoxText(const qxhost::InvalidationRecord& r) {
    if (r.whole) return "all erase " + std::to_string(r.erase);
    return "{" + std::to_string(r.box.left) + ", " + std::to_string(r.box.top) + ", " +
           std::to_string(r.box.right) + ", " + std::to_string(r.box.bottom) + "} erase " +
           std::to_string(r.erase);
}

TEST_F(WindowScript, ShapesAskTheWindowToRepaintTheirBoxWidenedByThePen) {
    struct Case {
        const char* call;
        const char* box;
    };
    const Case cases[] = {
        {"line(d, 10, 10, 0, 0, 0x0000FF, 3)", "{-3, -3, 13, 13} erase 1"},
        {"line(d, 5, 6, 20, 30, 0x0000FF)", "{4, 5, 21, 31} erase 1"},
        // Without a colour the line's box still follows the width argument.
        {"line(d, 5, 6, 20, 30)", "{4, 5, 21, 31} erase 1"},
        {"point(d, 7, 7, 0x00FF00)", "{4, 4, 10, 10} erase 1"},
        {"point(d, 7, 7)", "{4, 4, 10, 10} erase 1"},
        // With a line colour the frame is 1 wide, else the current pen's width (4).
        {"rectangle(d, 30, 20, 10, 10, 0xFF0000, 0x0000FF)", "{7, 7, 33, 23} erase 1"},
        {"rectangle(d, 10, 10, 30, 20)", "{4, 4, 36, 26} erase 1"},
        {"round_rectangle(d, 10, 10, 40, 30, 8, 0xFF0000, 0x0000FF)", "{7, 7, 43, 33} erase 1"},
        {"round_rectangle(d, 10, 10, 40, 30, 8)", "{4, 4, 46, 36} erase 1"},
        {"ellipse(d, 10, 10, 30, 30, 0x00FFFF, 0x000000)", "{7, 7, 33, 33} erase 1"},
        {"ellipse(d, 10, 10, 30, 30)", "{4, 4, 36, 36} erase 1"},
        {"chord(d, 10, 5, 30, 35, 30, 20, 10, 20, 0xFF00FF)", "all erase 1"},
        {"pie(d, 10, 5, 30, 35, 30, 20, 20, 5)", "all erase 1"},
        {"arc(d, 10, 10, 30, 30, 30, 20, 10, 20, 0x0000FF)", "all erase 1"},
    };
    for (const Case& c : cases) {
        qxhost::ImageControlRef control =
            Run("d = new_window(60, 40)\nbegin_drawing(d)\npen(d, 0x0000FF, 0, 4)\n" +
                std::string(c.call) + "\n");
        ASSERT_TRUE(control) << c.call;
        // begin_drawing repaints everything without erasing; the shape adds its own box.
        ASSERT_EQ(control->InvalidateCount(), 2) << c.call;
        EXPECT_EQ(BoxText(control->Invalidations()[0]), "all erase 0");
        EXPECT_EQ(BoxText(control->Invalidations()[1]), c.box) << c.call;
    }
}

TEST_F(WindowScript, BeginAndEndDrawingEndTheWindowsDrawing) {
    qxhost::ImageControlRef control =
        Run("d = new_window(20, 10)\n"
            "begin_drawing(d)\n"
            "begin_drawing(d, 1)\n"
            "line(1, 1, 5, 1, 0x0000FF)\n"
            "end_drawing(d)\n"
            "line(d, 1, 3, 5, 3, 0x0000FF)\n"
            "print(window_pixel(d, 2, 1), window_pixel(d, 2, 3))\n");
    ASSERT_TRUE(control);
    // Flag 1 of begin_drawing ends the drawing before with 0.
    EXPECT_EQ(control->EndDrawingFlags(), (std::vector<int32_t>{1, 0, 1}));
    std::vector<std::string> boxes;
    for (const qxhost::InvalidationRecord& r : control->Invalidations())
        boxes.push_back(BoxText(r));
    EXPECT_EQ(boxes, (std::vector<std::string>{"all erase 0", "all erase 0", "{0, 0, 6, 2} erase 1",
                                               "all erase 0", "{0, 2, 6, 4} erase 1"}));
    // Drawing after the end makes a new context on a new device context.
    EXPECT_EQ(control->Pixel(2, 1), 0x0000FFu);
    EXPECT_EQ(control->Pixel(2, 3), 0x0000FFu);
}

TEST(ShapeScripts, WindowBuiltinsCheckTheirArguments) {
    struct Case {
        const char* script;
        const char* err;
    };
    const Case cases[] = {
        {"w = new_window(0, 10)\n",
         "line 1: new_window: a window needs a positive width and height\n"},
        {"w = new_window(10)\n", "line 1: new_window takes (width, height)\n"},
        {"w = new_window(10, \"a\")\n",
         "line 1: new_window: the height must be an integer, not a text\n"},
        {"w = new_window(100000, 10)\n",
         "line 1: new_window: the screen has no room for a window of that size\n"},
        {"w = new_window(60, 40)\nprint(window_pixel(w, 60, 0))\n",
         "line 2: window_pixel: (60, 0) is outside the 60 x 40 window\n"},
        {"print(window_pixel(1, 2, 3))\n", "line 1: window_pixel takes (window, x, y)\n"},
        // A window is a destination, not a colour.
        {"w = new_window(60, 40)\npen(w)\n",
         "line 2: pen: no overload takes (window); pen takes:\n"},
    };
    for (const Case& c : cases) {
        const RunResult result = RunScript(c.script);
        EXPECT_EQ(result.status, qxrun::kScriptFailed) << c.script;
        // The first line (a call that no overload takes lists the overloads after it).
        EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), c.err) << c.script;
    }
    const RunResult printed =
        RunScript("w = new_window(60, 40)\nprint(w, window_pixel(w, 59, 39))\n");
    EXPECT_EQ(printed.status, qxrun::kScriptOk) << printed.err;
    EXPECT_EQ(printed.out, "<window 60 x 40> 16777215\n");
}

// The library side counts its users; drawing services exist only while one holds it.
class LibrarySide : public VmTest {};

TEST_F(LibrarySide, DrawingServicesExistWhileTheSideIsHeld) {
    ASSERT_TRUE(vm.LoadModule(QX_MODULE_PATH, nullptr));
    ASSERT_EQ(vm.Start(1, 1), 1);
    const qxhost::QueryProxyFn query = vm.Exports().queryProxy;
    ASSERT_NE(query, nullptr);
    auto servicesAvailable = [&] {
        IComposanteProxy* services = query(47);
        if (services == nullptr) return false;
        services->Release();
        return true;
    };
    EXPECT_FALSE(servicesAvailable());
    {
        qxhost::ImageLibrarySide first;
        qxhost::ImageLibrarySide second;
        ASSERT_TRUE(first.Begin());
        EXPECT_TRUE(first.Begin());  // one hold per holder
        ASSERT_TRUE(second.Begin());
        EXPECT_TRUE(servicesAvailable());
        first.End();
        EXPECT_FALSE(first.Held());
        EXPECT_TRUE(servicesAvailable());
        // The last end comes after the stop: it also deletes the module's link with the VM.
        EXPECT_EQ(vm.Stop(), 1);
        second.End();
        EXPECT_FALSE(servicesAvailable());
    }
    // Without a module there is nothing to hold.
    vm.UnloadModule();
    qxhost::ImageLibrarySide none;
    EXPECT_FALSE(none.Begin());
}

TEST(ShapeScripts, TheShapesExampleRuns) {
    const std::filesystem::path path =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples" /
        "shapes.qx";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(qxrun::RunScriptSession(QX_MODULE_PATH, file, out, err), qxrun::kScriptOk)
        << err.str();
    const std::string text = out.str();
    for (const char* line :
         {"image rectangle inside 16711680 edge 0\n", "window rectangle inside 16711680 edge 0\n",
          "window line 255 255\n", "window xor once 16711935\n", "window xor twice 16777215\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

}  // namespace
