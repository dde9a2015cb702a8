// A load that fails stops the script with the loader's error: 610001, with the system's reason
// and the path in the message.
#include <gtest/gtest.h>

#include <string>

#include "host/run/script_session.h"
#include "saved_image_files.h"
#include "script_run.h"

namespace {

using qx_test::RunResult;
using qx_test::RunScript;

class LoadErrorScripts : public qx_test::ScratchFolderTest {};

TEST_F(LoadErrorScripts, AFileThatCannotBeReadSaysWhy) {
    struct Case {
        const char* name;
        std::string path;
        std::string reason;  // part of the message, or empty
    };
    const Case cases[] = {
        {"missing file", Path("missing.png"),
         "Cannot read " + Path("missing.png") + ": The file could not be found."},
        {"missing folder", Path("none/x.png"), "could not be found"},
        // A folder is no image: the load fails without a system reason.
        {"folder", m_folder, ""},
    };
    for (const Case& c : cases) {
        const RunResult result = RunScript("img = new_image(\"" + c.path + "\")\n");
        EXPECT_EQ(result.status, qxrun::kScriptFailed) << c.name;
        EXPECT_EQ(result.err.rfind("line 1: error 610001 (level 2): ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("File: " + c.path), std::string::npos) << result.err;
        if (!c.reason.empty()) {
            EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        }
    }
}

}  // namespace
