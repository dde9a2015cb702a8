// A photo saved through the runner as a 256-colour BMP: an 8-bit file that Pillow reads with
// at most 256 colours, close to the photo, with the colour 0xADC0DE kept exact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "host/run/script_runner.h"
#include "saved_image_files.h"
#include "script_run.h"

namespace {

class PaletteSaveScripts : public qx_test::ScratchFolderTest {};

// True when the interpreter starts and the import succeeds; a missing python3 also gives a nonzero
// status and so false.
bool bHavePillow() {
    return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

TEST_F(PaletteSaveScripts, TwoHundredFiftySixColoursThatPillowReads) {
    if (!bHavePillow()) {
        // On a CI machine a missing Pillow fails the test, so the check cannot drop out unnoticed;
        // elsewhere it is skipped. Both macros return from the test.
        if (std::getenv("CI") != nullptr) FAIL() << "python3-pil is missing";
        GTEST_SKIP() << "python3-pil is missing";
    }
    const std::string photo = std::string(QX_FIXTURES_DIR) + "/../../examples/photo.png";
    // Saved from the same drawn picture without a colour limit, so comparing the two files
    // measures only the colour reduction.
    const std::string full = Path("full.bmp");
    const std::string reduced = Path("reduced.bmp");
    // A square of the protected colour drawn on the photo; colours are 0xBBGGRR.
    const qx_test::RunResult result = qx_test::RunScript(
        "photo = new_image(\"" + photo +
        "\")\nbegin_drawing(photo)\nrectangle(10, 10, 40, 40, 0xADC0DE, 0xADC0DE)\n"
        "end_drawing()\nprint(save_bmp(photo, \"" +
        full + "\"), save_bmp(photo, \"" + reduced + "\", 256))\n");
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    ASSERT_EQ(result.out, "true true\n");
    const std::vector<uint8_t> bytes = qx_test::ReadFileBytes(reduced);
    // The 14-byte file header and 40-byte info header make 54 bytes, which keeps the reads at 28
    // and 29 in range.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[28] | bytes[29] << 8, 8);  // biBitCount

    const std::string check = Path("check.py");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python runs it. getcolors(256) gives None above 256 colours, and the error is the
    // mean difference per channel byte. The loops cover 11 to 39, inside the square's edge, and
    // expect 0xADC0DE in red, green, blue order: DE, C0, AD.
    std::ofstream(check) << "import sys\n"
                            "from PIL import Image\n"
                            "full = Image.open(sys.argv[1]).convert('RGB')\n"
                            "reduced = Image.open(sys.argv[2])\n"
                            "assert reduced.mode == 'P', reduced.mode\n"
                            "rgb = reduced.convert('RGB')\n"
                            "assert rgb.size == full.size\n"
                            "assert rgb.getcolors(256) is not None, 'more than 256 colours'\n"
                            "a, b = full.tobytes(), rgb.tobytes()\n"
                            "error = sum(abs(x - y) for x, y in zip(a, b)) / len(a)\n"
                            "assert error < 6, error\n"
                            "for y in range(11, 40):\n"
                            "    for x in range(11, 40):\n"
                            "        assert rgb.getpixel((x, y)) == (0xDE, 0xC0, 0xAD), (x, y)\n";
    // The order matters: the script takes the full picture first and requires palette mode of the
    // second. A failed assert ends Python with a nonzero status.
    const std::string command = "/usr/bin/python3 " + check + " " + full + " " + reduced;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
