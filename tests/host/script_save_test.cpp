// The save functions called from scripts through the real module: files written under the
// completed name, "*EN MEMOIRE*" answering the same bytes as a buffer, and a file that cannot
// be made stopping the script with the module's error.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "host/run/script_session.h"
#include "script_run.h"

namespace {

namespace fs = std::filesystem;

using qx_test::RunResult;
using qx_test::RunScript;

constexpr const char* kDrawnImage =
    "img = new Image\n"
    "img.width = 40\n"
    "img.height = 30\n"
    "begin_drawing(img)\n"
    "rectangle(0, 0, 40, 30, 0xFFFFFF, 0xFFFFFF)\n"
    "rectangle(10, 10, 20, 20, 0xFF0000, 0xFF0000)\n"
    "end_drawing()\n";

class ScriptSave : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X characters, so it needs a writable array, and
        // the member is copied only after the call has filled it in.
        char pattern[] = "/tmp/qxscriptsave-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
    }
    void TearDown() override { fs::remove_all(m_directory); }
    std::string m_directory;
};

TEST_F(ScriptSave, FilesAndMemoryHoldTheSameImage) {
    // The names are given without an extension, and the save functions add .bmp or .png.
    const RunResult result =
        RunScript(std::string(kDrawnImage) +  //
                  "print(save_bmp(img, \"" + m_directory + "/a\"))\n" + "print(save_png(img, \"" +
                  m_directory + "/a\"))\n" + "print(save_bmp(img, \"*EN MEMOIRE*\"))\n" +
                  "print(save_png(img, \"*EN MEMOIRE*\"))\n");
    ASSERT_EQ(result.status, qxrun::kScriptOk) << result.err;
    // Fatal, because fs::file_size below throws for a missing file.
    ASSERT_TRUE(fs::exists(m_directory + "/a.bmp"));
    ASSERT_TRUE(fs::exists(m_directory + "/a.png"));
    // A saved file prints as true and a memory result as the size of its buffer, so the expected
    // sizes are taken from the files just written.
    const std::string expected =
        "true\ntrue\n<buffer of " + std::to_string(fs::file_size(m_directory + "/a.bmp")) +
        " bytes>\n<buffer of " + std::to_string(fs::file_size(m_directory + "/a.png")) +
        " bytes>\n";
    EXPECT_EQ(result.out, expected);
}

TEST_F(ScriptSave, AFileThatCannotBeMadeStopsTheScriptWithItsName) {
    // The folder `missing` is not created, so the save cannot open its file.
    const std::string name = m_directory + "/missing/x";
    const RunResult result =
        RunScript(std::string(kDrawnImage) + "save_png(img, \"" + name + "\")\nprint(\"after\")\n");
    EXPECT_EQ(result.status, qxrun::kScriptFailed);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("line 8: error 610010 ", 0), 0u) << result.err;
    // The message has to give the completed name, with the extension that the script left out.
    EXPECT_NE(result.err.find(name + ".png"), std::string::npos) << result.err;
}

}  // namespace
