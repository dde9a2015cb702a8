// The runner's values by number on an Image loaded from a JPEG with EXIF: read, listed,
// written (and kept by a JPEG save), and the hex property-id form reaching the same values.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "script_run.h"

namespace {

using qx_test::RunResult;
using qx_test::RunScript;

const std::string kPhoto = QX_FIXTURES_DIR "/jpeg/photo_420.jpg";

TEST(ValuesByNumber, ExifTagsOfAJpegImage) {
    // The process id in the name keeps test processes running at once from overwriting each
    // other's file.
    const std::string saved = (std::filesystem::temp_directory_path() /
                               ("qx_values_" + std::to_string(::getpid()) + ".jpg"))
                                  .string();
    // The #13B and #110 forms are the hex spellings of tags 315 and 272, so each tag is written by
    // one form and read by the other.
    const RunResult result =
        RunScript("img = new_image(\"" + kPhoto +
                  "\")\n"
                  "print(value_of(img, 271), value_of(img, 36867))\n"
                  "print(value_numbers(img))\n"
                  "print(set_value_of(img, 315, \"Someone\"), img.#13B)\n"
                  "img.#110 = \"Model 8\"\n"
                  "print(save_jpeg(img, \"" +
                  saved +
                  "\", 90, 1))\n"
                  "back = new_image(\"" +
                  saved +
                  "\")\n"
                  "print(value_of(back, 315), value_of(back, 272), value_of(back, 271))\n");
    std::filesystem::remove(saved);
    EXPECT_EQ(result.status, qxrun::kScriptOk) << result.err;
    // The numbers are listed before tag 315 is set, which is why it is missing from the second
    // line; 272 is there already, so that write replaces a value.
    EXPECT_EQ(result.out,
              "FixtureCam 2020:01:02 03:04:05\n"
              "271 272 306 34665 36867\n"
              "true Someone\n"
              "true\n"
              "Someone Model 8 FixtureCam\n");
}

// Tag 305 is not among the numbers that the test above lists for this photo.
TEST(ValuesByNumber, AMissingValueReportsTheModulesError) {
    const RunResult result =
        RunScript("img = new_image(\"" + kPhoto + "\")\nprint(value_of(img, 305))\n");
    EXPECT_EQ(result.status, qxrun::kScriptFailed);
    EXPECT_NE(result.err.find("error 610009"), std::string::npos) << result.err;
}

}  // namespace
