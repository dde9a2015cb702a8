// The file stream on real files: opening, transfers at the end, 64-bit positions, ends,
// growth, locks between two streams, line reading, copies, formatted text and its errors.
#include "foundation/file_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/mem_block.h"
#include "foundation/memory_stream.h"
#include "foundation/xerror.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel.h"
#include "temp_dir.h"

namespace {

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
// The lock test opens one file twice for reading and writing, which works only if each open shares
// both kinds of access.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The test framework builds a new fixture for each test, so every test starts with its own m_dir;
// SetUp stops the test if that directory could not be prepared.
class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.bReady()); }

    // Opens a file by its name inside the temporary directory with full sharing. Access and
    // creation stand in the opposite order to CXFileStream::bOpen.
    bool bOpen(CXFileStream& stream, const std::string& name, DWORD creation,
               DWORD access = kReadWrite, bool* created = nullptr) {
        return stream.bOpen(m_dir.Name(name).c_str(), access, kShareAll, creation, 0, created);
    }
    // The message id at the front of the stream's error, or 0.
    static int32_t nMessageId(CXFileStream& stream) {
        CXError* error = stream.pGetError();
        return error->nGetMessageIdCount() > 0 ? error->nGetMessageId(0) : 0;
    }

    CTempDir m_dir;
};

TEST_F(FileStreamTest, OpenAlwaysTellsWhetherTheFileWasMade) {
    CXFileStream stream;
    bool created = true;
    ASSERT_TRUE(bOpen(stream, "a", OPEN_ALWAYS, kReadWrite, &created));
    EXPECT_TRUE(created);
    EXPECT_EQ(std::u16string(stream.pGetName()), m_dir.FullName("a"));
    EXPECT_TRUE(stream.bIsOpen());
    EXPECT_EQ(stream.nGetAccess(), DWORD(kReadWrite));
    stream.Close();
    EXPECT_FALSE(stream.bIsOpen());
    EXPECT_EQ(stream.nGetAccess(), 0u);
    // Opening an existing file with OPEN_ALWAYS succeeds and still leaves ERROR_ALREADY_EXISTS as
    // last error, so that code alone does not mean failure.
    ASSERT_TRUE(bOpen(stream, "a", OPEN_ALWAYS, kReadWrite, &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // Reopening keeps the name.
    ASSERT_TRUE(stream.bReopen(GENERIC_READ, kShareAll, OPEN_EXISTING, 0));
    EXPECT_EQ(std::u16string(stream.pGetName()), m_dir.FullName("a"));
}

TEST_F(FileStreamTest, FailedOpensCarryTheirMessage) {
    m_dir.Write("exists", "x");
    struct Row {
        std::string name;
        DWORD creation;
        int32_t messageId;
        DWORD systemError;
    };
    // A missing parent directory reports ERROR_PATH_NOT_FOUND, a missing file
    // ERROR_FILE_NOT_FOUND. CREATE_NEW and TRUNCATE_EXISTING have no message of their own, hence
    // id 0, yet level, system code, trace and file name are still filled in.
    const Row rows[] = {
        {"missing", OPEN_EXISTING, kMsgOpenExistingFailed, ERROR_FILE_NOT_FOUND},
        {"no/such", CREATE_ALWAYS, kMsgCreateAlwaysFailed, ERROR_PATH_NOT_FOUND},
        {"no/such", OPEN_ALWAYS, kMsgOpenAlwaysFailed, ERROR_PATH_NOT_FOUND},
        {"exists", CREATE_NEW, 0, ERROR_FILE_EXISTS},
        {"missing", TRUNCATE_EXISTING, 0, ERROR_FILE_NOT_FOUND},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name + " " + std::to_string(row.creation));
        // A new stream per row keeps the error of one row from showing up in the next.
        CXFileStream stream;
        EXPECT_FALSE(bOpen(stream, row.name, row.creation));
        EXPECT_EQ(GetLastError(), row.systemError);
        CXError* error = stream.pGetError();
        EXPECT_EQ(error->nGetLevel(), kErrorLevelSystem);
        EXPECT_EQ(error->nGetSystemErrorCode(), row.systemError);
        EXPECT_EQ(nMessageId(stream), row.messageId);
        EXPECT_NE(std::u16string(error->pGetTrace()).find(u"##(IXStream)-Handle=<"),
                  std::u16string::npos);
        const STErrorParam* name = error->pGetParam(kErrorParamFileName);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::u16string(name->value.pText), m_dir.FullName(row.name));
    }
    // The display name stands for the path in messages; the next success clears the error.
    CXFileStream stream;
    ASSERT_TRUE(stream.bSetDisplayName(u"picture.png"));
    EXPECT_FALSE(bOpen(stream, "missing", OPEN_EXISTING));
    EXPECT_EQ(std::u16string(stream.pGetError()->pGetParam(kErrorParamFileName)->value.pText),
              u"picture.png");
    EXPECT_TRUE(bOpen(stream, "exists", OPEN_EXISTING));
    EXPECT_FALSE(stream.pGetError()->bIsError());
}

TEST_F(FileStreamTest, ExactAndPartialReadsAtTheEnd) {
    m_dir.Write("r", "0123456789ABCDEF");
    CXFileStream stream;
    ASSERT_TRUE(bOpen(stream, "r", OPEN_EXISTING, GENERIC_READ));
    char buffer[16];
    // Four bytes are left behind offset 12. Without a count pointer a read is all or nothing, so
    // asking for 10 fails; the 4 bytes have been consumed all the same and the position is 16. The
    // system code is 0 because reaching the end is no system error.
    ASSERT_TRUE(stream.bSeek(12, kSeekBegin));
    EXPECT_FALSE(stream.bRead(buffer, 10, nullptr));
    EXPECT_EQ(nMessageId(stream), kMsgReadFailed);
    EXPECT_EQ(stream.pGetError()->nGetSystemErrorCode(), 0u);
    EXPECT_NE(std::u16string(stream.pGetError()->pGetTrace()).find(u"A lire=<10>, lu=<4>"),
              std::u16string::npos);
    EXPECT_EQ(stream.nGetPosition(), 16u);
    uint32_t read = 99;
    // With a count pointer a short read is a success that reports how much arrived. At the very
    // end that is 0 bytes, still answered with true, so a reading loop must stop on the count.
    ASSERT_TRUE(stream.bReadAt(12, buffer, 10, &read));
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(buffer, 4), "CDEF");
    ASSERT_TRUE(stream.bRead(buffer, 10, &read));
    EXPECT_EQ(read, 0u);
    ASSERT_TRUE(stream.bReadAt(0, buffer, 4, nullptr));
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // A read-only stream does not write.
    EXPECT_FALSE(stream.bWrite("x", 1, nullptr));
    EXPECT_EQ(nMessageId(stream), kMsgWriteFailed);
    EXPECT_EQ(stream.pGetError()->nGetSystemErrorCode(), DWORD(ERROR_ACCESS_DENIED));
}

TEST_F(FileStreamTest, PositionsAndSizesPast4GiB) {
    CXFileStream stream;
    ASSERT_TRUE(bOpen(stream, "big", CREATE_ALWAYS));
    // The offset is 4294967396. Cut to 32 bits it would be 100, so a lost upper half would show in
    // each position and size below.
    const int64_t far = (int64_t(1) << 32) + 100;  // sparse below
    ASSERT_TRUE(stream.bWriteAt(uint64_t(far), "end", 3, nullptr));
    EXPECT_EQ(stream.nGetPosition(), uint64_t(far + 3));
    EXPECT_EQ(stream.nGetSize(), far + 3);
    // Asking for the size must not move the position, which is why it is checked before and after.
    EXPECT_EQ(stream.nGetPosition(), uint64_t(far + 3));
    ASSERT_TRUE(stream.bSeek(-3, kSeekCurrent));
    char buffer[3];
    ASSERT_TRUE(stream.bRead(buffer, 3, nullptr));
    EXPECT_EQ(std::string(buffer, 3), "end");
    EXPECT_EQ(stream.nSeekEnd(), far + 3);
    EXPECT_FALSE(stream.bSeek(-1, kSeekBegin));
    EXPECT_EQ(nMessageId(stream), kMsgSeekFailed);
    EXPECT_EQ(stream.nGetPosition(), uint64_t(far + 3));  // a failed seek does not move
    // The end from the beginning and from the end.
    ASSERT_TRUE(stream.bSetEnd(far + 1, 0));
    EXPECT_EQ(stream.nGetSize(), far + 1);
    ASSERT_TRUE(stream.bSetEnd(-far, 1));
    EXPECT_EQ(stream.nGetSize(), 1);
    EXPECT_FALSE(stream.bSetEnd(0, 2));
}

TEST_F(FileStreamTest, GrowAndValidSizeKeepTheContent) {
    m_dir.Write("g", "12345");
    CXFileStream stream;
    ASSERT_TRUE(bOpen(stream, "g", OPEN_EXISTING));
    ASSERT_TRUE(stream.bGrowBy(10));
    EXPECT_EQ(m_dir.Read("g"), std::string("12345") + std::string(10, '\0'));
    // Growing by 0 succeeds without effect and a negative amount is refused, so the size stays at
    // 5 + 10 = 15.
    ASSERT_TRUE(stream.bGrowBy(0));
    EXPECT_FALSE(stream.bGrowBy(-1));
    EXPECT_EQ(m_dir.Read("g").size(), 15u);
    // Shrinking keeps every byte below the new end; growing adds zeros.
    ASSERT_TRUE(stream.bSetValidSize(3));
    EXPECT_EQ(m_dir.Read("g"), "123");
    // The bytes 4 and 5 cut off above must not reappear; the regained range reads as zeros.
    ASSERT_TRUE(stream.bSetValidSize(6));
    EXPECT_EQ(m_dir.Read("g"), std::string("123") + std::string(3, '\0'));
    ASSERT_TRUE(stream.bFlush());
}

TEST_F(FileStreamTest, LocksBetweenTwoStreams) {
    m_dir.Write("l", "0123456789");
    CXFileStream a;
    CXFileStream b;
    ASSERT_TRUE(bOpen(a, "l", OPEN_EXISTING));
    ASSERT_TRUE(bOpen(b, "l", OPEN_EXISTING));
    // Locks 4 bytes from offset 2, that is bytes 2 to 5. Stream b is refused at byte 3 and also at
    // byte 5, the last one covered.
    ASSERT_TRUE(a.bLock(2, 4));
    EXPECT_FALSE(b.bLock(3, 1));
    EXPECT_EQ(nMessageId(b), kMsgLockFailed);
    EXPECT_EQ(b.pGetError()->nGetSystemErrorCode(), DWORD(ERROR_LOCK_VIOLATION));
    EXPECT_FALSE(b.bLockRaw(5, 1));
    EXPECT_EQ(b.pGetError()->nGetMessageIdCount(), 1);  // raw locks report nothing
    // An unlock must name exactly the range that was locked: 3 bytes instead of 4 fails and leaves
    // the lock in place.
    EXPECT_FALSE(a.bUnlock(2, 3));
    EXPECT_EQ(nMessageId(a), kMsgUnlockFailed);
    ASSERT_TRUE(a.bUnlock(2, 4));
    EXPECT_TRUE(b.bLockRaw(3, 1));
    EXPECT_TRUE(b.bUnlockRaw(3, 1));

    // Access locks: shared ones coexist; an exclusive one waits until the others go.
    ASSERT_TRUE(a.bLockAccess(true, false));
    ASSERT_TRUE(b.bLockAccess(true, false));
    ASSERT_TRUE(b.bLockAccess(false, false));
    EXPECT_FALSE(b.bLockAccess(false, false));  // nothing left to unlock
    EXPECT_EQ(nMessageId(b), kMsgUnlockFailed);
    std::atomic<bool> granted{false};
    // Stream a still holds its shared lock, so this call blocks and needs a thread of its own.
    // Until the join, b belongs to that thread and the main thread must not touch it.
    std::thread waiter([&] { granted = b.bLockAccess(true, true); });
    // Gives the waiter time to reach the lock. If it starts late, granted is still false and the
    // check passes, so a slow machine cannot make this test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(granted.load());
    ASSERT_TRUE(a.bLockAccess(false, false));
    waiter.join();
    EXPECT_TRUE(granted.load());
    EXPECT_TRUE(b.bLockAccess(false, true));
}

// Line reading is shared by every stream; a memory stream holds the text.
struct STLineCase {
    const char* name;
    std::string text;
    // With 0 a line ends at CR, LF or the pair CR LF; with 1 the pair alone ends it, and a lone CR
    // or LF stays in the text.
    uint32_t flags;
    // The buffer size in characters, including the terminating zero: 50 leaves room for 49.
    int32_t size;
    std::vector<std::string> lines;    // each call's text while it answers true
    std::vector<bool> truncated = {};  // per line; absent: not truncated
};

class FileStreamLines : public ::testing::TestWithParam<STLineCase> {};

TEST_P(FileStreamLines, ReadsTheLines) {
    const STLineCase& c = GetParam();
    // Each case runs twice, with one byte and with two bytes per character, because bReadLineA and
    // bReadLineW must split the text alike.
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        std::u16string units(c.text.begin(), c.text.end());
        const void* bytes = wide ? static_cast<const void*>(units.data()) : c.text.data();
        // The stream counts in bytes, so the wide text is twice as long as its number of units.
        const uint32_t size = uint32_t(wide ? units.size() * 2 : c.text.size());
        CXMemoryStream stream;
        ASSERT_TRUE(stream.bAttach(const_cast<void*>(bytes), size));
        ASSERT_TRUE(stream.bOpen(u"lines", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr));
        // Makes one call more than there are lines; that last call must answer false. The answer
        // is the sole sign of the end, since an empty line also leaves an empty buffer.
        for (size_t i = 0; i <= c.lines.size(); ++i) {
            SCOPED_TRACE(i);
            bool truncated = false;
            std::string line;
            bool answer;
            if (wide) {
                // The filler makes a missing terminator visible, because the leftover characters
                // would then become part of the line.
                std::u16string buffer(size_t(c.size), u'#');
                answer = stream.bReadLineW(buffer.data(), c.size, &truncated, c.flags);
                line.assign(buffer.begin(), buffer.begin() + std::u16string(buffer.c_str()).size());
            } else {
                std::string buffer(size_t(c.size), '#');
                answer = stream.bReadLineA(buffer.data(), c.size, &truncated, c.flags);
                line = buffer.c_str();
            }
            if (i == c.lines.size()) {
                EXPECT_FALSE(answer);
            } else {
                EXPECT_TRUE(answer);
                EXPECT_EQ(line, c.lines[i]);
                EXPECT_EQ(truncated, i < c.truncated.size() && c.truncated[i]);
            }
        }
    }
}

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

// Lines are fetched in blocks of 80 characters, so several cases put something on that border: 79
// letters and a CR fill one block, and whether an LF follows is known only from the next. The long
// case splits 100 characters into 49 + 49 + 2, where the last piece is not truncated because its
// line end was reached.
INSTANTIATE_TEST_SUITE_P(
    All, FileStreamLines,
    ::testing::Values(
        STLineCase{"crlf", "abc\r\ndef", 0, 100, {"abc", "def"}},
        STLineCase{"lf", "a\nb\n", 0, 100, {"a", "b"}},
        STLineCase{"cr", "a\rb", 0, 100, {"a", "b"}},
        STLineCase{"lfThenCr", "a\nb\rc", 0, 100, {"a", "b", "c"}},
        STLineCase{"loneCrAtEnd", "abc\r", 0, 100, {"abc"}},
        STLineCase{"crLfOnly", "a\rb\r\nc\nd", 1, 100, {"a\rb", "c\nd"}},
        STLineCase{"empty", "", 0, 100, {}},
        STLineCase{"emptyLines", "\r\n\r\nx", 0, 100, {"", "", "x"}},
        STLineCase{"long",
                   Repeat('x', 100),
                   0,
                   50,
                   {Repeat('x', 49), Repeat('x', 49), "xx"},
                   {true, true}},
        // A CR at the end of a full block is read again with the next block.
        STLineCase{"crAtBlockEnd", Repeat('y', 79) + "\r\nz", 0, 200, {Repeat('y', 79), "z"}},
        STLineCase{"crLfOnlyAtBlockEnd", Repeat('y', 79) + "\r\nz", 1, 200, {Repeat('y', 79), "z"}},
        STLineCase{"crNoLfAtBlockEnd", Repeat('y', 79) + "\rz", 1, 200, {Repeat('y', 79) + "\rz"}},
        // A last line of whole blocks is a line too.
        STLineCase{"multipleOf80", Repeat('m', 160), 0, 200, {Repeat('m', 160)}},
        STLineCase{
            "multipleOf80AfterLine", "a\n" + Repeat('m', 80), 0, 200, {"a", Repeat('m', 80)}}),
    [](const ::testing::TestParamInfo<STLineCase>& info) { return std::string(info.param.name); });

TEST_F(FileStreamTest, LinesFromAFileContinueAfterTruncation) {
    m_dir.Write("t", std::string(100, 'q') + "\r\nnext");
    CXFileStream stream;
    ASSERT_TRUE(bOpen(stream, "t", OPEN_EXISTING, GENERIC_READ));
    char buffer[50];
    bool truncated = false;
    ASSERT_TRUE(stream.bReadLineA(buffer, 50, &truncated, 0));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(std::string(buffer).size(), 49u);
    // A truncated read leaves the position right behind the 49 characters delivered, whatever was
    // read ahead, so the next call continues inside the same line.
    EXPECT_EQ(stream.nGetPosition(), 49u);
    ASSERT_TRUE(stream.bReadLineA(buffer, 50, &truncated, 0));
    ASSERT_TRUE(stream.bReadLineA(buffer, 50, &truncated, 0));
    EXPECT_FALSE(truncated);
    // 100 - 49 - 49 leaves 2 characters. The line break after them is consumed too, and the next
    // call starts at "next".
    EXPECT_EQ(std::string(buffer), "qq");
    ASSERT_TRUE(stream.bReadLineA(buffer, 50, &truncated, 0));
    EXPECT_EQ(std::string(buffer), "next");
    EXPECT_FALSE(stream.bReadLineA(buffer, 50, &truncated, 0));
}

TEST_F(FileStreamTest, CopiesAndSavedRanges) {
    m_dir.Write("src", "0123456789");
    CXFileStream source;
    ASSERT_TRUE(bOpen(source, "src", OPEN_EXISTING, GENERIC_READ));
    CXMemoryStream target;
    ASSERT_TRUE(target.bOpen(nullptr, GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(source.bSeek(3, kSeekBegin));
    // A count of -1 copies from the current position to the end, here the 7 bytes from offset 3.
    ASSERT_TRUE(source.bCopyTo(&target, -1));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(target.pGetData()), size_t(target.nGetSize())),
              "3456789");
    // An explicit count: the source is left right after what was copied.
    ASSERT_TRUE(source.bSeek(1, kSeekBegin));
    ASSERT_TRUE(source.bCopyTo(&target, 2));
    EXPECT_EQ(source.nGetPosition(), 3u);
    // The target goes on where the first copy stopped: 7 + 2 = 9 bytes.
    EXPECT_EQ(target.nGetSize(), 9);
    EXPECT_TRUE(source.bCopyTo(&target, 0));
    // A source that ends before the count fails.
    EXPECT_FALSE(source.bCopyTo(&target, 100));

    ASSERT_TRUE(source.bSaveRangeToFile(m_dir.Name("part").c_str(), 2, 5));
    EXPECT_EQ(m_dir.Read("part"), "23456");
    // Two bytes remain from offset 8, not 5. The call fails and must not leave a partial file
    // behind.
    EXPECT_FALSE(source.bSaveRangeToFile(m_dir.Name("short").c_str(), 8, 5));
    EXPECT_FALSE(std::filesystem::exists(m_dir.Posix("short")));

    CXFileStream appended;
    m_dir.Write("app", "ab");
    ASSERT_TRUE(bOpen(appended, "app", OPEN_EXISTING));
    // The stream was just opened and its position is 0, yet the 3 bytes from offset 7 go behind
    // the existing "ab".
    ASSERT_TRUE(appended.bAppendFromFile(m_dir.Name("src").c_str(), 7, 3));
    EXPECT_EQ(m_dir.Read("app"), "ab789");
    EXPECT_FALSE(appended.bAppendFromFile(m_dir.Name("missing").c_str(), 0, 1));
    // The error of the source file, which the call opens itself, is passed on to the stream the
    // caller holds.
    EXPECT_EQ(nMessageId(appended), kMsgOpenExistingFailed);
}

TEST_F(FileStreamTest, RangeDataAndPathFromHandle) {
    m_dir.Write("d", "abcdefgh");
    CXFileStream stream;
    ASSERT_TRUE(bOpen(stream, "d", OPEN_EXISTING, GENERIC_READ));
    ASSERT_TRUE(stream.bSeek(1, kSeekBegin));
    CMemBlock block;
    STRangeData range{};
    // Reads 3 bytes from offset 2 into the block and puts the position back to 1. The same holds
    // when the range does not fit: bytes 6 to 10 of an 8-byte file give a null pointer and the
    // position is still 1.
    stream.GetRangeData(range, 2, 3, &block);
    ASSERT_NE(range.pData, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(range.pData), range.nSize), "cde");
    EXPECT_EQ(stream.nGetPosition(), 1u);
    stream.GetRangeData(range, 6, 5, &block);
    EXPECT_EQ(range.pData, nullptr);
    EXPECT_EQ(stream.nGetPosition(), 1u);
    stream.GetRangeData(range, 0, 2, nullptr);
    EXPECT_EQ(range.nSize, 0u);

    // The call takes no buffer size, so the array itself has to be large enough for the path.
    WCHAR path[261];
    ASSERT_TRUE(stream.bGetPathFromHandle(path));
    EXPECT_EQ(std::u16string(path), m_dir.FullName("d"));
    EXPECT_EQ(stream.pGetFileStream(), &stream);
}

TEST_F(FileStreamTest, FormattedTextIsNeverCut) {
    CXFileStream stream;
    ASSERT_TRUE(bOpen(stream, "p", CREATE_ALWAYS));
    const std::u16string wide(2000, u'w');
    ASSERT_TRUE(stream.nPrintfW(u"%s|%d", wide.c_str(), 42));
    // In the narrow call %s takes narrow text and %S wide text, while %s in the wide call above
    // takes wide text. Swapping them would misread the argument.
    ASSERT_TRUE(stream.nPrintfA("<%s %S %I64u %5.1f>", std::string(1500, 'n').c_str(), u"wide",
                                (unsigned long long)1 << 40, 2.25));
    stream.Close();
    std::string expected;
    // Wide text goes to the file as two bytes per unit, low byte first, with no terminator before
    // the narrow text that follows.
    for (char16_t c : wide + u"|42") {
        expected.push_back(char(c));
        expected.push_back('\0');
    }
    // 1 << 40 is 1099511627776, which needs the 64-bit format. 2.25 lies exactly between 2.2 and
    // 2.3 and goes to the even digit, padded to 5 characters.
    expected += "<" + std::string(1500, 'n') + " wide 1099511627776   2.2>";
    EXPECT_EQ(m_dir.Read("p"), expected);
}

}  // namespace
