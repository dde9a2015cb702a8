// Alpha through the runner, checked with Pillow: files with alpha made by Pillow are loaded,
// read pixel by pixel and saved, untouched and after the reads, and the saved files read back
// by Pillow hold the source's pixels; reading pixels changes nothing a later save writes; a
// drawn transparent Image resized in the tiled mode is tiled.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "host/run/script_session.h"
#include "pillow_files.h"
#include "saved_image_files.h"
#include "script_run.h"

namespace {

using qx_test::PillowPixels;
using qx_test::Rgba;
using qx_test::RunPython;
using qx_test::RunResult;
using qx_test::RunScript;

constexpr int kWidth = 4;
constexpr int kHeight = 2;

// Eight RGBA pixels (4 x 2, rows from the top): half and nearly transparent, transparent,
// opaque. Alphas are 0, 255 or at least 128, where 8-bit premultiplied colours come back within 1.
constexpr const char* kPixels =
    "px = [(200, 100, 50, 128), (0, 0, 0, 0), (10, 20, 30, 255), (255, 255, 255, 1),\n"
    "      (7, 80, 250, 200), (90, 90, 90, 160), (1, 2, 3, 254), (128, 0, 255, 130)]\n";

struct SourceCase {
    const char* name;
    const char* extension;
    // Python writing the 4 x 2 file at `path` from `px`.
    const char* maker;
};

const SourceCase kSources[] = {
    {"RGBA PNG, 8 bits", "png", "im = Image.new('RGBA', (4, 2)); im.putdata(px); im.save(path)"},
    // Pillow writes no 16-bit RGBA: the file is put together here, each sample v * 257.
    {"RGBA PNG, 16 bits", "png",
     "import struct, zlib\n"
     "def chunk(kind, data):\n"
     "    return struct.pack('>I', len(data)) + kind + data + "
     "struct.pack('>I', zlib.crc32(kind + data))\n"
     "rows = b''\n"
     "for y in range(2):\n"
     "    rows += b'\\0' + b''.join(struct.pack('>4H', *[v * 257 for v in px[y * 4 + x]]) "
     "for x in range(4))\n"
     "open(path, 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + "
     "chunk(b'IHDR', struct.pack('>IIBBBBB', 4, 2, 16, 6, 0, 0, 0)) + "
     "chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))"},
    {"grey and alpha PNG", "png",
     "im = Image.new('LA', (4, 2)); im.putdata([(r, a) for r, g, b, a in px]); im.save(path)"},
    {"palette PNG with tRNS", "png",
     "im = Image.new('P', (4, 2)); im.putpalette([c for p in px for c in p[:3]])\n"
     "im.putdata(list(range(8))); im.save(path, transparency=bytes(p[3] for p in px))"},
    // BMP keeps no alpha: the fourth bytes are not read, whatever they hold.
    {"32-bit BMP with alpha", "bmp",
     "im = Image.new('RGBA', (4, 2)); im.putdata(px); im.save(path)"},
    {"32-bit BMP whose alpha bytes are 0", "bmp",
     "im = Image.new('RGBA', (4, 2)); im.putdata([p[:3] + (0,) for p in px]); im.save(path)"},
};

void ExpectSamePixels(const std::vector<Rgba>& actual, const std::vector<Rgba>& expected,
                      const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Rgba& a = actual[i];
        const Rgba& e = expected[i];
        EXPECT_EQ(a.alpha, e.alpha) << what << " pixel " << i;
        if (e.alpha == 0) continue;  // a transparent pixel has no colour to keep
        EXPECT_NEAR(a.red, e.red, 1) << what << " pixel " << i;
        EXPECT_NEAR(a.green, e.green, 1) << what << " pixel " << i;
        EXPECT_NEAR(a.blue, e.blue, 1) << what << " pixel " << i;
    }
}

class AlphaScripts : public qx_test::ScratchFolderTest {};

TEST_F(AlphaScripts, LoadedPixelsReadAndSaveAsTheFileHoldsThem) {
    for (const SourceCase& source : kSources) {
        SCOPED_TRACE(source.name);
        const std::string path = Path(std::string("source.") + source.extension);
        bool made = false;
        const std::string output = RunPython(
            std::string("from PIL import Image\npath = '") + path + "'\n" + kPixels + source.maker,
            &made);
        ASSERT_TRUE(made) << output;
        std::string sourceMode;
        // What an independent reader sees in the file is what the module must give back.
        const std::vector<Rgba> expected = PillowPixels(path, &sourceMode);
        ASSERT_EQ(expected.size(), size_t{kWidth * kHeight});

        // A key colour no pixel holds: a picture with alpha (a palette's too) keeps it.
        std::string script = "img = new_image(\"" + path + "\")\n" + "save_png(img, \"" +
                             Path("untouched") + "\")\n" + "save_png(img, \"" + Path("keyed") +
                             "\", 0x090909)\n";
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::string at = std::to_string(x) + ", " + std::to_string(y);
                script += "print(pixel_colour(img, " + at + "), pixel_opacity(img, " + at + "))\n";
            }
        }
        script += "save_png(img, \"" + Path("after") + "\")\n";
        script += "save_bmp(img, \"" + Path("after") + "\")\n";
        const RunResult result = RunScript(script);
        ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;

        std::vector<Rgba> read;
        std::istringstream lines(result.out);
        long colour = 0;
        int opacity = 0;
        while (lines >> colour >> opacity) {
            read.push_back(Rgba{static_cast<int>(colour & 0xFF),
                                static_cast<int>(colour >> 8 & 0xFF),
                                static_cast<int>(colour >> 16 & 0xFF), opacity});
        }
        ExpectSamePixels(read, expected, "pixel reads");
        for (const char* saved : {"untouched.png", "keyed.png", "after.png"}) {
            std::string mode;
            ExpectSamePixels(PillowPixels(Path(saved), &mode), expected, saved);
            // Alpha stays; a palette stays a palette (with its alpha) until pixel reads have
            // widened the picture to 32 bits.
            const bool png = std::string(source.extension) == "png";
            const bool untouched = std::string(saved) != "after.png";
            EXPECT_EQ(mode, sourceMode == "P" && untouched ? "P" : png ? "RGBA" : "RGB") << saved;
        }
        // save_bmp writes 24 bits whatever the source's depth: the colours stay, alpha goes.
        const auto decoded = qx_test::DecodeBmp(qx_test::ReadFileBytes(Path("after.bmp")));
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->bitsPerPixel, 24);
        // Clear pixels keep no colour to compare.
        std::vector<Rgba> opaque = expected;
        for (Rgba& pixel : opaque)
            pixel.alpha = pixel.alpha == 0 ? 0 : 255;
        std::vector<Rgba> bmpPixels;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t c = decoded->At(x, y);
                bmpPixels.push_back(Rgba{int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF),
                                         opaque[size_t(y) * kWidth + x].alpha});
            }
        }
        ExpectSamePixels(bmpPixels, opaque, "after.bmp");
    }
}

TEST_F(AlphaScripts, APixelReadChangesNothingALaterSaveWrites) {
    bool made = false;
    const std::string photo = Path("photo.png");
    const std::string output = RunPython(
        "from PIL import Image\n"
        "im = Image.new('RGB', (4, 2), (200, 100, 50)); im.putpixel((1, 1), (255, 0, 255))\n"
        "im.save('" +
            photo + "')",
        &made);
    ASSERT_TRUE(made) << output;
    const RunResult result =
        RunScript("img = new_image(\"" + photo + "\")\n" + "print(pixel_colour(img, 1, 1))\n" +
                  "save_png(img, \"" + Path("keyed") + "\", 0xFF00FF)\n" + "save_bmp(img, \"" +
                  Path("plain") + "\")\n");
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    EXPECT_EQ(result.out, "16711935\n");
    // The key colour still makes its pixel transparent...
    std::string mode;
    const std::vector<Rgba> keyed = PillowPixels(Path("keyed.png"), &mode);
    ASSERT_EQ(keyed.size(), size_t{8});
    EXPECT_EQ(keyed[5].alpha, 0);
    EXPECT_EQ(keyed[0].alpha, 255);
    EXPECT_EQ(keyed[0].red, 200);
    // ... and the BMP keeps the photo's 24 bits.
    const auto bmp = qx_test::DecodeBmp(qx_test::ReadFileBytes(Path("plain.bmp")));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->bitsPerPixel, 24);
    EXPECT_EQ(bmp->At(0, 0), 0x3264C8u);
}

TEST_F(AlphaScripts, ATransparentDrawnImageResizedInTheTiledModeIsTiled) {
    // A 4 x 4 transparent Image with a 2 x 2 red block at its top left, tiled into 8 x 8: the
    // block repeats every 4 pixels instead of being stretched to 4 x 4.
    const RunResult result = RunScript(
        "img = new Image\nimg.width = 4\nimg.height = 4\nbegin_drawing(img)\n"
        "rectangle(0, 0, 1, 1, 0x0000FF, 0x0000FF)\nend_drawing()\n"
        "print(resize(img, 8, 8, 4), img.width, img.height)\n"
        "save_png(img, \"" +
        Path("tiled") + "\")\n");
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    EXPECT_EQ(result.out, "true 8 8\n");
    std::string mode;
    const std::vector<Rgba> pixels = PillowPixels(Path("tiled.png"), &mode);
    ASSERT_EQ(pixels.size(), size_t{64});
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(y) * 8 + x];
            const bool red = x % 4 < 2 && y % 4 < 2;
            EXPECT_EQ(p.alpha, red ? 255 : 0) << x << "," << y;
            if (red) {
                EXPECT_EQ(p.red, 255) << x << "," << y;
            }
        }
    }
}

}  // namespace
