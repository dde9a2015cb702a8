// Scripts that render SVG documents: new_image with option 1 redraws the document into a bitmap
// of the asked size (0: the document's own), which saves as PNG; text, rectangles and the
// scale show in the saved pixels, read back by Pillow.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "pillow_files.h"
#include "saved_image_files.h"
#include "script_run.h"

namespace {

class SvgScripts : public qx_test::ScratchFolderTest {};

TEST_F(SvgScripts, DocumentsRenderAtTheirSizeOrTheAskedOneAndSaveAsPng) {
    const std::string svg = Path("card.svg");
    std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='80' height='40'>"
                          "<rect x='0' y='0' width='20' height='40' fill='#0000ff'/>"
                          "<text x='30' y='30' font-size='24' fill='#000000'>HH</text></svg>";
    const struct Case {
        int width, height;  // asked
        int scale;
    } cases[] = {{0, 0, 1}, {160, 80, 2}};
    for (const Case& c : cases) {
        const std::string png = Path("card_" + std::to_string(c.scale) + ".png");
        const qx_test::RunResult result = qx_test::RunScript(
            "img = new_image(\"" + svg + "\", 1, " + std::to_string(c.width) + ", " +
            std::to_string(c.height) + ")\nprint(img.width, img.height, pixel_colour(img, " +
            std::to_string(10 * c.scale) + ", " + std::to_string(20 * c.scale) +
            "))\nprint(save_png(img, \"" + png + "\"))\n");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, std::to_string(80 * c.scale) + " " + std::to_string(40 * c.scale) +
                                  " 16711680\ntrue\n");
        std::string mode;
        const std::vector<qx_test::Rgba> pixels = qx_test::PillowPixels(png, &mode);
        ASSERT_EQ(pixels.size(), size_t(80 * 40 * c.scale * c.scale)) << c.scale;
        const int width = 80 * c.scale;
        // The text's ink lies right of its start and above its baseline; the rest of that side
        // stays transparent.
        int inked = 0;
        for (int y = 0; y < 40 * c.scale; ++y)
            for (int x = 25 * c.scale; x < width; ++x) {
                const qx_test::Rgba& p = pixels[size_t(y) * width + x];
                if (p.alpha < 128) continue;
                ++inked;
                EXPECT_GE(x, 29 * c.scale) << c.scale;
                EXPECT_LE(y, 31 * c.scale) << c.scale;
                EXPECT_LT(p.red + p.green + p.blue, 3 * 128) << c.scale;
            }
        EXPECT_GT(inked, 60 * c.scale * c.scale) << c.scale;
    }
}

}  // namespace
