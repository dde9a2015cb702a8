// The COM stream adapter and its range reader over memory and file streams.
#include "foundation/com_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/com_stream_reader.h"
#include "foundation/file_stream.h"
#include "foundation/memory_stream.h"
#include "platform/com/task_memory.h"
#include "platform/win32/files.h"
#include "temp_dir.h"

namespace {

// A memory stream with "0123456789", and its adapter.
class ComStreamTest : public ::testing::Test {
protected:
    // The stream is attached to ten bytes, which leaves out the terminator of m_data. pCreate
    // takes over the stream's one reference, so the tests release only the adapter.
    void SetUp() override {
        m_stream = pNewStream<CXMemoryStream>();
        ASSERT_TRUE(m_stream->bAttach(m_data, 10));
        ASSERT_TRUE(
            m_stream->bOpen(u"digits", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0, nullptr));
        m_com = CXComStream::pCreate(m_stream);
        ASSERT_NE(m_com, nullptr);
    }
    // The last Release must answer 0, so a test that leaves an interface reference behind fails
    // here. A test that gives up the adapter itself has to set m_com to null.
    void TearDown() override {
        if (m_com) {
            EXPECT_EQ(m_com->Release(), 0u);
        }
    }

    // Writes through the stream land directly in this array, where a test can look at them.
    char m_data[11] = "0123456789";
    CXMemoryStream* m_stream = nullptr;
    CXComStream* m_com = nullptr;
};

// Seek takes a signed distance, so this helper allows negative moves; sizes and byte counts go
// through the unsigned Count.
LARGE_INTEGER Move(LONGLONG value) {
    LARGE_INTEGER move{};
    move.QuadPart = value;
    return move;
}
ULARGE_INTEGER Count(ULONGLONG value) {
    ULARGE_INTEGER count{};
    count.QuadPart = value;
    return count;
}

TEST_F(ComStreamTest, InterfacesAndCounts) {
    void* object = nullptr;
    ASSERT_EQ(m_com->QueryInterface(IID_ISequentialStream, &object), S_OK);
    // IStream derives from ISequentialStream, so both interfaces share one pointer.
    EXPECT_EQ(object, static_cast<IStream*>(m_com));
    EXPECT_EQ(m_com->QueryInterface(IID_IUnknown, &object), S_OK);
    // pCreate gave one reference and the two queries added one each, so AddRef answers 4. The
    // three Releases that follow bring the count back to 1 for TearDown.
    EXPECT_EQ(m_com->AddRef(), 4u);
    EXPECT_EQ(m_com->Release(), 3u);
    m_com->Release();
    m_com->Release();
    const IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(m_com->QueryInterface(other, &object), E_NOINTERFACE);
    // The pointer still held the adapter from the earlier query, so null proves that a failed
    // query clears it.
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(m_com->QueryInterface(IID_IStream, nullptr), E_POINTER);
    // The adapter holds the stream for as long as it lives.
    EXPECT_EQ(m_stream->nGetRefCount(), 1);
    EXPECT_EQ(m_com->Commit(0), E_NOTIMPL);
    IStream* clone = nullptr;
    EXPECT_EQ(m_com->Clone(&clone), E_NOTIMPL);
    EXPECT_EQ(m_com->LockRegion(Count(0), Count(1), LOCK_WRITE), E_NOTIMPL);
}

TEST_F(ComStreamTest, ReadWriteAndSeekCodes) {
    char buffer[16];
    ULONG done = 0;
    EXPECT_EQ(m_com->Read(buffer, 4, &done), S_OK);
    EXPECT_EQ(done, 4u);
    ULARGE_INTEGER position{};
    // Three back from the end of ten bytes is position 7, which leaves three bytes for the next
    // read.
    EXPECT_EQ(m_com->Seek(Move(-3), STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 7u);
    EXPECT_EQ(m_com->Read(buffer, 10, &done), S_FALSE);  // short at the end
    EXPECT_EQ(done, 3u);
    // Without a count pointer the return code alone tells that the read fell short.
    EXPECT_EQ(m_com->Read(buffer, 10, nullptr), S_FALSE);
    // Position 11 lies beyond the ten bytes and is refused.
    EXPECT_EQ(m_com->Seek(Move(11), STREAM_SEEK_SET, &position), STG_E_SEEKERROR);
    // Origin 3 is none of the three STREAM_SEEK values 0, 1 and 2.
    EXPECT_EQ(m_com->Seek(Move(0), 3, nullptr), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(m_com->Seek(Move(8), STREAM_SEEK_SET, nullptr), S_OK);
    // Attached memory does not grow: a write past its end is a full medium.
    EXPECT_EQ(m_com->Write("abc", 3, &done), STG_E_MEDIUMFULL);
    // From position 8 only two of the three bytes fit; the count reports them although the call
    // fails.
    EXPECT_EQ(done, 2u);
    // The position is now 10, so not one byte fits, and the code differs from that of the partial
    // write.
    EXPECT_EQ(m_com->Write("abc", 3, nullptr), STG_E_WRITEFAULT);
    EXPECT_EQ(std::string(m_data, 10), "01234567ab");
    EXPECT_EQ(m_com->Read(nullptr, 1, &done), STG_E_INVALIDPOINTER);

    // Failed transfers of a write-only stream are faults, not short reads.
    CXMemoryStream* writeOnly = pNewStream<CXMemoryStream>();
    // With no memory attached the stream provides its own, so the three-byte write below succeeds.
    ASSERT_TRUE(writeOnly->bOpen(nullptr, GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    CXComStream* com = CXComStream::pCreate(writeOnly);
    EXPECT_EQ(com->Read(buffer, 1, &done), STG_E_READFAULT);
    EXPECT_EQ(com->Write("xyz", 3, &done), S_OK);
    EXPECT_EQ(done, 3u);
    com->Release();
}

TEST_F(ComStreamTest, CopyToStopsAtTheEndAndPassesTargetFailures) {
    CXMemoryStream* sink = pNewStream<CXMemoryStream>();
    ASSERT_TRUE(sink->bOpen(nullptr, GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    CXComStream* target = CXComStream::pCreate(sink);
    ASSERT_EQ(m_com->Seek(Move(4), STREAM_SEEK_SET, nullptr), S_OK);
    ULARGE_INTEGER read{};
    ULARGE_INTEGER written{};
    // Asking for more than is left is no failure: from position 4 six of the 100 bytes are copied
    // and the answer is S_OK.
    EXPECT_EQ(m_com->CopyTo(target, Count(100), &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 6u);
    EXPECT_EQ(written.QuadPart, 6u);
    // The sink was opened for writing only, so its content is checked through its memory and not
    // by reading.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(sink->pGetData()), 6), "456789");
    EXPECT_EQ(m_com->CopyTo(nullptr, Count(1), &read, &written), E_POINTER);
    EXPECT_EQ(m_com->CopyTo(target, Count(0), &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 0u);
    // A target that cannot take the bytes ends the copy with its code.
    char small[2];
    CXMemoryStream* full = pNewStream<CXMemoryStream>();
    ASSERT_TRUE(full->bAttach(small, 2));
    ASSERT_TRUE(full->bOpen(nullptr, GENERIC_WRITE, 0, OPEN_EXISTING, 0, nullptr));
    CXComStream* fullTarget = CXComStream::pCreate(full);
    ASSERT_EQ(m_com->Seek(Move(0), STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(m_com->CopyTo(fullTarget, Count(5), &read, &written), STG_E_MEDIUMFULL);
    // The two counts part here: five bytes were taken from the source, but the target had room for
    // two.
    EXPECT_EQ(read.QuadPart, 5u);
    EXPECT_EQ(written.QuadPart, 2u);
    fullTarget->Release();
    target->Release();
}

TEST_F(ComStreamTest, StatNamesTheStreamWhenAsked) {
    STATSTG stat;
    ASSERT_EQ(m_com->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    ASSERT_NE(stat.pwcsName, nullptr);
    EXPECT_EQ(std::u16string(stat.pwcsName), u"digits");
    EXPECT_EQ(stat.type, DWORD(STGTY_STREAM));
    EXPECT_EQ(stat.cbSize.QuadPart, 10u);
    // The name comes from the COM task allocator and belongs to the caller, who must free it.
    CoTaskMemFree(stat.pwcsName);
    ASSERT_EQ(m_com->Stat(&stat, STATFLAG_NONAME), S_OK);
    // The structure still held the freed name, so Stat has to overwrite the field with null even
    // when no name is asked for.
    EXPECT_EQ(stat.pwcsName, nullptr);
    EXPECT_EQ(stat.cbSize.QuadPart, 10u);
    EXPECT_EQ(m_com->Stat(&stat, 7), STG_E_INVALIDFLAG);
    EXPECT_EQ(m_com->Stat(nullptr, 0), STG_E_INVALIDPOINTER);
}

TEST_F(ComStreamTest, RangeReaderCopiesWholeRangesOnly) {
    void* object = nullptr;
    // The reader is an object of its own with its own count: it does not answer for IStream, and
    // its Release results below are independent of the adapter's.
    ASSERT_EQ(m_com->QueryInterface(IID_IXComStreamReader, &object), S_OK);
    auto* reader = static_cast<IXComStreamReader*>(object);
    ULONG size = 0;
    EXPECT_EQ(reader->GetSize(&size), S_OK);
    EXPECT_EQ(size, 10u);
    void* copy = nullptr;
    // The length comes first and the offset second: 4 bytes from offset 3 are "3456".
    ASSERT_EQ(reader->GetRangeCopy(4, 3, &copy), S_OK);
    EXPECT_EQ(std::string(static_cast<char*>(copy), 4), "3456");
    EXPECT_EQ(reader->FreeRangeCopy(0, copy, 0, 0), S_OK);
    // Four bytes from offset 8 would end at 12, past the size of 10. The reader gives no partial
    // copy and clears the pointer.
    EXPECT_EQ(reader->GetRangeCopy(4, 8, &copy), E_INVALIDARG);  // only 2 bytes there
    EXPECT_EQ(copy, nullptr);
    // An empty range is refused even at a valid offset.
    EXPECT_EQ(reader->GetRangeCopy(0, 0, &copy), E_INVALIDARG);
    EXPECT_EQ(reader->GetRangeCopy(1, 0, nullptr), E_POINTER);
    void* again = nullptr;
    EXPECT_EQ(reader->QueryInterface(IID_IStream, &again), E_NOINTERFACE);
    ASSERT_EQ(reader->QueryInterface(IID_IXComStreamReader, &again), S_OK);
    EXPECT_EQ(reader->Release(), 1u);
    // The reader keeps the adapter alive.
    IXComStreamReader* last = static_cast<IXComStreamReader*>(again);
    // The remaining reference is the one the reader holds.
    EXPECT_EQ(m_com->Release(), 1u);
    // The fixture's reference is gone, so TearDown must not release it again.
    m_com = nullptr;
    EXPECT_EQ(last->GetSize(&size), S_OK);
    EXPECT_EQ(last->Release(), 0u);
}

TEST(ComStreamFile, SizesAndSetSizeOnAFile) {
    CTempDir dir;
    ASSERT_TRUE(dir.bReady());
    CXFileStream* file = pNewStream<CXFileStream>();
    ASSERT_TRUE(file->bOpen(dir.Name("f").c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                            0, nullptr));
    CXComStream* com = CXComStream::pCreate(file);
    ULONG done = 0;
    ASSERT_EQ(com->Write("abcdef", 6, &done), S_OK);
    // SetSize moves the end, not the position.
    ASSERT_EQ(com->Seek(Move(2), STREAM_SEEK_SET, nullptr), S_OK);
    // The low 32 bits of this size are zero, so a plain cut to ULONG would answer 0 for a file of
    // 20 GiB.
    ASSERT_EQ(com->SetSize(Count(uint64_t(5) << 32)), S_OK);
    EXPECT_EQ(file->nGetPosition(), 2u);
    void* object = nullptr;
    ASSERT_EQ(com->QueryInterface(IID_IXComStreamReader, &object), S_OK);
    auto* reader = static_cast<IXComStreamReader*>(object);
    ULONG size = 0;
    EXPECT_EQ(reader->GetSize(&size), S_OK);
    EXPECT_EQ(size, 0xFFFFFFFFu);  // saturated, not cut to the low word
    reader->Release();
    STATSTG stat;
    ASSERT_EQ(com->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, uint64_t(5) << 32);
    // A file stream reports its full path, while the memory stream above reports the name it was
    // opened with.
    EXPECT_EQ(std::u16string(stat.pwcsName), dir.FullName("f"));
    CoTaskMemFree(stat.pwcsName);
    ASSERT_EQ(com->SetSize(Count(3)), S_OK);
    EXPECT_EQ(file->nGetSize(), 3);
    // The adapter goes before dir leaves scope, because Windows does not remove a directory while
    // a file in it is still open.
    com->Release();
}

}  // namespace
