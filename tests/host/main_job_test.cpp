// The main-job example (examples/transform_photo.qx) end to end through the runner and the real
// module, saving into a scratch folder: it succeeds, writes every file, and the files decode
// back to the sizes and pixels that the drawing, the transforms and the mix give.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/run/script_runner.h"
#include "saved_image_files.h"
#include "script_run.h"

namespace {

using qx_test::BmpImage;
using qx_test::DecodeBmp;
using qx_test::ReadFileBytes;
using qx_test::ReadPngHeader;
using qx_test::RunResult;
using qx_test::RunScript;

const std::string kRepository = QX_FIXTURES_DIR "/../..";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

struct SavedImage {
    const char* name;
    int32_t width;
    int32_t height;
    bool alsoBmp;
};

class MainJob : public qx_test::ScratchFolderTest {
protected:
    // The example with its photo and its output folder moved to absolute paths.
    RunResult RunExample() {
        const std::vector<uint8_t> bytes =
            ReadFileBytes(kRepository + "/examples/transform_photo.qx");
        std::string script(bytes.begin(), bytes.end());
        EXPECT_FALSE(script.empty());
        ReplaceAll(script, "build/examples-output/", m_folder + "/");
        ReplaceAll(script, "\"examples/photo.png\"", "\"" + kRepository + "/examples/photo.png\"");
        return RunScript(script);
    }

    BmpImage Bmp(const std::string& name) {
        std::optional<BmpImage> image = DecodeBmp(ReadFileBytes(Path(name + ".bmp")));
        EXPECT_TRUE(image.has_value()) << name;
        return image.value_or(BmpImage{});
    }
};

TEST_F(MainJob, SavesEveryResultAtItsSize) {
    const RunResult result = RunExample();
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.find("false"), std::string::npos) << result.out;

    const BmpImage tilted = Bmp("tilted");
    // The tilt grows the image to hold the rotated corners (320 x 240 turned by 30 degrees
    // spans 397.1 x 367.8 pixels).
    EXPECT_GE(tilted.width, 398);
    EXPECT_LE(tilted.width, 399);
    EXPECT_GE(tilted.height, 368);
    EXPECT_LE(tilted.height, 369);
    const SavedImage saved[] = {
        {"drawn", 320, 240, true},
        {"half", 160, 120, true},
        {"thumb", 100, 75, false},
        {"turned", 240, 320, true},
        {"tilted", tilted.width, tilted.height, true},
        {"mirrored", 320, 240, true},
        {"blurred", 320, 240, true},
        {"house", 240, 200, true},
        {"mixed", 320, 240, true},
    };
    for (const SavedImage& s : saved) {
        SCOPED_TRACE(s.name);
        const std::optional<qx_test::PngHeader> png =
            ReadPngHeader(ReadFileBytes(Path(std::string(s.name) + ".png")));
        ASSERT_TRUE(png.has_value());
        EXPECT_EQ(png->width, uint32_t(s.width));
        EXPECT_EQ(png->height, uint32_t(s.height));
        // The photo has no alpha, and no step gives it one: a colour type with alpha would
        // mean pixels made transparent on the way.
        EXPECT_EQ(png->colourType, 2);
        EXPECT_EQ(png->bitDepth, 8);
        EXPECT_EQ(std::filesystem::exists(Path(std::string(s.name) + ".bmp")), s.alsoBmp);
        if (!s.alsoBmp) continue;
        const BmpImage bmp = Bmp(s.name);
        EXPECT_EQ(bmp.width, s.width);
        EXPECT_EQ(bmp.height, s.height);
        // As deep as the picture saved: 32 bits for the resampled one.
        EXPECT_TRUE(bmp.bitsPerPixel == 24 || bmp.bitsPerPixel == 32) << bmp.bitsPerPixel;
    }
}

TEST_F(MainJob, FilesHoldTheDrawingAndItsTransforms) {
    const RunResult result = RunExample();
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;

    // The sign's fill, the wheel's brush and the white the tilt grows into are flat colours.
    constexpr uint32_t kSign = 0xF0F0F0;
    constexpr uint32_t kWheel = 0x00A0FF;
    const BmpImage drawn = Bmp("drawn");
    ASSERT_EQ(drawn.width, 320);
    EXPECT_EQ(drawn.At(30, 20), kSign);
    EXPECT_EQ(drawn.At(80, 190), kWheel);
    EXPECT_EQ(Bmp("half").At(15, 10), kSign);
    // A clockwise quarter turn takes (x, y) to (height - 1 - y, x).
    EXPECT_EQ(Bmp("turned").At(239 - 20, 30), kSign);
    EXPECT_EQ(Bmp("mirrored").At(319 - 30, 20), kSign);
    const BmpImage tilted = Bmp("tilted");
    EXPECT_EQ(tilted.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(tilted.At(tilted.width - 1, tilted.height - 1), 0xFFFFFFu);

    // The mix at 50 percent: every channel (drawn x 128 + mirrored x 128) >> 8.
    const BmpImage mirrored = Bmp("mirrored");
    const BmpImage mixed = Bmp("mixed");
    ASSERT_EQ(mixed.pixels.size(), drawn.pixels.size());
    ASSERT_EQ(mirrored.pixels.size(), drawn.pixels.size());
    size_t mismatches = 0;
    for (size_t i = 0; i < drawn.pixels.size(); ++i) {
        uint32_t expected = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t a = drawn.pixels[i] >> shift & 0xFF;
            const uint32_t b = mirrored.pixels[i] >> shift & 0xFF;
            expected |= ((a * 128 + b * 128) >> 8) << shift;
        }
        if (mixed.pixels[i] != expected && mismatches++ == 0)
            ADD_FAILURE() << "first mismatch at pixel " << i << ": " << mixed.pixels[i]
                          << " instead of " << expected;
    }
    EXPECT_EQ(mismatches, 0u);

    // Each PNG loads back with the pixels of its BMP twin.
    std::string reload;
    std::string expected;
    for (const char* name :
         {"drawn", "half", "turned", "tilted", "mirrored", "blurred", "house", "mixed"}) {
        const BmpImage bmp = Bmp(name);
        reload += std::string("p = new_image(\"") + Path(name) + ".png\")\nprint(p.width, p.height";
        expected += std::to_string(bmp.width) + " " + std::to_string(bmp.height);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{bmp.width / 3, bmp.height / 2},
                                   std::pair{bmp.width - 1, bmp.height - 1}}) {
            reload += ", pixel_colour(p, " + std::to_string(x) + ", " + std::to_string(y) + ")";
            expected += " " + std::to_string(bmp.At(x, y));
        }
        reload += ")\n";
        expected += "\n";
    }
    const RunResult reloaded = RunScript(reload);
    ASSERT_EQ(reloaded.status, qxrun::kScriptOk) << reloaded.err;
    EXPECT_EQ(reloaded.out, expected);
}

}  // namespace
