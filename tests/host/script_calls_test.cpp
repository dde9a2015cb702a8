// Scripts that call the real module through its stubs: results handed back through the call
// context, failures reported by the module's error object, variable arguments, method stubs,
// readable names of functions and properties, and the first example end to end.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/run/readable_names.h"
#include "host/run/script_runner.h"
#include "host/run/script_session.h"
#include "host/vm/descriptor_reader.h"
#include "script_run.h"

namespace {

using qx_test::RunResult;
using qx_test::RunScript;

// A 40 x 30 image being drawn on, white, with a blue square at (10, 10)-(20, 20).
constexpr const char* kDrawnImage =
    "img = new Image\n"
    "img.width = 40\n"
    "img.height = 30\n"
    "begin_drawing(img)\n"
    "rectangle(0, 0, 40, 30, 0xFFFFFF, 0xFFFFFF)\n"
    "rectangle(10, 10, 20, 20, 0xFF0000, 0xFF0000)\n";

// The first three rows use readable names and the last calls f61_38 and f61_39 by number, which
// give the same 0 and -1. A drawing call with no destination counts as a success: `line` reports
// nothing and the script goes on to its print.
TEST(ScriptCalls, ResultsComeBackThroughTheCallContext) {
    struct Case {
        const char* script;
        const char* out;
    };
    const Case cases[] = {
        // No current destination: the stubs' own answers.
        {"print(pixel_colour(3, 4))\n", "0\n"},
        {"print(pixel_opacity(3, 4))\n", "-1\n"},
        {"line(1, 2, 3, 4)\nprint(\"drawn nothing\")\n", "drawn nothing\n"},
        {"print(f61_38(0, 0), f61_39(0, 0))\n", "0 -1\n"},
    };
    for (const Case& c : cases) {
        const RunResult result = RunScript(c.script);
        EXPECT_EQ(result.status, qxrun::kScriptOk) << c.script << result.err;
        EXPECT_EQ(result.out, c.out) << c.script;
    }
}

TEST(ScriptCalls, AFailedCallPrintsTheModulesErrorAndStops) {
    const RunResult result = RunScript(
        "print(\"before\")\n"
        "img = new Image\n"
        "print(img.width)\n"
        "print(\"after\")\n");
    EXPECT_EQ(result.status, qxrun::kScriptFailed);
    EXPECT_EQ(result.out, "before\n");
    // rfind with a start position of 0 can match only at index 0, so this is a starts-with test.
    // The error number and level are pinned, while the module's own text after them is free as
    // long as it is not "no message".
    EXPECT_EQ(result.err.rfind("line 3: error 610002 (level 1): ", 0), 0u) << result.err;
    EXPECT_EQ(result.err.find("no message"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.back(), '\n');

    // A body that is not there reports a failure; the script stops at it.
    const RunResult pending =
        RunScript(std::string(kDrawnImage) +
                  "save_jpeg(img, \"/nonexistent/dir/x.jpg\")\nprint(\"after\")\n");
    EXPECT_EQ(pending.status, qxrun::kScriptFailed);
    EXPECT_EQ(pending.out, "");
    EXPECT_EQ(pending.err.rfind("line 7: error ", 0), 0u) << pending.err;
    EXPECT_NE(pending.err.find(" (level "), std::string::npos) << pending.err;
}

TEST(ScriptCalls, TheErrorIsClearedForTheNextCall) {
    // One session serves two runners in turn, because the point is what the first failure leaves
    // behind in the module instance. RunScript would not do, since it gives no access to the
    // session between the two scripts.
    qxrun::ScriptSession session;
    std::string error;
    ASSERT_TRUE(session.Open(QX_MODULE_PATH, &error)) << error;
    std::ostringstream out;
    std::ostringstream err;
    {
        // The inner scope destroys the first runner before the error object is looked at, so the
        // state checked below is what the next runner will find.
        qxrun::ScriptRunner runner(session.Module(), out, err);
        std::istringstream failing("img = new Image\nprint(img.width)\n");
        EXPECT_EQ(runner.Run(failing), qxrun::kScriptFailed);
    }
    EXPECT_FALSE(session.Instance().Error().IsError());
    EXPECT_TRUE(session.Instance().Error().message.empty());
    qxrun::ScriptRunner runner(session.Module(), out, err);
    std::istringstream next("print(pixel_opacity(1, 1))\n");
    EXPECT_EQ(runner.Run(next), qxrun::kScriptOk) << err.str();
    // Both runs write to the same stream. Exactly one line in it shows that the failing script
    // printed nothing and that the second one got a normal answer.
    EXPECT_EQ(out.str(), "-1\n");
}

TEST(ScriptCalls, CallsDrawOnTheCurrentDestination) {
    const RunResult result =
        RunScript(std::string(kDrawnImage) +
                  "print(pixel_colour(2, 2), pixel_colour(15, 15), pixel_colour(img, 15, 15))\n"
                  "print(img.width, img.height, img.has_content)\n"
                  "end_drawing()\n"
                  "print(pixel_colour(15, 15))\n");
    EXPECT_EQ(result.status, qxrun::kScriptOk) << result.err;
    // Colours have red in the low byte: the white background is 0xFFFFFF = 16777215 and the blue
    // square 0xFF0000 = 16711680. The two-argument form reads the current destination and the
    // three-argument form names the image, and both must agree at (15, 15). After end_drawing
    // there is no destination, so the short form falls back to 0.
    EXPECT_EQ(result.out, "16777215 16711680 16711680\n40 30 true\n0\n");
}

TEST(ScriptCalls, VariableArgumentsReachTheBodyThroughTheContext) {
    // A triangle given as a point list after its count: the body reads the points (and the
    // fill colour after them) by position.
    const RunResult result = RunScript(std::string(kDrawnImage) +
                                       "polygon(3, 25, 2, 38, 2, 38, 15, 0x00FF00)\n"
                                       "print(pixel_colour(35, 5), pixel_colour(27, 12))\n");
    EXPECT_EQ(result.status, qxrun::kScriptOk) << result.err;
    // The corners are (25, 2), (38, 2) and (38, 15), so the slanted edge is y = x - 23. At x = 35
    // the edge is at y = 12 and (35, 5) lies above it, inside, giving 0x00FF00 = 65280. At x = 27
    // the edge is at y = 4 and (27, 12) lies below it, outside, and stays white.
    EXPECT_EQ(result.out, "65280 16777215\n");
}

TEST(ScriptCalls, MethodStubsTakeTheObjectApart) {
    const RunResult result = RunScript(std::string(kDrawnImage) +
                                       "part = crop(img, 5, 5, 20, 10)\n"
                                       "print(part, part.width, part.height)\n");
    EXPECT_EQ(result.status, qxrun::kScriptOk) << result.err;
    // The last two arguments are a width and a height, not a second corner: read as a corner, (20,
    // 10) would give a part of 15 x 5.
    EXPECT_EQ(result.out, "<Image> 20 10\n");
}

TEST(ScriptCalls, PropertiesByReadableName) {
    const RunResult result = RunScript(
        "c = new Couleur\n"
        "c.red = 20\n"
        "c.blue = 0x30\n"
        "print(c.red, c.green, c.blue, c.colour, c.opacity)\n"
        "t = new Trait\n"
        "t.thickness = 2.5\n"
        "t.colour.green = 7\n"
        "print(t.thickness, t.colour.#95)\n");
    EXPECT_EQ(result.status, qxrun::kScriptOk) << result.err;
    // The colour packs the parts as red + green * 256 + blue * 65536, here 20 + 48 * 65536 =
    // 3145748. Green was never set and reads 0. The 7 is written by name through t.colour and read
    // back by the number #95, so the nested write must reach the object that t holds.
    EXPECT_EQ(result.out, "20 0 48 3145748 255\n2.5 7\n");

    const RunResult unknown = RunScript("c = new Couleur\nprint(c.width)\n");
    EXPECT_EQ(unknown.status, qxrun::kScriptFailed);
    EXPECT_EQ(unknown.err, "line 2: Couleur has no property named width\n");
}

// Every readable property name stands for a property of its type in the descriptors.
TEST(ScriptCalls, EveryReadablePropertyIsAPropertyOfItsType) {
    // The module is loaded directly instead of through a session, because only its descriptors are
    // needed and no script runs.
    void* module = dlopen(QX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto info = reinterpret_cast<qx::vm::InfoComposanteFn>(dlsym(module, "InfoComposante"));
    qxhost::ModuleDescriptors descriptors;
    std::string error;
    ASSERT_TRUE(qxhost::ReadDescriptors(info, &descriptors, &error)) << error;
    const qxhost::ComponentInfo* drawing = descriptors.Find(61);
    ASSERT_NE(drawing, nullptr);
    for (const qxrun::NamedProperty& named : qxrun::NamedProperties()) {
        // Descriptor type names end in ":ZEP:" followed by the short name. Including the separator
        // keeps a type whose name merely ends in the same letters from matching.
        const std::string suffix = std::string(":ZEP:") + named.type;
        bool found = false;
        for (const qxhost::TypeInfo& type : drawing->types) {
            // The length test has to come first: for a name shorter than the suffix the unsigned
            // subtraction would wrap around, and compare would throw out_of_range.
            if (type.name.size() < suffix.size() ||
                type.name.compare(type.name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            // The result is accumulated over the matching types, so a later type without the
            // property cannot undo an earlier find.
            for (const qxhost::PropertyInfo& property : type.properties)
                found = found || property.id == named.id;
        }
        // A non-fatal check, so one run lists all the names that have no property behind them.
        EXPECT_TRUE(found) << named.type << "." << named.name;
    }
    dlclose(module);
}

TEST(ScriptCalls, SyntaxErrorsRunNothing) {
    const RunResult result = RunScript("print(1)\nline(1, 2\n");
    EXPECT_EQ(result.status, qxrun::kScriptSyntaxError);
    EXPECT_EQ(result.out, "");
}

TEST(ScriptCalls, TheFirstExampleRuns) {
    // Three parent_path steps go from this source file to tests/host, then tests, then the root
    // that holds examples. Moving this file to another depth breaks the path.
    const std::filesystem::path path =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples" /
        "first.qx";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::ostringstream out;
    std::ostringstream err;
    const int status = qxrun::RunScriptSession(QX_MODULE_PATH, file, out, err);
    EXPECT_EQ(status, qxrun::kScriptOk) << err.str();
    // The colours are decimal with red in the low byte: 49152 is 0x00C000, a green of 192,
    // 16711680 is a full blue and 255 a full red. A change to the example script has to be matched
    // here.
    EXPECT_EQ(out.str(),
              "size 120 80\n"
              "background 16777215\n"
              "ellipse 49152\n"
              "square 16711680\n"
              "line 255\n");
}

}  // namespace

namespace {

// A framework-object result (an Image's data source) cannot become a script value: the
// statement fails, and the reference the module handed over is given back (the sanitizer
// build reports a leak otherwise).
TEST(ScriptCalls, AFrameworkObjectResultIsRefusedAndReleased) {
    const RunResult result =
        RunScript("img = new Image\nimg.width = 4\nimg.height = 4\nd = img.data_source\n");
    EXPECT_EQ(result.status, qxrun::kScriptFailed);
    EXPECT_NE(result.err.find("line 4:"), std::string::npos) << result.err;
}

}  // namespace
