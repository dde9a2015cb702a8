/*
 * Checks CXSerialBuffer, a growable byte buffer whose reads and writes share one cursor, from raw
 * growth up to encoded storage. Tests write values, compare the exact bytes through Contents and
 * seek back to the start before reading, because writing leaves the cursor at the end. WriteRecord
 * builds the sized record that the layout, reader and round-trip tests share. Later tests drive
 * the encoded state: Encode and bStoreTo enter it, while bDecode, nRewind or a plain read leave it
 * again. Failed allocations and damaged input must leave bytes, length and cursor in a known
 * state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/mem_block.h"
#include "foundation/module_heap.h"
#include "foundation/serial_buffer.h"

namespace {

using Bytes = std::vector<BYTE>;
using qx::heap::ScopedAllocationFailure;

// Copies straight from the block, so the cursor neither matters nor moves. An empty buffer with a
// null data pointer gives an empty vector.
Bytes Contents(const CXSerialBuffer& buffer) {
    return Bytes(buffer.pGetData(), buffer.pGetData() + buffer.nGetLength());
}

// A record {size, header, 7}, optionally with a second field a newer writer added.
void WriteRecord(CXSerialBuffer& buffer, bool withSecondField) {
    // EndSizedBlock needs this offset to fill in the size word once the fields are written. The
    // size counts itself: 4 + 12 header bytes + 4 = 20 with one field, 24 with two.
    const uint32_t offset = buffer.nBeginSizedBlock();
    buffer.WriteRecordHeader();
    buffer.WriteDword(7);
    if (withSecondField) buffer.WriteDword(8);
    buffer.EndSizedBlock(offset);
}

TEST(SerialBuffer, FirstWordGrowsToTheMinimumGrowth) {
    CXSerialBuffer buffer;
    EXPECT_EQ(buffer.nGetRefCount(), 0);
    EXPECT_EQ(buffer.nGetLength(), 0u);
    buffer.WriteDword(0x11223344);
    EXPECT_EQ(buffer.nGetCapacity(), 0x10000u);
    EXPECT_EQ(Contents(buffer), (Bytes{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(buffer.nGetCursorOffset(), 4u);
}

// A full buffer grows by half its capacity, but by at least the minimum growth and at most
// 0x100000. Half of 0x400000 is cut to 0x100000, giving 0x500000; half of 0x1000 is only 0x800, so
// 0x10000 is added instead, giving 0x11000.
TEST(SerialBuffer, GrowthPolicy) {
    struct Case {
        uint32_t capacity;
        uint32_t minimumGrowth;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x400000, 0x10000, 0x500000},  // at most 1 MB at a time
        {0x1000, 0x10000, 0x11000},     // at least the minimum growth
        {0x40000, 0x10000, 0x60000},    // half the capacity
        {0x100, 64, 0x180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        CXSerialBuffer buffer(0, c.minimumGrowth);
        ASSERT_TRUE(buffer.SetLength(c.capacity));
        ASSERT_EQ(buffer.nGetCapacity(),
                  c.minimumGrowth > c.capacity ? c.minimumGrowth : buffer.nGetCapacity());
        // SetLength may have made a larger block (0x10000 for the 0x1000 case). Setting the exact
        // capacity makes the one extra byte below force a single growth step from a known size.
        ASSERT_TRUE(buffer.Reallocate(c.capacity));
        ASSERT_EQ(buffer.nGetCapacity(), c.capacity);
        ASSERT_TRUE(buffer.SetLength(c.capacity + 1));
        EXPECT_EQ(buffer.nGetCapacity(), c.expected);
        EXPECT_EQ(buffer.nGetLength(), c.capacity + 1);
    }
}

// A block is kept while the saving is below the minimum growth of 64: 1500 to 1450 saves 50 and
// 995 to 980 saves 15, but 1500 to 995 saves 505 and is carried out.
TEST(SerialBuffer, ShrinkingKeepsTheBlockUnlessTheMinimumGrowthIsReturned) {
    CXSerialBuffer buffer(0, 64);
    ASSERT_TRUE(buffer.SetLength(1500));
    ASSERT_EQ(buffer.nGetCapacity(), 1500u);
    buffer.Seek(990, CXSerialBuffer::kSeekFromStart);
    ASSERT_TRUE(buffer.SetLength(1450));  // less than 64 would be returned: kept
    EXPECT_EQ(buffer.nGetCapacity(), 1500u);
    EXPECT_EQ(buffer.nGetCursorOffset(), 990u);
    ASSERT_TRUE(buffer.SetLength(995));  // given back; the cursor keeps its offset
    EXPECT_EQ(buffer.nGetCapacity(), 995u);
    EXPECT_EQ(buffer.nGetCursorOffset(), 990u);
    ASSERT_TRUE(buffer.SetLength(980));  // kept; a cursor past the end goes to the start
    EXPECT_EQ(buffer.nGetCapacity(), 995u);
    EXPECT_EQ(buffer.nGetCursorOffset(), 0u);
    ASSERT_TRUE(buffer.SetLength(0));
    EXPECT_EQ(buffer.nGetCapacity(), 0u);
    EXPECT_EQ(buffer.pGetData(), nullptr);
}

// A non-empty text is framed by four lead bytes, a size word and four closing bytes. The size
// covers the whole frame, zero terminator included: 4 + 4 + 3 + 1 + 4 = 16 (0x10) for abc.
TEST(SerialBuffer, TextsAreMarkedUtf8) {
    CXSerialBuffer buffer;
    buffer.WriteString(u"abc");
    EXPECT_EQ(Contents(buffer), (Bytes{0xFF, 0xCE, 0x88, 0xF1, 0x10, 0x00, 0x00, 0x00, 0x61, 0x62,
                                       0x63, 0x00, 0xFE, 0xED, 0x98, 0xE1}));

    // Empty and null texts get no frame: each becomes a single zero byte, so a reader cannot tell
    // them apart.
    CXSerialBuffer empty;
    empty.WriteString(u"");
    empty.WriteString(nullptr);
    EXPECT_EQ(Contents(empty), (Bytes{0x00, 0x00}));

    CXSerialBuffer accented;
    accented.WriteString(u"\u00E9\u20AC");  // 2 + 3 UTF-8 bytes
    const Bytes bytes = Contents(accented);
    ASSERT_EQ(bytes.size(), 18u);
    EXPECT_EQ(bytes[4], 18);
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 14),
              (Bytes{0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x00}));
}

TEST(SerialBuffer, LongTextGoesThroughTheHeap) {
    const std::u16string text(3000, u'x');
    CXSerialBuffer buffer;
    ASSERT_TRUE(buffer.WriteString(text.c_str()));
    const Bytes bytes = Contents(buffer);
    ASSERT_EQ(bytes.size(), 3013u);
    // 4 + 4 + 3000 + 1 + 4 = 3013 needs two bytes of the size word. The text starts at offset 8,
    // so its last unit is at 3007 and the terminator at 3008.
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 3013);
    EXPECT_EQ(bytes[3007], 'x');
    EXPECT_EQ(bytes[3008], 0);
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0xFE, 0xED, 0x98, 0xE1}));
}

TEST(SerialBuffer, RecordLayoutAndReading) {
    CXSerialBuffer buffer;
    WriteRecord(buffer, false);
    buffer.Seek(0, CXSerialBuffer::kSeekFromStart);
    EXPECT_EQ(Contents(buffer),
              (Bytes{20, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}));

    // The result is the absolute offset just behind the block; a reader keeps it to jump there
    // after the fields it knows.
    const int64_t end = buffer.nReadSizedBlockEnd();
    EXPECT_EQ(end, 20);
    uint32_t value = 99;
    EXPECT_EQ(buffer.nReadRecordHeader(&value), 0);
    EXPECT_EQ(value, 0u);
    int32_t field = 0;
    buffer.ReadDword(&field);
    EXPECT_EQ(field, 7);
}

// An older reader takes the fields it knows and continues behind the record; a longer
// header is skipped.
TEST(SerialBuffer, ReaderSkipsFieldsAndHeaderExtensionsItDoesNotKnow) {
    CXSerialBuffer buffer;
    // This record takes 24 bytes. The next one starts at 24, takes 4 + 16 + 4 = 24 more, and
    // 0xBEEF lands at 48.
    WriteRecord(buffer, true);
    // A record whose header is 16 bytes long.
    const uint32_t offset = buffer.nBeginSizedBlock();
    buffer.WriteDword(16).WriteDword(5).WriteDword(0).WriteDword(0xAAAA);
    buffer.WriteDword(42);
    buffer.EndSizedBlock(offset);
    buffer.WriteDword(0xBEEF);
    buffer.Seek(0, CXSerialBuffer::kSeekFromStart);

    int64_t end = buffer.nReadSizedBlockEnd();
    ASSERT_EQ(buffer.nReadRecordHeader(nullptr), 0);
    uint32_t field = 0;
    buffer.ReadDword(&field);
    EXPECT_EQ(field, 7u);
    // The cursor stands at 20, before the unread field 8. Without the jump to 24 that 8 would be
    // taken for the next block's size.
    buffer.SeekClamped(end, CXSerialBuffer::kSeekFromStart);

    end = buffer.nReadSizedBlockEnd();
    uint32_t value = 0;
    ASSERT_EQ(buffer.nReadRecordHeader(&value), 0);
    EXPECT_EQ(value, 5u);
    buffer.ReadDword(&field);
    EXPECT_EQ(field, 42u);
    buffer.SeekClamped(end, CXSerialBuffer::kSeekFromStart);
    buffer.ReadDword(&field);
    EXPECT_EQ(field, 0xBEEFu);
}

// The header needs 12 bytes: 1 means fewer are left, 2 that its size word is below 12 or reaches
// past the data (20 claimed, 14 present), and -1 that the reserved word is not zero.
TEST(SerialBuffer, DamagedRecordHeaders) {
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t expected;
    };
    const Case cases[] = {
        {"reserved word 5", {12, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}, -1},
        {"header size 8", {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
        {"cut short", {12, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
        {"longer header reaching the end", {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXSerialBuffer buffer;
        buffer.Write(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        buffer.Seek(0, CXSerialBuffer::kSeekFromStart);
        EXPECT_EQ(buffer.nReadRecordHeader(nullptr), c.expected);
        EXPECT_LE(buffer.nGetCursorOffset(), buffer.nGetLength());
    }
}

// A short remainder is treated in three ways: ReadDword consumes nothing and gives 0, Read fails
// and leaves the output alone, nReadWord32 takes the bytes there are.
TEST(SerialBuffer, ReadsNeverPassTheDataEnd) {
    CXSerialBuffer buffer;
    const Bytes bytes = {1, 2, 3, 4, 5, 6};
    buffer.Write(bytes.data(), 6);
    buffer.Seek(4, CXSerialBuffer::kSeekFromStart);

    uint32_t word = 0xFFFFFFFF;
    buffer.ReadDword(&word);  // two bytes left: nothing read
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(buffer.nGetCursorOffset(), 4u);

    Bytes out(4, 0xEE);
    EXPECT_FALSE(buffer.Read(out.data(), 4));
    EXPECT_EQ(out, Bytes(4, 0xEE));
    EXPECT_EQ(buffer.nGetCursorOffset(), 4u);

    word = 0xAABBCCDD;
    // Bytes 5 and 6 replace only the two low bytes of 0xAABBCCDD. The upper half keeps the
    // caller's value, so the returned count matters.
    EXPECT_EQ(buffer.nReadWord32(&word), 2u);
    EXPECT_EQ(word, 0xAABB0605u);
    EXPECT_EQ(buffer.nGetCursorOffset(), 6u);

    // A size word cut short counts as size 0.
    buffer.Seek(4, CXSerialBuffer::kSeekFromStart);
    EXPECT_EQ(buffer.nReadSizedBlockEnd(), 4);
}

TEST(SerialBuffer, SeekExtendsWithZerosAndSeekClampedStopsAtTheEnd) {
    CXSerialBuffer buffer;
    // Leave non-zero bytes in the block beyond the length.
    const Bytes junk(200, 0xAB);
    buffer.Write(junk.data(), 200);
    // The block holds 0x10000 bytes, and cutting to 10 would save 65526, less than the minimum
    // growth. The block stays with its old 0xAB bytes, so Seek has to zero bytes 10 to 99 itself.
    ASSERT_TRUE(buffer.SetLength(10));
    ASSERT_TRUE(buffer.Seek(100, CXSerialBuffer::kSeekFromStart));
    EXPECT_EQ(buffer.nGetLength(), 100u);
    const Bytes bytes = Contents(buffer);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), Bytes(10, 0xAB));
    EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.end()), Bytes(90, 0));

    CXSerialBuffer clamped;
    clamped.Write(junk.data(), 10);
    // SeekClamped does not extend the buffer but cuts the target to the range 0 to length: 100
    // becomes 10, 10 - 4 is 6, and 6 - 40 becomes 0.
    clamped.SeekClamped(100, CXSerialBuffer::kSeekFromStart);
    EXPECT_EQ(clamped.nGetCursorOffset(), 10u);
    clamped.SeekClamped(-4, CXSerialBuffer::kSeekFromCursor);
    EXPECT_EQ(clamped.nGetCursorOffset(), 6u);
    clamped.SeekClamped(-40, CXSerialBuffer::kSeekFromCursor);
    EXPECT_EQ(clamped.nGetCursorOffset(), 0u);
    clamped.Seek(5, 2);  // unknown origin
    EXPECT_EQ(clamped.nGetCursorOffset(), 0u);
    EXPECT_EQ(clamped.nGetLength(), 10u);
}

TEST(SerialBuffer, FailedGrowthKeepsTheData) {
    CXSerialBuffer buffer(0, 16);
    const Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    buffer.Write(bytes.data(), 16);
    ASSERT_EQ(buffer.nGetCapacity(), 16u);
    {
        ScopedAllocationFailure failure(0);
        // The 16 bytes of capacity are full, so both writes need a new block. Write returns its
        // failure; WriteDword returns the buffer for chaining, so there only bHasWriteFailed
        // tells.
        EXPECT_FALSE(buffer.Write(bytes.data(), 4));
        buffer.WriteDword(1);
    }
    EXPECT_TRUE(buffer.bHasWriteFailed());
    EXPECT_EQ(buffer.nGetCapacity(), 16u);
    EXPECT_EQ(Contents(buffer), bytes);
    EXPECT_EQ(buffer.nGetCursorOffset(), 16u);
    {
        ScopedAllocationFailure failure(0);
        EXPECT_FALSE(buffer.Reallocate(64));
    }
    EXPECT_EQ(Contents(buffer), bytes);
    // The cursor stayed at 16, so the next successful write continues directly behind the intact
    // data: 16 + 4 = 20.
    buffer.WriteDword(0x01020304);
    EXPECT_EQ(buffer.nGetLength(), 20u);
}

TEST(SerialBuffer, PlainEncodeKeepsTheBytes) {
    CXSerialBuffer buffer;
    WriteRecord(buffer, false);
    const Bytes plain = Contents(buffer);
    // With neither compression nor scrambling, encoding changes the state but not the bytes;
    // nRewind ends that state and answers the data length.
    ASSERT_TRUE(buffer.Encode());
    EXPECT_TRUE(buffer.bIsEncoded());
    EXPECT_EQ(Contents(buffer), plain);
    EXPECT_EQ(buffer.nRewind(), 20);
    EXPECT_FALSE(buffer.bIsEncoded());
}

TEST(SerialBuffer, CompressedEncodeAndDecode) {
    CXSerialBuffer buffer(1, 64);
    const Bytes ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    buffer.Write(ten.data(), 10);
    ASSERT_TRUE(buffer.Encode());
    EXPECT_TRUE(buffer.bIsCompressed());
    // The encoded form starts with a method byte, 0 for bytes stored as they are, and a four-byte
    // length of 10; with the data that makes 15 bytes.
    Bytes stored = {0, 10, 0, 0, 0};
    stored.insert(stored.end(), ten.begin(), ten.end());
    EXPECT_EQ(Contents(buffer), stored);
    ASSERT_TRUE(buffer.bDecode());
    EXPECT_EQ(Contents(buffer), ten);

    // Empty data gets no such prefix, so the encoded state shows in bIsEncoded and not in the
    // length.
    CXSerialBuffer empty(1, 64);
    ASSERT_TRUE(empty.Encode());
    EXPECT_TRUE(empty.bIsEncoded());
    EXPECT_EQ(empty.nGetLength(), 0u);
    EXPECT_EQ(empty.nRewind(), 0);
}

// Records of the module are kept as encoded bytes and loaded into a fresh buffer again.
TEST(SerialBuffer, StoredBytesLoadBackWithEveryEncoding) {
    for (bool scrambled : {false, true}) {
        for (uint32_t compression : {0u, 1u}) {
            SCOPED_TRACE(std::to_string(scrambled) + "/" + std::to_string(compression));
            CXSerialBuffer writer(compression, 64);
            ASSERT_TRUE(writer.bSetScrambling(scrambled));
            for (int i = 0; i < 50; ++i) {
                WriteRecord(writer, i % 2 == 0);
                writer.WriteString(u"drawing parameters");
            }
            writer.Seek(0, CXSerialBuffer::kSeekFromStart);
            const Bytes plain = Contents(writer);
            CMemBlock kept;
            // This encodes the writer itself, so the plain bytes must be copied beforehand.
            ASSERT_TRUE(writer.bStoreTo(kept));
            const Bytes encoded(static_cast<BYTE*>(kept.pGetData()),
                                static_cast<BYTE*>(kept.pGetData()) + kept.nGetSize());
            if (compression != 0) {
                EXPECT_LT(encoded.size(), plain.size());
            }
            EXPECT_EQ(encoded == plain, !scrambled && compression == 0);

            CXSerialBuffer reader(compression, 64);
            // The reader needs the writer's settings before it loads, since scrambling cannot be
            // switched while a buffer is encoded.
            ASSERT_TRUE(reader.bSetScrambling(scrambled));
            ASSERT_TRUE(reader.bLoadFrom(encoded.data(), static_cast<uint32_t>(encoded.size())));
            EXPECT_FALSE(reader.bIsEncoded());
            EXPECT_EQ(reader.nGetCursorOffset(), 0u);
            EXPECT_EQ(Contents(reader), plain);

            // Reading an encoded buffer decodes it first.
            uint32_t size = 0;
            ASSERT_TRUE(writer.bIsEncoded());
            writer.ReadDword(&size);
            // The first record (i = 0) has the second field, hence 24 and not 20.
            EXPECT_EQ(size, 24u);
        }
    }
}

// A failed load keeps the given bytes and the encoded state. nRewind then answers -1 and ReadDword
// gives 0, so encoded bytes are not passed off as values. The stored case, for example, claims 9
// bytes while 2 follow.
TEST(SerialBuffer, DamagedCompressedDataFailsToDecode) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"unknown method", {3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x62}},
        {"packed length past the data", {4, 9, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x62}},
        {"stored length past the data", {0, 9, 0, 0, 0, 1, 2}},
        {"bad first code", {4, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x2C, 0x01}},
        {"huge unpacked length", {4, 3, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F, 0, 0, 0x62, 0x02, 0x02}},
        {"method 2 promising data", {2, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0x62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXSerialBuffer buffer(1, 64);
        EXPECT_FALSE(buffer.bLoadFrom(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())));
        EXPECT_TRUE(buffer.bIsEncoded());
        EXPECT_EQ(buffer.nRewind(), -1);
        EXPECT_EQ(Contents(buffer), c.bytes);
        uint32_t word = 1;
        buffer.ReadDword(&word);
        EXPECT_EQ(word, 0u);
    }
}

TEST(SerialBuffer, ScramblingIsOffUnlessAskedFor) {
    CXSerialBuffer buffer;
    EXPECT_FALSE(buffer.bIsScramblingOn());
    buffer.WriteDword(5);
    ASSERT_TRUE(buffer.Encode());
    EXPECT_FALSE(buffer.bIsScrambled());
    EXPECT_FALSE(buffer.bSetScrambling(true));  // not while encoded
}

// A new object starts at count 0, so its creator must call AddRef. The Release that answers 0 has
// deleted the object, which is why it comes from new and is not touched afterwards.
TEST(SerialBuffer, ReferenceCountedLikeTheOtherObjects) {
    auto* buffer = new CXSerialBuffer();
    EXPECT_EQ(buffer->AddRef(), 1);
    EXPECT_EQ(buffer->AddRef(), 2);
    EXPECT_EQ(buffer->Release(), 1);
    EXPECT_EQ(buffer->Release(), 0);  // deleted
}

}  // namespace
