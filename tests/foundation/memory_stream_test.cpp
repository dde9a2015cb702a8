// Memory, container and holder streams.
#include "foundation/memory_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/container_stream.h"
#include "foundation/file_stream.h"
#include "foundation/module_heap.h"
#include "foundation/stream_holder.h"
#include "platform/win32/files.h"
#include "support/fake_data_container.h"
#include "temp_dir.h"

namespace {

TEST(MemoryStream, CreatedStreamGrowsWithItsWrites) {
    CXMemoryStream stream;
    bool created = false;
    ASSERT_TRUE(stream.bOpen(u"mem", GENERIC_WRITE, 0, CREATE_ALWAYS, 0, &created));
    EXPECT_TRUE(created);
    EXPECT_EQ(stream.nGetAccess(), DWORD(GENERIC_WRITE));
    unsigned char block[100];
    for (int i = 0; i < 10; ++i) {
        // Each block is filled with its own number, so byte 0 must be 0 and byte 999 must be 9.
        // This shows that growing the buffer keeps what was written earlier.
        std::fill(std::begin(block), std::end(block), static_cast<unsigned char>(i));
        ASSERT_TRUE(stream.bWrite(block, 100, nullptr));
    }
    EXPECT_EQ(stream.nGetSize(), 1000);
    EXPECT_EQ(stream.nGetPosition(), 1000u);
    ASSERT_NE(stream.pGetData(), nullptr);
    EXPECT_EQ(stream.pGetData()[999], 9);
    EXPECT_EQ(stream.pGetData()[0], 0);
    // A write-only stream does not read; overwriting in the middle does not grow.
    EXPECT_FALSE(stream.bRead(block, 1, nullptr));
    // 995 + 10 = 1005: the first five bytes replace old content and the other five extend it.
    ASSERT_TRUE(stream.bWriteAt(995, block, 10, nullptr));
    EXPECT_EQ(stream.nGetSize(), 1005);
    EXPECT_EQ(std::u16string(stream.pGetName()), u"mem");
    // The content stays after closing until it is freed.
    stream.Close();
    EXPECT_FALSE(stream.bIsOpen());
    EXPECT_NE(stream.pGetData(), nullptr);
    EXPECT_FALSE(stream.bWrite(block, 1, nullptr));
    stream.FreeData();
    EXPECT_EQ(stream.pGetData(), nullptr);
    EXPECT_EQ(stream.nGetSize(), 0);
}

TEST(MemoryStream, AttachedMemoryReadsExactlyOrPartially) {
    char data[] = "0123456789";
    CXMemoryStream stream;
    EXPECT_FALSE(
        stream.bOpen(u"", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr));  // nothing attached
    // The size 10 leaves out the terminator of the array. A second attach is refused while memory
    // is already attached.
    ASSERT_TRUE(stream.bAttach(data, 10));
    EXPECT_FALSE(stream.bAttach(data, 10));
    // An access value without GENERIC_READ or GENERIC_WRITE is refused, and so is OPEN_ALWAYS.
    // Attached memory is opened with OPEN_EXISTING.
    EXPECT_FALSE(stream.bOpen(u"", 0x1, 0, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(stream.bOpen(u"", GENERIC_READ, 0, OPEN_ALWAYS, 0, nullptr));
    ASSERT_TRUE(stream.bOpen(u"", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0, nullptr));
    char buffer[16];
    // The count pointer decides how a short read ends. With null, all 11 bytes are required, so
    // the call fails and the position stays at 0. With a pointer, the 10 available bytes are
    // delivered and counted.
    EXPECT_FALSE(stream.bRead(buffer, 11, nullptr));
    EXPECT_EQ(stream.nGetPosition(), 0u);
    uint32_t read = 0;
    ASSERT_TRUE(stream.bRead(buffer, 11, &read));
    EXPECT_EQ(read, 10u);
    // Attached memory is written in place and never grown.
    EXPECT_FALSE(stream.bWriteAt(8, "abc", 3, nullptr));
    uint32_t written = 0;
    ASSERT_TRUE(stream.bWriteAt(8, "abc", 3, &written));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(std::string(data, 10), "01234567ab");
    EXPECT_FALSE(stream.bResize(20, 0));
    EXPECT_EQ(stream.nGetSize(), 10);
}

TEST(MemoryStream, SeeksFromEveryOrigin) {
    std::vector<unsigned char> data(100);
    CXMemoryStream stream;
    ASSERT_TRUE(stream.bAttach(data.data(), 100));
    ASSERT_TRUE(stream.bOpen(nullptr, GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr));
    struct Row {
        int64_t offset;
        int32_t origin;
        bool ok;
        uint64_t position;
    };
    // The rows share one stream, so their order matters: each relative seek starts where the row
    // before left the position. From the end the sign of the offset is ignored, and both -10 and
    // 10 give 90. From 40, -15 gives 25; from there -30 would be -5 and is refused. A refused seek
    // leaves the position at 25, while the end itself, 100, is allowed.
    const Row rows[] = {
        {-10, kSeekEnd, true, 90},    {10, kSeekEnd, true, 90},      {0, kSeekEnd, true, 100},
        {40, kSeekBegin, true, 40},   {-15, kSeekCurrent, true, 25}, {-30, kSeekCurrent, false, 25},
        {101, kSeekBegin, false, 25}, {-101, kSeekEnd, false, 25},   {0, 3, false, 25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        EXPECT_EQ(stream.bSeek(row.offset, row.origin), row.ok);
        EXPECT_EQ(stream.nGetPosition(), row.position);
    }
    // Despite its name this only reports the end; the position does not move.
    EXPECT_EQ(stream.nSeekEnd(), 100);
    EXPECT_EQ(stream.nGetPosition(), 25u);
}

TEST(MemoryStream, RangeDataIsClippedToTheContent) {
    char data[] = "abcdef";
    CXMemoryStream stream;
    ASSERT_TRUE(stream.bAttach(data, 6));
    STRangeData range{};
    // The stream is attached but not opened, which is enough for asking for ranges. The result
    // points into the attached memory and is no copy.
    stream.GetRangeData(range, 2, 3, nullptr);
    EXPECT_EQ(range.pData, data + 2);
    EXPECT_EQ(range.nSize, 3u);
    // Only two bytes follow offset 4, so the size is cut from 100 to 2. An offset equal to the
    // size gives null and 0.
    stream.GetRangeData(range, 4, 100, nullptr);
    EXPECT_EQ(range.pData, data + 4);
    EXPECT_EQ(range.nSize, 2u);
    stream.GetRangeData(range, 6, 1, nullptr);
    EXPECT_EQ(range.pData, nullptr);
    EXPECT_EQ(range.nSize, 0u);
    // The low 32 bits of this offset are zero. Narrowing it before the range check would wrongly
    // return the start of the data.
    stream.GetRangeData(range, uint64_t(1) << 40, 1, nullptr);
    EXPECT_EQ(range.pData, nullptr);
}

TEST(MemoryStream, FailedGrowthKeepsTheContent) {
    CXMemoryStream stream;
    ASSERT_TRUE(stream.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(stream.bWrite("abc", 3, nullptr));
    {
        // The failure object lives only in this inner block, so the forced allocation failure is
        // over before the stream is used again.
        qx::heap::ScopedAllocationFailure failure(0);
        EXPECT_FALSE(stream.bWrite("defg", 4, nullptr));
    }
    EXPECT_EQ(stream.nGetSize(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.pGetData()), 3), "abc");
    // The position was 3 after the write and has to drop to the new size, 1.
    ASSERT_TRUE(stream.bResize(1, 0));
    EXPECT_EQ(stream.nGetPosition(), 1u);  // the position stays within the content
    // The size is the same as before; it is the second argument, 2 instead of 0, that is refused.
    EXPECT_FALSE(stream.bResize(1, 2));
}

TEST(MemoryStreamContainer, WholeBlockWritesAndReads) {
    CFakeDataContainer container;
    CXContainerStream writer(&container, u"images", u"logo");
    // Even for writing, a container stream is opened with OPEN_EXISTING, and it cannot be opened
    // again while it is open.
    EXPECT_FALSE(writer.bOpen(u"logo", GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(writer.bOpen(u"logo", GENERIC_WRITE, 0, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(writer.bOpen(u"logo", GENERIC_WRITE, 0, OPEN_EXISTING, 0, nullptr));
    // A write delivers the block as a whole, so it has to start at offset 0.
    EXPECT_FALSE(writer.bWriteAt(5, "x", 1, nullptr));
    uint32_t written = 0;
    ASSERT_TRUE(writer.bWriteAt(0, "block", 5, &written));
    EXPECT_EQ(written, 5u);
    // The reference looks into the container's own storage while the writer is still open, so the
    // data must arrive with the write and not only on closing.
    const std::vector<uint8_t>& block = container.blocks[{u"images", u"logo"}];
    EXPECT_EQ(std::string(block.begin(), block.end()), "block");
    EXPECT_FALSE(writer.bSeek(0, kSeekBegin));  // writing streams do not seek
    char buffer[8];
    EXPECT_FALSE(writer.bRead(buffer, 1, nullptr));

    CXContainerStream reader(&container, u"images", u"logo");
    ASSERT_TRUE(reader.bOpen(nullptr, GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(reader.nGetSize(), 5);
    ASSERT_TRUE(reader.bReadAt(1, buffer, 3, nullptr));
    EXPECT_EQ(std::string(buffer, 3), "loc");
    EXPECT_TRUE(reader.bSeek(0, kSeekEnd));  // the end is a position
    // The block has five bytes: position 5 is the end and is allowed, 6 is past it.
    EXPECT_FALSE(reader.bSeek(6, kSeekBegin));
    EXPECT_FALSE(reader.bWrite("x", 1, nullptr));
    STRangeData range{};
    // From offset 3 only two of the five bytes are left, so the requested 10 are clipped to 2.
    reader.GetRangeData(range, 3, 10, nullptr);
    EXPECT_EQ(range.nSize, 2u);
    EXPECT_EQ(reader.nGetAccess(), DWORD(GENERIC_READ));

    // A missing block fails, and the stream then refuses everything.
    CXContainerStream missing(&container, u"images", u"none");
    EXPECT_FALSE(missing.bOpen(nullptr, GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr));
    // bIsOpen is true even after the failed open, so it does not tell whether there is data to
    // read. The result of bOpen has to be checked, and a second attempt on the same stream is
    // refused.
    EXPECT_TRUE(missing.bIsOpen());
    EXPECT_FALSE(missing.bOpen(nullptr, GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(missing.bRead(buffer, 1, nullptr));
    EXPECT_FALSE(missing.bSeek(0, kSeekBegin));
}

TEST(MemoryStreamHolder, OwnsTheStreamItOpens) {
    CTempDir dir;
    ASSERT_TRUE(dir.bReady());
    const std::u16string name = dir.Name("held");
    {
        CStreamHolder holder;
        // Without a stream the holder answers with fixed values, a null name and size -1, and
        // refuses to write.
        EXPECT_FALSE(holder.bIsOpen());
        EXPECT_EQ(holder.pGetName(), nullptr);
        EXPECT_EQ(holder.nGetSize(), -1);
        EXPECT_FALSE(holder.bWrite("x", 1, nullptr));
        ASSERT_TRUE(
            holder.bOpen(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        EXPECT_TRUE(holder.bCreatedByHolder());
        // Nothing was attached, so opening made the holder create a file stream of its own.
        ASSERT_NE(holder.pGetStream()->pGetFileStream(), nullptr);
        ASSERT_TRUE(holder.nPrintfA("line one\r\nline %d", 2));
        // Printing left the position at the end, so the stream has to go back before the line can
        // be read. The line comes back without its line break.
        ASSERT_TRUE(holder.bSeek(0, kSeekBegin));
        bool truncated = false;
        char line[32];
        ASSERT_TRUE(holder.bReadLineA(line, 32, &truncated, 0));
        EXPECT_EQ(std::string(line), "line one");
        // The holder has the only reference, which is why detaching below ends the stream's life.
        EXPECT_EQ(holder.pGetStream()->nGetRefCount(), 1);
        // Detaching destroys the stream, which closes the file.
        holder.Detach();
        EXPECT_FALSE(holder.bCreatedByHolder());
        // Share mode 0 fails while another handle to the file is open, so a valid handle proves
        // that the file was closed.
        HANDLE exclusive =
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
        CloseHandle(exclusive);
    }
    // A stream handed to the holder keeps the caller's reference.
    CXMemoryStream* stream = pNewStream<CXMemoryStream>();
    // The caller takes its own reference before the holder gets the stream; without it the stream
    // would not outlive the holder.
    stream->AddRef();
    {
        CStreamHolder source;
        source.Attach(stream);
        EXPECT_EQ(stream->nGetRefCount(), 2);
        EXPECT_FALSE(source.bCreatedByHolder());
        ASSERT_TRUE(
            source.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(source.bWrite("0123456789", 10, nullptr));
        // From position 2, the first copy moves 23456. The second asks for 10 bytes but finds only
        // 789, writes those and returns false. Both streams carry on where they stopped, so the
        // file ends up as 23456789.
        ASSERT_TRUE(source.bSeek(2, kSeekBegin));
        CStreamHolder target;
        ASSERT_TRUE(
            target.bOpen(dir.Name("copy").c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        EXPECT_TRUE(source.bCopyTo(&target, 5));
        EXPECT_FALSE(
            source.bCopyTo(&target, 10));  // the source ends first: what was there is copied
        target.Close();
        EXPECT_EQ(dir.Read("copy"), "23456789");
    }
    // The holder's destructor gave back its reference and left the caller's, which the last line
    // releases.
    EXPECT_EQ(stream->nGetRefCount(), 1);
    stream->Release();
}

}  // namespace
