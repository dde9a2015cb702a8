// Long paths, path splitting and resolution, and the file-system helpers on real files.
#include "foundation/file_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/path_parts.h"
#include "foundation/xblob.h"
#include "foundation/xerror.h"
#include "foundation/xpath.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel.h"
#include "temp_dir.h"

namespace {

// Each UTF-16 unit is cut down to one char. That is enough for the ASCII paths that label the
// traces below, but it is no general conversion.
std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

TEST(FileSystemPath, InlineAndLongTexts) {
    CXPath path;
    EXPECT_EQ(path.nGetLength(), 0);
    const std::u16string shortText = u"C:\\dir\\file.txt";
    ASSERT_EQ(path.nSetN(shortText.c_str()), 0);
    EXPECT_FALSE(path.bIsLong());
    EXPECT_EQ(std::u16string(path.pGetText()), shortText);
    path.nSetN(path.pGetText() + 3, 3);  // a part of its own text
    EXPECT_EQ(std::u16string(path.pGetText()), u"dir");
    // 3 + 300 + 1 = 304 characters, too many for the inline storage that held the short text.
    const std::u16string longText = u"C:\\" + std::u16string(300, u'x') + u"\\";
    ASSERT_EQ(path.nSetN(longText.c_str()), 0);
    EXPECT_TRUE(path.bIsLong());
    // The copy is taken before the slash is stripped. Stripping must leave the shared text alone,
    // or the copy would also drop from 304 to 303 characters.
    CXPath copy(path);
    EXPECT_EQ(std::u16string(copy.pGetText()), longText);
    path.nStripTrailingSlash();
    EXPECT_EQ(path.nGetLength(), 303);
    EXPECT_EQ(copy.nGetLength(), 304);  // the copy shares until one side changes
    path.nSetN(u"");
    EXPECT_EQ(path.nGetLength(), 0);
}

TEST(FileSystemPath, FullPathsTakeTheLongPrefix) {
    CXPath path;
    // Slashes become backslashes, the single dot disappears and the double dot removes b, which
    // leaves C:\a\c. This short result gets no prefix.
    ASSERT_TRUE(path.bSetFullPath(u"/a/./b/../c"));
    EXPECT_EQ(std::u16string(path.pGetText()), u"C:\\a\\c");
    // 150 + 1 + 150 = 301 characters, so the path is too long for MAX_PATH even before the current
    // directory is put in front.
    const std::u16string relative = std::u16string(150, u'r') + u"\\" + std::u16string(150, u's');
    ASSERT_EQ(path.nSetFullPath(relative.c_str()), 0);
    // This has to be a separate copy, because the path is set again from its own text below.
    const std::u16string full = path.pGetText();
    WCHAR cwd[1024];
    GetCurrentDirectoryW(1024, cwd);
    // The pieces are joined with one backslash, so the expected text holds for a current directory
    // that does not itself end in one.
    EXPECT_EQ(full, u"\\\\?\\" + std::u16string(cwd) + u"\\" + relative);
    // A prefixed path is taken as it stands; its own text may be given.
    ASSERT_EQ(path.nSetFullPath(path.pGetText()), 0);
    EXPECT_EQ(std::u16string(path.pGetText()), full);
    EXPECT_FALSE(path.bSetFullPath(u""));
    EXPECT_FALSE(path.bSetFullPath(nullptr));
}

TEST(FileSystemPath, SplitPath) {
    struct Row {
        std::u16string path, drive, directory, name, extension;
    };
    const Row rows[] = {
        {u"\\\\srv\\share\\dir\\file.tar.gz", u"\\\\srv\\share", u"\\dir\\", u"file.tar", u".gz"},
        {u"C:\\a\\b.txt", u"C:", u"\\a\\", u"b", u".txt"},
        {u"C:b", u"C:", u"", u"b", u""},
        {u"/x/y/z", u"", u"/x/y/", u"z", u""},
        {u"\\\\srv", u"", u"\\\\", u"srv", u""},
        {u"\\\\srv\\share", u"\\\\srv\\share", u"", u"", u""},
        {u"\\top", u"", u"\\", u"top", u""},
        {u"name.", u"", u"", u"name", u"."},
        {u"dir.d\\file", u"", u"dir.d\\", u"file", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(row.path));
        // Room for 260 characters and the terminator.
        WCHAR drive[261], directory[261], name[261], extension[261];
        SplitPath(row.path.c_str(), drive, directory, name, extension);
        EXPECT_EQ(std::u16string(drive), row.drive);
        EXPECT_EQ(std::u16string(directory), row.directory);
        EXPECT_EQ(std::u16string(name), row.name);
        EXPECT_EQ(std::u16string(extension), row.extension);
        WCHAR joined[261];
        SplitPathDirNameExt(row.path.c_str(), joined, nullptr, nullptr);
        EXPECT_EQ(std::u16string(joined), row.drive + row.directory);
    }
    // The x shows that the split really clears its output. 261 characters are one more than a part
    // buffer can hold, and the null outputs are simply not filled.
    WCHAR drive[261] = u"x";
    const std::u16string tooLong(261, u'a');
    SplitPath(tooLong.c_str(), drive, nullptr, nullptr, nullptr);
    EXPECT_EQ(drive[0], 0);

    CXPath directory;
    GetPathDirectory(u"C:\\a\\b.txt", directory);
    EXPECT_EQ(std::u16string(directory.pGetText()), u"C:\\a\\");
    GetPathDirectory(u"C:b.txt", directory);
    EXPECT_EQ(std::u16string(directory.pGetText()), u"C:");
    // The same object still holds C: from the call before, so a path without a directory must
    // empty it.
    GetPathDirectory(u"b.txt", directory);
    EXPECT_EQ(directory.nGetLength(), 0);
}

TEST(FileSystemPath, ResolveRelativePath) {
    struct Row {
        std::u16string path, base, out;
        bool ok;
    };
    const Row rows[] = {
        {u"..\\..\\x", u"C:\\a\\b", u"C:\\x", true},
        {u".\\y", u"C:\\a\\b", u"C:\\a\\b\\y", true},
        {u".\\y", u"C:\\a\\b\\\\", u"C:\\a\\b\\y", true},
        {u"z", u"C:\\a\\b", u"z", true},
        {u".", u"C:\\a\\b", u"C:\\a\\b", true},
        {u"..", u"C:\\a\\b", u"C:\\a\\", true},
        {u"..x", u"C:\\a\\b", u"C:\\a\\b\\..x", true},
        {u".hidden", u"C:\\a", u"C:\\a\\.hidden", true},
        {u"..\\..\\..\\q", u"C:\\a", u"C:\\q", true},
        {u".\\" + std::u16string(260, u'l'), u"C:\\a", u"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(row.path));
        // The junk makes sure that a successful row has written its own result. After a failure
        // the content is not checked.
        WCHAR out[261] = u"junk";
        EXPECT_EQ(bResolveRelativePath(out, row.path.c_str(), row.base.c_str()), row.ok);
        if (row.ok) {
            EXPECT_EQ(std::u16string(out), row.out);
        }
    }
    // Both kinds of slash are stripped, leaving length 1. The first append makes it 2, and the
    // second finds the backslash already there and adds nothing. The array has spare room because
    // the append works in place.
    WCHAR text[8] = u"a\\/";
    EXPECT_EQ(nStripTrailingSlashes(text), 1);
    EXPECT_EQ(nAppendBackslash(text), 2);
    EXPECT_EQ(nAppendBackslash(text), 2);
    EXPECT_TRUE(bIsUncPath(u"\\\\srv\\share"));
    EXPECT_FALSE(bIsUncPath(u"\\\\srv"));
    EXPECT_FALSE(bIsUncPath(u"C:\\a"));
}

class FileSystemTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // directory. Each test gets a new fixture and with it a new m_dir.
    void SetUp() override { ASSERT_TRUE(m_dir.bReady()); }
    CTempDir m_dir;
};

TEST_F(FileSystemTest, DirectoryTrees) {
    _CXErrorModule61 error;
    // The root cannot be created and reports access denied, unlike the existing a/b further down,
    // which counts as success. GetLastError is read straight after the call, before another call
    // can replace the code.
    EXPECT_FALSE(bCreateDirectoryTree(u"C:\\", &error));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(error.nGetSystemErrorCode(), DWORD(ERROR_ACCESS_DENIED));
    ASSERT_EQ(error.nGetMessageIdCount(), 1);
    EXPECT_EQ(error.nGetMessageId(0), kMsgCreateDirectoryFailed);
    EXPECT_EQ(std::u16string(error.pGetParam(kErrorParamFileName)->value.pText), u"C:\\");

    // With a already there, the call has to start from an existing level and make only b and c.
    // The error object still holds the failure from above, so bIsError also shows that success
    // clears it.
    std::filesystem::create_directory(m_dir.Posix("a"));
    ASSERT_TRUE(bCreateDirectoryTree(m_dir.FullName("a\\b\\c\\").c_str(), &error));
    EXPECT_FALSE(error.bIsError());
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.Posix("a/b/c")));
    EXPECT_TRUE(bCreateDirectoryTree(m_dir.Name("a/b").c_str(), nullptr));  // exists already

    m_dir.Write("file", "x");
    // An existing name is accepted only if it is a directory. A plain file fails, and so does any
    // path below it.
    EXPECT_FALSE(bCreateDirectoryTree(m_dir.Name("file").c_str(), &error));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(bCreateDirectoryTree(m_dir.Name("file/sub").c_str(), nullptr));
    EXPECT_FALSE(bCreateDirectoryTree(nullptr, nullptr));
}

TEST_F(FileSystemTest, AttributesCopiesAndDeletes) {
    m_dir.Write("src", "payload");
    DWORD attributes = 0;
    DWORD lastError = 99;
    _CXErrorModule61 error;
    ASSERT_TRUE(bGetFileAttributes(m_dir.Name("src").c_str(), &attributes, &lastError, &error));
    EXPECT_EQ(attributes, DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(bFileExists(m_dir.Name("src").c_str()));
    // The failure overwrites attributes, so the value from the successful call cannot be mistaken
    // for a current one.
    EXPECT_FALSE(bGetFileAttributes(m_dir.Name("none").c_str(), &attributes, &lastError, &error));
    EXPECT_EQ(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(lastError, DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(error.nGetMessageId(0), kMsgGetAttributesFailed);
    EXPECT_EQ(error.nGetLevel(), kErrorLevelSystem);

    // The destination comes first and the source second.
    ASSERT_TRUE(
        bCopyFile(m_dir.Name("dst").c_str(), m_dir.Name("src").c_str(), &lastError, &error));
    EXPECT_EQ(m_dir.Read("dst"), "payload");
    // The destination exists by now and is overwritten. Both outputs may be null.
    ASSERT_TRUE(bCopyFile(m_dir.Name("dst").c_str(), m_dir.Name("src").c_str(), nullptr, nullptr));
    EXPECT_FALSE(
        bCopyFile(m_dir.Name("dst").c_str(), m_dir.Name("none").c_str(), &lastError, &error));
    EXPECT_EQ(lastError, DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(error.nGetMessageId(0), kMsgCopyFileFailed);
    // The error lists the source first and the destination second, the reverse of the argument
    // order.
    EXPECT_EQ(std::u16string(error.pGetParam(kErrorParamFileName)->value.pText),
              m_dir.Name("none"));
    EXPECT_EQ(std::u16string(error.pGetParam(kErrorParamSecondFileName)->value.pText),
              m_dir.Name("dst"));

    EXPECT_TRUE(bDeleteFile(m_dir.Name("dst").c_str()));
    EXPECT_FALSE(bDeleteFile(m_dir.Name("dst").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    CXBlob blob;
    ASSERT_TRUE(bReadFileToBlob(blob, m_dir.Name("src").c_str()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(blob.pGetData()), size_t(blob.nGetSize())),
              "payload");
    m_dir.Write("empty", "");
    // An empty file is a success with size 0 and replaces the seven bytes read before. Only the
    // return value tells it from a missing file.
    ASSERT_TRUE(bReadFileToBlob(blob, m_dir.Name("empty").c_str()));
    EXPECT_EQ(blob.nGetSize(), 0);
    EXPECT_FALSE(bReadFileToBlob(blob, m_dir.Name("none").c_str()));
}

TEST_F(FileSystemTest, TemporaryFilesAndDrives) {
    const char* saved = getenv("TMP");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer serves only to tell whether TMP was set at all, so that restore can remove it again
    // instead of leaving it empty.
    const std::string savedValue = saved ? saved : "";
    auto restore = [&] {
        if (saved)
            setenv("TMP", savedValue.c_str(), 1);
        else
            unsetenv("TMP");
    };
    // A missing temporary directory is made.
    setenv("TMP", m_dir.Posix("tmp/sub").c_str(), 1);
    WCHAR name[MAX_PATH];
    _CXErrorModule61 error;
    // Results are kept and checked only after restore. An ASSERT here would leave the function
    // early, with TMP still changed for the tests that follow.
    const bool made = bCreateTempFileName(name, u"qxs", &error);
    WCHAR directory[261];
    const bool gotPath = bGetTempPath(directory, &error);
    // A temporary directory longer than 260 characters: false without a message.
    const std::string deep = m_dir.Posix(std::string(130, 'd') + "/" + std::string(130, 'e'));
    setenv("TMP", deep.c_str(), 1);
    WCHAR longDirectory[261] = u"x";
    const bool longPath = bGetTempPath(longDirectory, &error);
    restore();
    ASSERT_TRUE(made);
    // The end of the name is chosen by the call, so only the directory and the prefix are
    // compared.
    EXPECT_TRUE(std::u16string(name).starts_with(m_dir.FullName("tmp\\sub\\qxs")));
    EXPECT_TRUE(bFileExists(name));
    ASSERT_TRUE(gotPath);
    EXPECT_EQ(std::u16string(directory), m_dir.FullName("tmp\\sub\\"));
    EXPECT_FALSE(longPath);
    EXPECT_FALSE(error.bIsError());
    EXPECT_EQ(longDirectory[0], 0);

    // With an explicit directory nothing is created on the way: a missing one is an error.
    EXPECT_FALSE(bGetTempFileName(name, m_dir.Name("none").c_str(), u"x", &error));
    EXPECT_EQ(error.nGetMessageId(0), kMsgGetTempFileNameFailed);
    EXPECT_EQ(error.nGetSystemErrorCode(), DWORD(ERROR_PATH_NOT_FOUND));

    WCHAR current[261];
    ASSERT_TRUE(bGetCurrentDirectory(current));
    EXPECT_EQ(current[1], u':');

    // Trailing blanks and a trailing backslash make no difference. The Q: check needs a machine on
    // which that drive is not mapped.
    EXPECT_EQ(nGetDriveType(u"C:  "), UINT(DRIVE_FIXED));
    EXPECT_EQ(nGetDriveType(u"C:\\"), UINT(DRIVE_FIXED));
    EXPECT_EQ(nGetDriveType(u"Q:"), UINT(DRIVE_NO_ROOT_DIR));
    EXPECT_EQ(nGetDriveType(nullptr), UINT(DRIVE_FIXED));
}

}  // namespace
