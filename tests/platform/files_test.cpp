// The file calls of the stand-in on real files in a temporary directory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/kernel.h"

namespace {

// Exercises the Win32-style file calls on real files and checks each outcome twice where it can:
// through the call's own result and GetLastError, and through std::filesystem on the same file.
// The fixture gives every test its own directory in m_dir; Path turns a name into the wide form
// the calls take, PosixPath into the form the independent check takes. Open and WriteFileBytes sit
// on top of these. The last error has to be read directly after the call under test, and handles
// have to be closed before a later open that their share mode would refuse.
std::u16string Wide(const std::string& text) {
    // Each byte becomes one UTF-16 unit with no decoding, so the result is right for ASCII text
    // only.
    return std::u16string(text.begin(), text.end());
}

// "C:\\a\\b" for /a/b.
std::u16string WindowsForm(const std::string& posix) {
    // The input must be absolute: its leading slash becomes the backslash after the drive. A
    // relative a/b would come out as C:a\b.
    std::u16string form = u"C:" + Wide(posix);
    for (char16_t& c : form)
        if (c == u'/') c = u'\\';
    return form;
}

// GoogleTest builds a new fixture object for each test, so short names such as "s" or "f" cannot
// collide between tests.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal. m_dir takes its copy only after the name is final.
        char pattern[] = "/tmp/qxfiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    // Removes the directory with whatever is left in it, so the tests need not delete their own
    // files.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Yields a path with forward slashes and no drive; FullPathNames shows how this form maps,
    // /tmp/x becoming C:\tmp\x. An empty name gives the directory with a trailing slash.
    std::u16string Path(const std::string& name) const { return Wide(m_dir + "/" + name); }
    std::string PosixPath(const std::string& name) const { return m_dir + "/" + name; }

    // Returns the raw handle, failed or not; the caller checks it and closes it.
    HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD creation) {
        return CreateFileW(Path(name).c_str(), access, share, nullptr, creation, 0, nullptr);
    }
    // Creates or replaces a file with exactly these bytes. The ASSERT macros return from this
    // helper only, so the calling test carries on after a failure here.
    void WriteFileBytes(const std::string& name, const std::string& bytes) {
        HANDLE file = Open(name, GENERIC_WRITE, 0, CREATE_ALWAYS);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr));
        // The handle was opened with share mode 0, so any later open of the file depends on this
        // close.
        ASSERT_TRUE(CloseHandle(file));
    }

    std::string m_dir;
};

// Runs the five dispositions against a missing and an existing file, then a value that is none of
// them. Note that an open can succeed and still report ERROR_ALREADY_EXISTS.
TEST_F(FilesTest, EveryCreationDisposition) {
    struct Row {
        DWORD creation;
        bool exists;
        bool opens;
        DWORD lastError;
        uintmax_t sizeAfter;  // of the file afterwards (existing content is 3 bytes)
    };
    const Row rows[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, 0},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, 3},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, 0},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 0},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, 0},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, 3},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, 0},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 3},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, 0},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, 0},
        {7, true, false, ERROR_INVALID_PARAMETER, 3},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(index);
        // The trace above captures the index before it is incremented here, so a failure names the
        // right row. A new file name per row, d0, d1 and so on, keeps one row's file from becoming
        // the next row's existing file.
        const std::string name = "d" + std::to_string(index++);
        if (row.exists) WriteFileBytes(name, "abc");
        // A marker value no row expects: the rows with ERROR_SUCCESS pass only if the open itself
        // resets the last error. It is set after WriteFileBytes, whose calls may change it too.
        SetLastError(12345);
        HANDLE file = Open(name, GENERIC_READ | GENERIC_WRITE, 0, row.creation);
        EXPECT_EQ(GetLastError(), row.lastError);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, row.opens);
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
        const bool present = std::filesystem::exists(PosixPath(name));
        // A refused open must neither create nor remove anything: OPEN_EXISTING on a missing file
        // leaves it missing, CREATE_NEW on an existing one leaves it there.
        EXPECT_EQ(present, row.exists || row.opens);
        if (present) {
            EXPECT_EQ(std::filesystem::file_size(PosixPath(name)), row.sizeAfter);
        }
    }
    // Truncating needs write access.
    WriteFileBytes("t", "abc");
    EXPECT_EQ(Open("t", GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // A missing directory is a missing path, not a missing file.
    EXPECT_EQ(Open("none/x", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // A directory is not opened as a file.
    std::filesystem::create_directory(PosixPath("dir"));
    EXPECT_EQ(Open("dir", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST_F(FilesTest, ShareModesBetweenHandles) {
    WriteFileBytes("s", "abc");
    HANDLE reader = Open("s", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Sharing is checked in both directions: the new access against the share modes already open,
    // and the new share mode against the access already open. Two readers that both share reading
    // pass both.
    HANDLE second = Open("s", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    // The open handles do not share writing; the writer's own share mode must allow reading.
    EXPECT_EQ(Open("s", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    // The read access would be allowed by both open handles, but share mode 0 refuses the readers
    // that are already there.
    EXPECT_EQ(Open("s", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    // CREATE_ALWAYS must not truncate a file it may not share.
    EXPECT_EQ(Open("s", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    // Still 3 bytes, which shows that the sharing check comes before the truncation.
    EXPECT_EQ(std::filesystem::file_size(PosixPath("s")), 3u);
    // Deleting needs FILE_SHARE_DELETE from the handles that are open, and neither has it. The
    // move below is refused for the same reason.
    EXPECT_FALSE(DeleteFileW(Path("s").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileExW(Path("s").c_str(), Path("moved").c_str(), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(reader));
    // The handle value is stale after the first close, so a second close must report it instead of
    // succeeding.
    EXPECT_FALSE(CloseHandle(reader));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // Closed handles no longer count.
    HANDLE writer = Open("s", GENERIC_WRITE, 0, OPEN_EXISTING);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    CloseHandle(writer);
    HANDLE deletable = Open("s", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
    // The delete succeeds while the handle is still open, because that handle shares deletion; the
    // handle itself still has to be closed.
    EXPECT_TRUE(DeleteFileW(Path("s").c_str()));
    CloseHandle(deletable);
}

TEST_F(FilesTest, TransfersPositionsAndSizesPast4GiB) {
    HANDLE file = Open("big", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // 5 * 2^32, so the high word is 5 and the low word 0. The LL suffix matters, as shifting a
    // 32-bit int by 32 is undefined.
    const LONGLONG far = 5LL << 32;  // sparse: nothing is written below it
    LARGE_INTEGER move{};
    move.QuadPart = far;
    LARGE_INTEGER position{};
    ASSERT_TRUE(SetFilePointerEx(file, move, &position, FILE_BEGIN));
    EXPECT_EQ(position.QuadPart, far);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "wxyz", 4, &done, nullptr));
    EXPECT_EQ(done, 4u);
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, far + 4);
    DWORD high = 0;
    // The size 5 * 2^32 + 4 splits into low word 4, returned, and high word 5, stored through the
    // pointer.
    EXPECT_EQ(GetFileSize(file, &high), 4u);
    EXPECT_EQ(high, 5u);
    // The 32-bit form with a high word, relative to the end.
    LONG moveHigh = -1;
    // High word -1 and low word -2 together form the 64-bit distance -2. From the end at 5 * 2^32
    // + 4 that gives 5 * 2^32 + 2: 2 is returned and moveHigh is overwritten with 5.
    EXPECT_EQ(SetFilePointer(file, -2, &moveHigh, FILE_END), 2u);
    EXPECT_EQ(moveHigh, 5);
    char buffer[8] = {};
    // Asks for 8 bytes with only 2 left; a short read counts as success and done carries the real
    // count.
    ASSERT_TRUE(ReadFile(file, buffer, 8, &done, nullptr));
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(std::string(buffer, 2), "yz");
    // At the end a read succeeds with no bytes.
    ASSERT_TRUE(ReadFile(file, buffer, 8, &done, nullptr));
    EXPECT_EQ(done, 0u);
    // Without a high word the position must fit 32 bits; a negative one never does.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    // The end lies at 5 * 2^32 + 4, and without a high word there is nowhere to return the 5.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
    // The end of file moves to the position; a read from an OVERLAPPED offset.
    EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_BEGIN), 3u);
    // Cuts the file from just over 20 GiB to the 3 bytes below the position just set.
    EXPECT_TRUE(SetEndOfFile(file));
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 3);
    OVERLAPPED at{};
    at.Offset = 1;
    // The handle's position is 3, the end of the file, where a plain read would return nothing.
    // Getting 2 bytes, from offset 1 up to 3, shows that the OVERLAPPED offset was used.
    ASSERT_TRUE(ReadFile(file, buffer, 8, &done, &at));
    EXPECT_EQ(done, 2u);
    EXPECT_TRUE(FlushFileBuffers(file));
    CloseHandle(file);
    // Read-only handles neither write nor flush.
    HANDLE reader = Open("big", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_FALSE(WriteFile(reader, "a", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(FlushFileBuffers(reader));
    EXPECT_FALSE(SetEndOfFile(reader));
    CloseHandle(reader);
}

TEST_F(FilesTest, RangeLocksBetweenHandles) {
    WriteFileBytes("l", "0123456789");
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE a = Open("l", GENERIC_READ | GENERIC_WRITE, share, OPEN_EXISTING);
    HANDLE b = Open("l", GENERIC_READ | GENERIC_WRITE, share, OPEN_EXISTING);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    // The arguments are offset low, offset high, length low, length high, so this locks bytes 2, 3
    // and 4.
    ASSERT_TRUE(LockFile(a, 2, 0, 3, 0));
    // Bytes 4 and 5: the overlap is byte 4 alone, which is enough to refuse the lock.
    EXPECT_FALSE(LockFile(b, 4, 0, 2, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_LOCK_VIOLATION));
    EXPECT_FALSE(LockFile(a, 4, 0, 1, 0));  // exclusive locks never overlap, even one's own
    EXPECT_TRUE(LockFile(b, 5, 0, 2, 0));   // adjacent ranges do not overlap
    // Another handle can neither read nor write exclusively locked bytes.
    char buffer[4];
    DWORD done = 0;
    // The read covers bytes 0 to 3 and runs into the locked bytes 2 and 3. The same read through
    // the owning handle succeeds below.
    EXPECT_FALSE(ReadFile(b, buffer, 4, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_LOCK_VIOLATION));
    EXPECT_TRUE(ReadFile(a, buffer, 4, &done, nullptr));
    // Unlocking needs the exact range.
    EXPECT_FALSE(UnlockFile(a, 2, 0, 2, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));
    // The range is exact this time, but the lock belongs to the other handle.
    EXPECT_FALSE(UnlockFile(b, 2, 0, 3, 0));
    EXPECT_TRUE(UnlockFile(a, 2, 0, 3, 0));
    EXPECT_FALSE(UnlockFile(a, 2, 0, 3, 0));
    // Shared locks coexist and forbid writing, the locker's own writes included.
    OVERLAPPED zero{};
    // Without LOCKFILE_EXCLUSIVE_LOCK the lock is shared; the zeroed OVERLAPPED places it at byte
    // 0. LOCKFILE_FAIL_IMMEDIATELY matters for the conflicting request below, which could
    // otherwise wait forever in this single thread.
    ASSERT_TRUE(LockFileEx(a, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &zero));
    ASSERT_TRUE(LockFileEx(b, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &zero));
    EXPECT_FALSE(
        LockFileEx(b, LOCKFILE_FAIL_IMMEDIATELY | LOCKFILE_EXCLUSIVE_LOCK, 0, 2, 0, &zero));
    EXPECT_FALSE(WriteFile(a, "x", 1, &done, &zero));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_LOCK_VIOLATION));
    // Closing a handle drops its locks.
    CloseHandle(b);
    // Bytes 5 and 6 were still locked through the other handle, so this succeeds only if closing
    // it released them.
    EXPECT_TRUE(LockFile(a, 5, 0, 2, 0));
    // The shared lock on byte 0 is still held here: closing the other handle dropped only that
    // handle's lock on the same byte.
    EXPECT_TRUE(UnlockFileEx(a, 0, 1, 0, &zero));
    CloseHandle(a);
}

TEST_F(FilesTest, FullPathNames) {
    WCHAR cwd[1024];
    ASSERT_GT(GetCurrentDirectoryW(1024, cwd), 0u);
    const std::u16string current = cwd;
    EXPECT_EQ(current.substr(0, 3), u"C:\\");
    char posixCwd[1024];
    ASSERT_NE(getcwd(posixCwd, sizeof posixCwd), nullptr);
    // The two extra units are the drive and colon, while each slash maps to one backslash. The
    // equality needs a directory name with as many UTF-16 units as bytes, as ASCII has.
    EXPECT_EQ(current.size(), std::string(posixCwd).size() + 2);
    struct Row {
        std::u16string in;
        std::u16string out;
    };
    const Row rows[] = {
        {u"C:\\a\\.\\b\\..\\c", u"C:\\a\\c"},
        {u"/tmp/x", u"C:\\tmp\\x"},
        {u"c:/a//b/", u"C:\\a\\b\\"},
        {u"C:\\a\\b.. ", u"C:\\a\\b"},
        {u"C:\\..\\..", u"C:\\"},
        {u"\\\\srv\\share\\x\\..\\y", u"\\\\srv\\share\\y"},
        {u"\\\\?\\C:\\a\\..\\b", u"\\\\?\\C:\\a\\..\\b"},
        {u"x\\y", current + u"\\x\\y"},
        {u"D:x", u"D:\\x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.in.begin(), row.in.end()));
        WCHAR buffer[1024];
        LPWSTR part = nullptr;
        const DWORD length = GetFullPathNameW(row.in.c_str(), 1024, buffer, &part);
        // On success the length excludes the terminator; building the string from it checks the
        // count along with the text.
        EXPECT_EQ(std::u16string(buffer, length), row.out);
    }
    // Too small a buffer answers the size needed with the terminator.
    WCHAR small[4];
    // C:\abc\def has 10 characters, plus 1 for the terminator.
    EXPECT_EQ(GetFullPathNameW(u"C:\\abc\\def", 4, small, nullptr), 11u);
    LPWSTR part = nullptr;
    WCHAR buffer[64];
    GetFullPathNameW(u"C:\\abc\\def.txt", 64, buffer, &part);
    // The part pointer points into buffer at the last component, so it is valid only as long as
    // buffer is.
    EXPECT_EQ(std::u16string(part), u"def.txt");
    EXPECT_EQ(GetFullPathNameW(u"", 64, buffer, nullptr), 0u);
}

TEST_F(FilesTest, NamesThatNameNothing) {
    struct Row {
        std::u16string name;
        DWORD error;
    };
    // The two components and their slash alone make 120 + 1 + 150 = 271 characters, over the
    // MAX_PATH of 260. Each component stays under the usual 255 limit for a single name, which
    // lets the prefixed form work further down.
    const std::u16string longName = Path(std::string(120, 'a') + "/" + std::string(150, 'b'));
    const Row rows[] = {
        {u"D:\\x", ERROR_PATH_NOT_FOUND},
        {u"\\\\srv\\share\\x", ERROR_BAD_NETPATH},
        {u"\\\\?\\UNC\\srv\\share\\x", ERROR_BAD_NETPATH},
        {Path("a?b"), ERROR_INVALID_NAME},
        {Path("a|b"), ERROR_INVALID_NAME},
        {longName, ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
        // OPEN_ALWAYS would create a merely missing file, so a failure must come from the name.
        // The long name's parent directory does not exist yet either, so its expected error also
        // shows that the length is judged before the lookup.
        EXPECT_EQ(CreateFileW(row.name.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), row.error);
    }
    // With the prefix a long name is used as it stands.
    std::filesystem::create_directory(PosixPath(std::string(120, 'a')));
    const std::u16string prefixed = u"\\\\?\\C:" + longName;
    HANDLE file = CreateFileW(prefixed.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_NE(GetFileAttributesW(prefixed.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, AttributesCopiesMovesAndDirectories) {
    EXPECT_EQ(GetFileAttributesW(Path("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(Path("missing/x").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    ASSERT_TRUE(CreateDirectoryW(Path("d").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(Path("d").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(Path("none/d").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(Path("d").c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));

    WriteFileBytes("f", "hello");
    EXPECT_EQ(GetFileAttributesW(Path("f").c_str()), DWORD(FILE_ATTRIBUTE_NORMAL));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(Path("f").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 5u);
    // FILETIME counts 100-nanosecond steps from 1601, so any present-day time has a nonzero high
    // word.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);

    // TRUE means fail if the target exists: the first copy creates g, and the same call repeated
    // below is refused.
    ASSERT_TRUE(CopyFileW(Path("f").c_str(), Path("g").c_str(), TRUE));
    EXPECT_EQ(std::filesystem::file_size(PosixPath("g")), 5u);
    EXPECT_FALSE(CopyFileW(Path("f").c_str(), Path("g").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_FALSE(CopyFileW(Path("missing").c_str(), Path("h").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // Copying a file onto itself fails even with overwriting allowed. The file must come through
    // it, as the moves below still use it.
    EXPECT_FALSE(CopyFileW(Path("f").c_str(), Path("f").c_str(), FALSE));

    // An existing target gives ERROR_ALREADY_EXISTS here, where the copy above gave
    // ERROR_FILE_EXISTS.
    EXPECT_FALSE(MoveFileExW(Path("f").c_str(), Path("g").c_str(), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileExW(Path("f").c_str(), Path("g").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(std::filesystem::exists(PosixPath("f")));
    EXPECT_FALSE(DeleteFileW(Path("d").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFileW(Path("g").c_str()));
    EXPECT_FALSE(DeleteFileW(Path("g").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, TemporaryNamesDrivesAndNamesFromHandles) {
    WCHAR name[MAX_PATH];
    const std::u16string directory = Path("");
    const UINT unique = GetTempFileNameW(directory.c_str(), u"qxabc", 0, name);
    ASSERT_NE(unique, 0u);
    const std::u16string made = name;
    // Only the first three characters of the prefix are used, qxa from qxabc. They start right
    // where the directory, with its trailing slash, ends.
    EXPECT_EQ(made.find(u"qxa"), directory.size());
    EXPECT_TRUE(made.ends_with(u".TMP"));
    // With number 0 the call also creates the file, which reserves the name and makes the next
    // call pick another number.
    EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetTempFileNameW(directory.c_str(), u"qxabc", 0, name), unique);
    // A given number only builds the name.
    ASSERT_EQ(GetTempFileNameW(directory.c_str(), u"qx", 0x1AB, name), 0x1ABu);
    EXPECT_TRUE(std::u16string(name).ends_with(u"qx1AB.TMP"));
    EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);

    const char* saved = getenv("TMP");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards the pointer serves
    // only to tell an unset variable from a set one, so that each is restored as it was.
    const std::string savedValue = saved ? saved : "";
    setenv("TMP", m_dir.c_str(), 1);
    WCHAR temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // The result ends in a backslash although the variable has none.
    EXPECT_EQ(std::u16string(temp, length), WindowsForm(m_dir) + u"\\");
    if (saved)
        setenv("TMP", savedValue.c_str(), 1);
    else
        unsetenv("TMP");

    EXPECT_EQ(GetDriveTypeW(u"C:\\"), UINT(DRIVE_FIXED));
    EXPECT_EQ(GetDriveTypeW(u"c:"), UINT(DRIVE_FIXED));
    EXPECT_EQ(GetDriveTypeW(nullptr), UINT(DRIVE_FIXED));
    EXPECT_EQ(GetDriveTypeW(u"D:\\"), UINT(DRIVE_NO_ROOT_DIR));
    EXPECT_EQ(GetDriveTypeW(u"C:\\tmp\\"), UINT(DRIVE_NO_ROOT_DIR));

    WriteFileBytes("n", "x");
    HANDLE file = Open("n", GENERIC_READ, 0, OPEN_EXISTING);
    WCHAR final[MAX_PATH];
    const DWORD finalLength = GetFinalPathNameByHandleW(file, final, MAX_PATH, VOLUME_NAME_DOS);
    const std::u16string expected = u"\\\\?\\" + WindowsForm(PosixPath("n"));
    EXPECT_EQ(std::u16string(final, finalLength), expected);
    // A buffer that is too small answers the size with the terminator, one more than the length
    // returned on success.
    EXPECT_EQ(GetFinalPathNameByHandleW(file, final, 3, VOLUME_NAME_DOS), expected.size() + 1);
    CloseHandle(file);

    EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS), GetErrorMode());
    // The call returns the previous mode, the one set just above, and leaves the process-wide mode
    // at 0.
    EXPECT_EQ(SetErrorMode(0), UINT(SEM_FAILCRITICALERRORS));
}

}  // namespace
