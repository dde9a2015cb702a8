// The image functions through the runner and the real module on small opaque Images with
// known pixels: mirrors, rotations by quarter turns (into a new bitmap and in place), bilinear
// and tiled resizing, the sizes of the ratio-keeping modes, copies, mixes with an opacity,
// saves to PNG and BMP files (and into memory) that load back with the same pixels, and loaded
// files copied onto a window.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/run/script_runner.h"
#include "leak_check_switch.h"
#include "saved_image_files.h"
#include "script_run.h"

namespace {

using qx_test::RunResult;
using qx_test::RunScript;

using Grid = std::vector<std::vector<uint32_t>>;  // rows from the top, colours 0xBBGGRR

// An opaque Image `name` with the grid's pixels, each drawn as a point.
std::string ImageOf(const std::string& name, const Grid& grid) {
    std::string script =
        name + " = new Image\n" + name + "_bg = " + name + ".background\n" + name +
        "_bg.opacity = 255\n" + name + ".width = " + std::to_string(grid[0].size()) + "\n" + name +
        ".height = " + std::to_string(grid.size()) + "\nbegin_drawing(" + name + ")\n";
    for (size_t y = 0; y < grid.size(); ++y)
        for (size_t x = 0; x < grid[y].size(); ++x)
            script += "point(" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                      std::to_string(grid[y][x]) + ")\n";
    return script + "end_drawing()\n";
}

// Prints the Image's size, then each row of `width` x `height` pixels; `*expected` gets what
// a grid of that content prints.
std::string PrintGrid(const std::string& name, const Grid& grid, std::string* expected) {
    const size_t height = grid.size();
    const size_t width = grid.empty() ? 0 : grid[0].size();
    std::string script = "print(" + name + ".width, " + name + ".height)\n";
    *expected = std::to_string(width) + " " + std::to_string(height) + "\n";
    for (size_t y = 0; y < height; ++y) {
        script += "print(\"row\"";
        *expected += "row";
        for (size_t x = 0; x < width; ++x) {
            script += ", pixel_colour(" + name + ", " + std::to_string(x) + ", " +
                      std::to_string(y) + ")";
            *expected += " " + std::to_string(grid[y][x]);
        }
        script += ")\n";
        *expected += "\n";
    }
    return script;
}

// 4 x 2 pixels, each of its own colour: column x + 1 in red, row y + 1 in green.
uint32_t P(int x, int y) {
    return uint32_t(0x1000 * (y + 1) + 0x10 * (x + 1));
}
const Grid kFour = {{P(0, 0), P(1, 0), P(2, 0), P(3, 0)}, {P(0, 1), P(1, 1), P(2, 1), P(3, 1)}};

// Two flat colours without halves in their channels: red 200 and blue 100.
constexpr uint32_t kA = 0x0000C8;
constexpr uint32_t kB = 0x640000;
constexpr uint32_t kMidAB = 0x320064;  // each channel truncated at the half-way point

struct GeometryCase {
    const char* name;
    Grid source;
    const char* call;  // on `img`; its answer is printed
    Grid expected;
};

TEST(ImageFunctionScripts, GeometryGivesExactPixels) {
    SkipExitLeakCheckInThisProcess();
    const GeometryCase cases[] = {
        {"mirror left to right",
         kFour,
         "mirror_horizontal(img)",
         {{P(3, 0), P(2, 0), P(1, 0), P(0, 0)}, {P(3, 1), P(2, 1), P(1, 1), P(0, 1)}}},
        {"mirror top to bottom", kFour, "mirror_vertical(img)", {kFour[1], kFour[0]}},
        // Positive angles turn clockwise on screen: (x, y) goes to (height - 1 - y, x).
        {"quarter turn",
         kFour,
         "rotate(img, 90)",
         {{P(0, 1), P(0, 0)}, {P(1, 1), P(1, 0)}, {P(2, 1), P(2, 0)}, {P(3, 1), P(3, 0)}}},
        {"quarter turn back",
         kFour,
         "rotate(img, -90)",
         {{P(3, 0), P(3, 1)}, {P(2, 0), P(2, 1)}, {P(1, 0), P(1, 1)}, {P(0, 0), P(0, 1)}}},
        {"three quarter turns",
         kFour,
         "rotate(img, 270)",
         {{P(3, 0), P(3, 1)}, {P(2, 0), P(2, 1)}, {P(1, 0), P(1, 1)}, {P(0, 0), P(0, 1)}}},
        {"half turn",
         kFour,
         "rotate(img, 180)",
         {{P(3, 1), P(2, 1), P(1, 1), P(0, 1)}, {P(3, 0), P(2, 0), P(1, 0), P(0, 0)}}},
        {"no turn", kFour, "rotate(img, 0)", kFour},
        // In place the centre (1.5, 0.5) is truncated to (1, 0), and what comes from outside
        // takes the colour of the bottom-right pixel.
        {"half turn in place",
         kFour,
         "rotate(img, 180, 1)",
         {{P(2, 0), P(1, 0), P(0, 0), P(3, 1)}, {P(3, 1), P(3, 1), P(3, 1), P(3, 1)}}},
        {"quarter turn in place",
         kFour,
         "rotate(img, 90, 1)",
         {{P(1, 1), P(1, 0), P(3, 1), P(3, 1)}, {P(2, 1), P(2, 0), P(3, 1), P(3, 1)}}},
        // Bilinear: destination pixel j samples the source at j x (source size / size), and a
        // sample whose far neighbour is outside copies the near one.
        {"bilinear widening", {{kA, kB}}, "resize(img, 4, 1)", {{kA, kMidAB, kB, kB}}},
        {"bilinear heightening", {{kA}, {kB}}, "resize(img, 1, 4)", {{kA}, {kMidAB}, {kB}, {kB}}},
        {"bilinear narrowing", kFour, "resize(img, 2, 1)", {{P(0, 0), P(2, 0)}}},
        {"tiled",
         {{kA, kB}},
         "resize(img, 6, 2, 4)",
         {{kA, kB, kA, kB, kA, kB}, {kA, kB, kA, kB, kA, kB}}},
        // Inside 4 x 4 the ratio keeps 4 x 2: the picture is unchanged.
        {"ratio kept inside", kFour, "resize(img, 4, 4, 5)", kFour},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected;
        const std::string script = ImageOf("img", c.source) + "print(" + c.call + ")\n" +
                                   PrintGrid("img", c.expected, &expected);
        const RunResult result = RunScript(script);
        ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
        EXPECT_EQ(result.out, "true\n" + expected);
    }
}

struct SizeCase {
    const char* call;  // on a 200 x 100 `img`
    int width;
    int height;
};

TEST(ImageFunctionScripts, ResizeAndRotateModesGiveTheirSizes) {
    const SizeCase cases[] = {
        {"resize(img, 100, 100, 5)", 100, 50},      // inside: the smaller ratio
        {"resize(img, 100, 100, 7)", 200, 100},     // covering: the larger ratio
        {"resize(img, 50, 40)", 50, 40},            // stretched
        {"resize(img, 50, 40, 0x200000)", 50, 40},  // stretched, high quality
        {"resize(img, 50, 40, 0x200005)", 50, 25},  // inside, high quality
        {"rotate(img, 90)", 100, 200},              // into a new bitmap
        {"rotate(img, 90, 1)", 200, 100},           // in place
        {"rotate(img, 90, 2)", 50, 100},            // turned, then fitted inside 200 x 100
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.call);
        const RunResult result = RunScript(
            "img = new Image\nbg = img.background\nbg.opacity = 255\nimg.width = "
            "200\nimg.height = 100\nprint(" +
            std::string(c.call) + ", img.width, img.height)\n");
        ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
        EXPECT_EQ(result.out,
                  "true " + std::to_string(c.width) + " " + std::to_string(c.height) + "\n");
    }
}

struct TwoImageCase {
    const char* name;
    const char* call;  // from `src` (kFour) into `img` (4 x 2 of kA unless said)
    Grid target;
    Grid expected;
    bool answers;  // the call answers a boolean (true expected)
};

// Each channel of `under` blended with `over` at the weight d / 256.
uint32_t Blend(uint32_t under, uint32_t over, uint32_t d) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((under >> shift & 0xFF) * (256 - d) + (over >> shift & 0xFF) * d) >> 8) << shift;
    return out;
}

Grid BlendGrid(const Grid& under, const Grid& over, uint32_t d) {
    Grid out = under;
    for (size_t y = 0; y < out.size(); ++y)
        for (size_t x = 0; x < out[y].size(); ++x)
            if (y < over.size() && x < over[y].size())
                out[y][x] = Blend(under[y][x], over[y][x], d);
    return out;
}

TEST(ImageFunctionScripts, CopiesAndMixesGiveExactPixels) {
    const Grid flat = {{kA, kA, kA, kA}, {kA, kA, kA, kA}};
    const Grid wide = {
        {kA, kA, kA, kA, kA, kA}, {kA, kA, kA, kA, kA, kA}, {kA, kA, kA, kA, kA, kA}};
    const TwoImageCase cases[] = {
        {"copy one to one", "copy_image(src, img)", flat, kFour, true},
        {"copy at an offset",
         "copy_image(src, img, 0, 0, -1, -1, 1, 1, 4, 2)",
         wide,
         {{kA, kA, kA, kA, kA, kA},
          {kA, P(0, 0), P(1, 0), P(2, 0), P(3, 0), kA},
          {kA, P(0, 1), P(1, 1), P(2, 1), P(3, 1), kA}},
         true},
        {"copy of a part",
         "copy_image(src, img, 1, 0, 2, 2, 0, 0, 2, 2)",
         {{kA, kA}, {kA, kA}},
         {{P(1, 0), P(2, 0)}, {P(1, 1), P(2, 1)}},
         true},
        // d = trunc(opacity x 256): 50 % is 128, 25 % is 64.
        {"mix at 50 percent", "mix(img, src, 50)", flat, BlendGrid(flat, kFour, 128), false},
        {"mix at 25 percent", "mix(img, src, 25.0)", flat, BlendGrid(flat, kFour, 64), false},
        {"mix at full opacity", "mix(img, src, 100)", flat, kFour, false},
        {"mix by default", "mix(img, src)", flat, kFour, false},
        {"mix at no opacity", "mix(img, src, 0)", flat, flat, false},
        {"mix with itself", "mix(img, img, 50)", flat, flat, false},
    };
    for (const TwoImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected;
        const std::string call =
            c.answers ? "print(" + std::string(c.call) + ")\n" : std::string(c.call) + "\n";
        const RunResult result = RunScript(ImageOf("src", kFour) + ImageOf("img", c.target) + call +
                                           PrintGrid("img", c.expected, &expected));
        ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
        EXPECT_EQ(result.out, (c.answers ? "true\n" : "") + expected);
    }
}

TEST(ImageFunctionScripts, MixOfASmallerSourceLeavesTheRestAlone) {
    const Grid flat = {{kA, kA, kA, kA}, {kA, kA, kA, kA}};
    const Grid small = {{P(0, 0), P(1, 0)}};
    std::string expected;
    const RunResult result =
        RunScript(ImageOf("src", small) + ImageOf("img", flat) + "mix(img, src, 50)\n" +
                  PrintGrid("img", BlendGrid(flat, small, 128), &expected));
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    EXPECT_EQ(result.out, expected);
}

class SavedImageScripts : public qx_test::ScratchFolderTest {};

TEST_F(SavedImageScripts, PngAndBmpFilesLoadBackWithTheSamePixels) {
    const std::string png = Path("four");
    const std::string bmp = Path("four.bmp");
    std::string expectedPng;
    std::string expectedBmp;
    const RunResult result = RunScript(
        ImageOf("img", kFour) + "print(save_png(img, \"" + png + "\"), save_bmp(img, \"" + bmp +
        "\"))\n" + "print(save_png(img, \"*EN MEMOIRE*\"), save_bmp(img, \"*EN MEMOIRE*\"))\n" +
        "p = new_image(\"" + png + ".png\")\nb = new_image(\"" + bmp + "\")\n" +
        PrintGrid("p", kFour, &expectedPng) + PrintGrid("b", kFour, &expectedBmp));
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    const std::vector<uint8_t> pngBytes = qx_test::ReadFileBytes(png + ".png");
    const std::vector<uint8_t> bmpBytes = qx_test::ReadFileBytes(bmp);
    EXPECT_EQ(result.out, "true true\n<buffer of " + std::to_string(pngBytes.size()) +
                              " bytes> <buffer of " + std::to_string(bmpBytes.size()) +
                              " bytes>\n" + expectedPng + expectedBmp);

    const std::optional<qx_test::PngHeader> header = qx_test::ReadPngHeader(pngBytes);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->width, 4u);
    EXPECT_EQ(header->height, 2u);
    EXPECT_EQ(header->colourType, 2);
    const std::optional<qx_test::BmpImage> decoded = qx_test::DecodeBmp(bmpBytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->bitsPerPixel, 24);
    EXPECT_EQ(decoded->pixels, (std::vector<uint32_t>{P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(0, 1),
                                                      P(1, 1), P(2, 1), P(3, 1)}));
}

TEST_F(SavedImageScripts, BmpColourCountsPickTheDepth) {
    // Colours of the standard 16-colour palette survive 4 bits per pixel exactly.
    const Grid primaries = {{0x0000FF, 0xFF0000}, {0x00FF00, 0xFFFFFF}};
    const struct {
        int colours;
        uint16_t bitsPerPixel;
    } cases[] = {{16, 4}, {2, 24}, {0, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        const std::string name = Path("c" + std::to_string(c.colours) + ".bmp");
        const RunResult result = RunScript(ImageOf("img", primaries) + "print(save_bmp(img, \"" +
                                           name + "\", " + std::to_string(c.colours) + "))\n");
        ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
        EXPECT_EQ(result.out, "true\n");
        const std::optional<qx_test::BmpImage> decoded =
            qx_test::DecodeBmp(qx_test::ReadFileBytes(name));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(decoded->pixels, (std::vector<uint32_t>{0x0000FF, 0xFF0000, 0x00FF00, 0xFFFFFF}));
    }
}

TEST_F(SavedImageScripts, PngWithATransparentColourLoadsBackWithThatColourClear) {
    const std::string name = Path("clear");
    const RunResult result =
        RunScript(ImageOf("img", kFour) + "print(save_png(img, \"" + name + "\", " +
                  std::to_string(P(1, 0)) + "))\np = new_image(\"" + name +
                  ".png\")\nprint(p.has_alpha, pixel_opacity(p, 1, 0), pixel_opacity(p, 0, 0), "
                  "pixel_opacity(p, 3, 1), pixel_colour(p, 0, 0))\n");
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    EXPECT_EQ(result.out, "true\ntrue 0 255 255 " + std::to_string(P(0, 0)) + "\n");
}

}  // namespace

namespace {

class LoadedImageScripts : public qx_test::ScratchFolderTest {};

// An image loaded from a 24-bit file has a transparent background; reading its pixels redraws
// it into a 32-bit bitmap, which must stay opaque: saved as PNG it keeps its colours and
// resizing it gives real pixels, not transparent black.
TEST_F(LoadedImageScripts, AnOpaqueFileStaysOpaqueAfterItsPixelsAreRead) {
    const std::string bmp = Path("opaque.bmp");
    const std::string png = Path("again");
    std::string expected;
    const RunResult result = RunScript(
        ImageOf("img", kFour) + "print(save_bmp(img, \"" + bmp + "\"))\n" + "a = new_image(\"" +
        bmp + "\")\nprint(pixel_colour(a, 2, 1), pixel_opacity(a, 2, 1))\n" +
        "print(save_png(a, \"" + png + "\"))\nb = new_image(\"" + png + ".png\")\n" +
        "print(pixel_colour(b, 2, 1), pixel_opacity(b, 2, 1))\n" +
        "resize(a, 8, 4)\nprint(pixel_opacity(a, 4, 2), pixel_colour(a, 0, 0))\n");
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    const std::string colour = std::to_string(P(2, 1));
    EXPECT_EQ(result.out, "true\n" + colour + " 255\ntrue\n" + colour + " 255\n255 " +
                              std::to_string(P(0, 0)) + "\n");
}

}  // namespace

namespace {

class TransparentDrawingScripts : public qx_test::ScratchFolderTest {};

// Shapes drawn on a new (transparent) Image are opaque where they are drawn, the rest stays
// clear, black included, and a PNG save keeps that alpha.
TEST_F(TransparentDrawingScripts, DrawnShapesAreOpaqueOnAClearBackground) {
    const std::string png = Path("clear");
    const RunResult result = RunScript(
        "img = new Image\nimg.width = 40\nimg.height = 30\nbegin_drawing(img)\n"
        "rectangle(5, 5, 20, 20, 0x000000, 0x000000)\nline(25, 5, 35, 25, 0x0000FF, 3)\n"
        "print(pixel_opacity(img, 10, 10), pixel_opacity(img, 0, 0), pixel_opacity(img, 30, 15))\n"
        "end_drawing()\nprint(save_png(img, \"" +
        png + "\"))\np = new_image(\"" + png +
        ".png\")\nprint(p.has_alpha, pixel_opacity(p, 10, 10), pixel_opacity(p, 0, 0), "
        "pixel_colour(p, 30, 15))\n");
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    EXPECT_EQ(result.out, "255 0 255\ntrue\ntrue 255 0 255\n");
}

// Files loaded through the picture proxy and copied onto a window, whose context draws with
// GDI: raster files as they are, SVG documents rendered at the window's size.
TEST_F(SavedImageScripts, LoadedFilesCopiedOntoAWindowDrawTheirPixels) {
    const std::string png = Path("four");
    const std::string svg = Path("halves.svg");
    // Blue left half, red right half, scaled by 2 to the 80 x 40 window.
    std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                          "<rect width='20' height='20' fill='#0000ff'/>"
                          "<rect x='20' width='20' height='20' fill='#ff0000'/></svg>";
    struct Case {
        const char* name;
        std::string load;
        const char* copy;  // onto window w
        std::vector<std::pair<int, int>> at;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"png",
         "new_image(\"" + png + ".png\")",
         "copy_image(v, w, 0, 0, -1, -1, 0, 0, 4, 2)",
         {{0, 0}, {3, 1}},
         {P(0, 0), P(3, 1)}},
        {"svg",
         "new_image(\"" + svg + "\")",
         "copy_image(v, w)",
         {{2, 2}, {37, 37}, {43, 2}, {77, 37}},
         {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF}},
        {"svg rendered as a bitmap",
         "new_image(\"" + svg + "\", 1, 80, 40)",
         "copy_image(v, w)",
         {{2, 2}, {77, 37}},
         {0xFF0000, 0x0000FF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = ImageOf("img", kFour) + "save_png(img, \"" + png + "\")\n" +
                             "w = new_window(80, 40)\nv = " + c.load + "\nprint(" + c.copy;
        std::string expected = "true";
        for (size_t i = 0; i < c.at.size(); ++i) {
            script += ", window_pixel(w, " + std::to_string(c.at[i].first) + ", " +
                      std::to_string(c.at[i].second) + ")";
            expected += " " + std::to_string(c.expected[i]);
        }
        const RunResult result = RunScript(script + ")\n");
        ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
        EXPECT_EQ(result.out, expected + "\n");
    }
}

}  // namespace
