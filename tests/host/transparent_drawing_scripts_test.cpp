// Drawing on Images through the runner: a transparent Image keeps what GDI+ draws (smoothed
// edges, opacities, GDI+ text), and an opaque one draws the shapes example as it always did.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pillow_files.h"
#include "saved_image_files.h"
#include "script_run.h"

namespace {

using qx_test::PillowPixels;
using qx_test::Rgba;
using qx_test::RunResult;
using qx_test::RunScript;

class TransparentImageScripts : public qx_test::ScratchFolderTest {};

// A transparent 40 x 40 Image `img`, being drawn on.
const std::string kTransparentImage =
    "img = new Image\nimg.width = 40\nimg.height = 40\nbegin_drawing(img)\n";

// The numbers a script printed, in order.
std::vector<int> Numbers(const RunResult& result) {
    EXPECT_EQ(result.status, qxrun::kScriptOk) << result.err;
    std::istringstream in(result.out);
    std::vector<int> numbers;
    for (int n = 0; in >> n;)
        numbers.push_back(n);
    return numbers;
}

// The opacities of column 20, rows 12 to 28, after a slanted line across it.
std::vector<int> LineColumn(const std::string& rasterMode) {
    std::string script = kTransparentImage + rasterMode + "line(2, 30, 38, 10, 0x000000)\nprint(0";
    for (int y = 12; y <= 28; ++y)
        script += ", pixel_opacity(20, " + std::to_string(y) + ")";
    std::vector<int> numbers = Numbers(RunScript(script + ")\n"));
    if (!numbers.empty()) numbers.erase(numbers.begin());
    return numbers;
}

TEST_F(TransparentImageScripts, AntialiasedLinesHavePartlyCoveredEdges) {
    const std::vector<int> smooth = LineColumn("raster_mode(0x100)\n");
    ASSERT_EQ(smooth.size(), 17u);
    int partial = 0;
    for (const int alpha : smooth)
        partial += alpha >= 1 && alpha <= 254 ? 1 : 0;
    EXPECT_GE(partial, 1) << "no partly covered pixel";
    EXPECT_EQ(smooth.front(), 0);
    EXPECT_EQ(smooth.back(), 0);
    // Without smoothing the line is aliased: pixels are drawn or not.
    for (const int alpha : LineColumn(""))
        EXPECT_TRUE(alpha == 0 || alpha == 255) << alpha;
}

TEST_F(TransparentImageScripts, AHalfOpaqueRectangleKeepsItsOpacity) {
    const std::string path = Path("half");
    const std::vector<int> read = Numbers(
        RunScript(kTransparentImage +
                  "red = new Couleur\nred.red = 255\nred.opacity = 128\n"
                  "rectangle(10, 10, 30, 30, red, red)\n"
                  "print(pixel_colour(20, 20), pixel_opacity(20, 20), pixel_opacity(5, 5))\n"
                  "end_drawing()\nsaved = save_png(img, \"" +
                  path + "\")\n"));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], 0x0000FF);
    EXPECT_EQ(read[1], 128);
    EXPECT_EQ(read[2], 0);
    std::string mode;
    const std::vector<Rgba> saved = PillowPixels(path + ".png", &mode);
    ASSERT_EQ(saved.size(), 40u * 40u);
    const Rgba& inside = saved[20 * 40 + 20];
    EXPECT_EQ(inside.alpha, 128);
    EXPECT_EQ(inside.red, 255);
    EXPECT_EQ(saved[5 * 40 + 5].alpha, 0);
}

TEST_F(TransparentImageScripts, BlackTextIsAntialiasedByGdiPlus) {
    // GDI+ draws the text on the transparent pixels: black, opaque inside the strokes and
    // partly covered at their edges.
    const std::string path = Path("text");
    const RunResult result =
        RunScript(kTransparentImage + "font(\"Liberation Sans\", 14)\ntext(4, 4, \"Hello\", 0)\n" +
                  "end_drawing()\nsaved = save_png(img, \"" + path + "\")\n");
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    std::string mode;
    const std::vector<Rgba> saved = PillowPixels(path + ".png", &mode);
    ASSERT_EQ(saved.size(), 40u * 40u);
    int opaque = 0, partial = 0;
    for (const Rgba& p : saved) {
        if (p.alpha == 0) continue;
        (p.alpha == 255 ? opaque : partial) += 1;
        EXPECT_EQ(p.red + p.green + p.blue, 0);
    }
    EXPECT_GT(opaque, 20);
    EXPECT_GT(partial, 10);
}

TEST_F(TransparentImageScripts, TheShapesExampleOnAnOpaqueImageDrawsAsBefore) {
    // The Image half of the example with an opaque white background, against the pixels it
    // gave when opaque Images were drawn by GDI alone.
    const std::filesystem::path examples =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples";
    std::ifstream file(examples / "shapes.qx");
    ASSERT_TRUE(file);
    std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    script = script.substr(0, script.find("# ---- On a window"));
    const std::string made = "img = new Image\n";
    const size_t at = script.find(made);
    ASSERT_NE(at, std::string::npos);
    script.insert(at + made.size(),
                  "img_bg = img.background\nimg_bg.colour = 0xFFFFFF\nimg_bg.opacity = 255\n");
    const std::string path = Path("shapes");
    const RunResult result = RunScript(script + "print(save_png(img, \"" + path + "\"))\n");
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    std::string mode;
    std::string expectedMode;
    const std::vector<Rgba> saved = PillowPixels(path + ".png", &mode);
    const std::vector<Rgba> expected =
        PillowPixels(QX_FIXTURES_DIR "/shapes/shapes_on_opaque_image.png", &expectedMode);
    ASSERT_EQ(expected.size(), 120u * 80u);
    ASSERT_EQ(saved.size(), expected.size());
    EXPECT_EQ(mode, expectedMode);
    int differ = 0;
    for (size_t i = 0; i < saved.size(); ++i) {
        const Rgba& a = saved[i];
        const Rgba& b = expected[i];
        differ += a.red != b.red || a.green != b.green || a.blue != b.blue || a.alpha != b.alpha;
    }
    EXPECT_EQ(differ, 0);
}

}  // namespace
