// A file replaced only by a complete save: the target changes at the commit and not before,
// a save that is abandoned or fails leaves the old file and no temporary file, and failures
// carry the system's reason.
#include "foundation/replacing_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/xerror.h"
#include "platform/win32/kernel.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

class ReplacingFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.bReady()); }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.Posix("")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool bWrite(CReplacingFile& file, const std::string& bytes) {
        return file.pGetStream()->bWrite(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                         nullptr);
    }

    CTempDir m_dir;
};

TEST_F(ReplacingFileTest, TheTargetChangesOnlyAtTheCommit) {
    m_dir.Write("kept.png", "old contents");
    CReplacingFile file;
    ASSERT_TRUE(file.bOpen(m_dir.Name("kept.png").c_str(), nullptr));
    ASSERT_TRUE(bWrite(file, "new contents"));
    EXPECT_EQ(m_dir.Read("kept.png"), "old contents");
    EXPECT_EQ(Entries().size(), 2u) << "the temporary file sits beside the target";
    ASSERT_TRUE(file.bCommit(nullptr));
    EXPECT_EQ(m_dir.Read("kept.png"), "new contents");
    EXPECT_EQ(Entries(), std::vector<std::string>{"kept.png"});

    // A new target is made the same way.
    CReplacingFile fresh;
    ASSERT_TRUE(fresh.bOpen(m_dir.Name("new.bmp").c_str(), nullptr));
    ASSERT_TRUE(bWrite(fresh, "BM"));
    ASSERT_TRUE(fresh.bCommit(nullptr));
    EXPECT_EQ(m_dir.Read("new.bmp"), "BM");
}

TEST_F(ReplacingFileTest, AnAbandonedSaveLeavesTheOldFileAlone) {
    m_dir.Write("kept.bmp", "old contents");
    {
        CReplacingFile file;
        ASSERT_TRUE(file.bOpen(m_dir.Name("kept.bmp").c_str(), nullptr));
        ASSERT_TRUE(bWrite(file, "half"));
    }
    // Opening again starts over: the first temporary file goes.
    CReplacingFile file;
    ASSERT_TRUE(file.bOpen(m_dir.Name("kept.bmp").c_str(), nullptr));
    ASSERT_TRUE(file.bOpen(m_dir.Name("kept.bmp").c_str(), nullptr));
    EXPECT_EQ(Entries().size(), 2u);
    EXPECT_EQ(m_dir.Read("kept.bmp"), "old contents");
}

TEST_F(ReplacingFileTest, FailuresReportTheSystemReasonAtLevelTwo) {
    fs::create_directory(m_dir.Posix("taken.bmp"));  // a folder where the file would go
    struct Case {
        std::string name;
        bool opens;  // the failure comes at the commit
    };
    const Case cases[] = {{"missing/out.bmp", false}, {"taken.bmp", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool withError : {true, false}) {
            CXError error;
            CXError* report = withError ? &error : nullptr;
            CReplacingFile file;
            SetLastError(ERROR_SUCCESS);
            bool done = file.bOpen(m_dir.Name(c.name).c_str(), report);
            EXPECT_EQ(done, c.opens);
            if (done) {
                ASSERT_TRUE(bWrite(file, "BYTES"));
                done = file.bCommit(report);
                EXPECT_FALSE(done);
            }
            EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
            if (withError) {
                EXPECT_TRUE(error.bIsError());
                EXPECT_EQ(error.nGetLevel(), 2);
                EXPECT_NE(error.nGetSystemErrorCode(), 0u);
            }
        }
    }
    EXPECT_TRUE(fs::is_directory(m_dir.Posix("taken.bmp")));
    EXPECT_EQ(Entries(), std::vector<std::string>{"taken.bmp"});

    // Nothing opened, nothing to commit; a null name is refused.
    CReplacingFile idle;
    EXPECT_FALSE(idle.bCommit(nullptr));
    CXError error;
    EXPECT_FALSE(idle.bOpen(nullptr, &error));
    EXPECT_EQ(error.nGetLevel(), 2);
}

}  // namespace
