/*
 * Checks an allocator that hands out string buffers as bare data pointers, with a header of flags,
 * reference count, capacity and length directly in front of the data. The tests go from fresh
 * buffers through growth and refused requests to failures switched on beforehand. After the calls
 * they read the allocator's counters, which show which requests took effect. Each test makes its
 * own allocator, so its counts start from nothing, and frees the buffers it got.
 */
#include "host/vm/string_allocator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using qxhost::StringAllocator;
using qxhost::StringBufferHeader;

TEST(StringAllocator, NewBufferHasHeaderAndZeroedTerminatorRoom) {
    StringAllocator allocator;
    for (int32_t capacity : {0, 1, 10, 4096}) {
        void* data = nullptr;
        ASSERT_EQ(allocator.nAllocate(&data, capacity, 0), 0);
        ASSERT_NE(data, nullptr);
        const StringBufferHeader* header = StringAllocator::Header(data);
        EXPECT_EQ(static_cast<const void*>(header),
                  static_cast<const char*>(data) - sizeof(StringBufferHeader));
        EXPECT_EQ(header->flags, 0);
        EXPECT_EQ(header->referenceCount, 1);
        EXPECT_EQ(header->capacityBytes, capacity);
        EXPECT_EQ(header->lengthBytes, 0);
        const auto* bytes = static_cast<const unsigned char*>(data);
        // The capacity leaves out the terminator: for capacity 10 the bytes at 10 and 11 must be
        // zero, for capacity 0 the first two.
        EXPECT_EQ(bytes[capacity], 0);
        EXPECT_EQ(bytes[capacity + 1], 0);
        allocator.Free(data);
    }
    EXPECT_EQ(allocator.LiveBuffers(), 0);
    EXPECT_EQ(allocator.TotalAllocations(), 4);
}

TEST(StringAllocator, ReallocateKeepsContentLengthAndFlags) {
    StringAllocator allocator;
    void* data = nullptr;
    ASSERT_EQ(allocator.nAllocate(&data, 6, 0), 0);
    std::memcpy(data, "abcdef", 6);
    // The length is set by hand, since copying bytes into the buffer does not touch the header.
    StringAllocator::Header(data)->lengthBytes = 6;
    StringAllocator::Header(data)->flags = 0x41;

    ASSERT_EQ(allocator.nReallocate(&data, 100000, 0), 0);
    // The header is looked up again because growing may have moved the buffer.
    const StringBufferHeader* header = StringAllocator::Header(data);
    EXPECT_EQ(header->capacityBytes, 100000);
    EXPECT_EQ(header->lengthBytes, 6);
    EXPECT_EQ(header->flags, 0x41);
    EXPECT_EQ(std::memcmp(data, "abcdef", 6), 0);
    EXPECT_EQ(static_cast<unsigned char*>(data)[100000], 0);
    EXPECT_EQ(static_cast<unsigned char*>(data)[100001], 0);

    // A buffer that is large enough already is left where it is.
    void* before = data;
    ASSERT_EQ(allocator.nReallocate(&data, 10, 0), 0);
    EXPECT_EQ(data, before);
    EXPECT_EQ(StringAllocator::Header(data)->capacityBytes, 100000);

    EXPECT_EQ(allocator.LiveBuffers(), 1);
    EXPECT_EQ(allocator.TotalAllocations(), 1);
    // The request for 10 bytes fitted in 100000 and is not counted.
    EXPECT_EQ(allocator.TotalReallocations(), 1);
    allocator.Free(data);
    EXPECT_EQ(allocator.LiveBuffers(), 0);
}

TEST(StringAllocator, RefusesBadRequestsAndLeavesThePointer) {
    StringAllocator allocator;
    // A recognisable address that is not followed, to show that a refused request leaves the
    // output pointer unwritten.
    void* data = reinterpret_cast<void*>(0x1234);
    EXPECT_NE(allocator.nAllocate(&data, -1, 0), 0);
    EXPECT_EQ(data, reinterpret_cast<void*>(0x1234));
    EXPECT_NE(allocator.nAllocate(nullptr, 4, 0), 0);

    void* owned = nullptr;
    ASSERT_EQ(allocator.nAllocate(&owned, 4, 0), 0);
    void* kept = owned;
    EXPECT_NE(allocator.nReallocate(&owned, -5, 0), 0);
    EXPECT_EQ(owned, kept);
    // A null pointer is refused too, but does not count as foreign: the count below is 2.
    void* none = nullptr;
    EXPECT_NE(allocator.nReallocate(&none, 8, 0), 0);

    // Pointers it never made are counted and left alone.
    char foreign[32] = {};
    void* foreignData = foreign + 16;
    EXPECT_NE(allocator.nReallocate(&foreignData, 64, 0), 0);
    allocator.Free(foreignData);
    EXPECT_EQ(allocator.ForeignPointers(), 2);
    allocator.Free(nullptr);
    EXPECT_EQ(allocator.ForeignPointers(), 2);

    allocator.Free(owned);
    allocator.Free(owned);  // a second free of the same buffer is caught, not performed
    EXPECT_EQ(allocator.ForeignPointers(), 3);
    EXPECT_EQ(allocator.LiveBuffers(), 0);
    EXPECT_EQ(allocator.TotalAllocations(), 1);
}

TEST(StringAllocator, FailureSwitchFailsTheNextAllocationsOnly) {
    StringAllocator allocator;
    void* grown = nullptr;
    ASSERT_EQ(allocator.nAllocate(&grown, 2, 0), 0);
    void* kept = grown;

    // The refused nAllocate uses up one failure and the refused nReallocate the other, so the same
    // two requests then succeed.
    allocator.FailNextAllocations(2);
    void* data = nullptr;
    EXPECT_EQ(allocator.nAllocate(&data, 8, 0), qxhost::kAllocatorOutOfMemory);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(allocator.nReallocate(&grown, 64, 0), qxhost::kAllocatorOutOfMemory);
    EXPECT_EQ(grown, kept);
    EXPECT_EQ(StringAllocator::Header(grown)->capacityBytes, 2);

    EXPECT_EQ(allocator.nAllocate(&data, 8, 0), 0);
    EXPECT_EQ(allocator.nReallocate(&grown, 64, 0), 0);
    EXPECT_EQ(allocator.LiveBuffers(), 2);
    // The first buffer and the later 8 byte one; failed attempts are not counted.
    EXPECT_EQ(allocator.TotalAllocations(), 2);
    allocator.Free(data);
    allocator.Free(grown);
}

}  // namespace
