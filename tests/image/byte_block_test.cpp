// Byte blocks: zeroed ones are zero even when a large block given back earlier serves them, and
// a block of any size asked after one given back holds all its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "image/byte_block.h"
#include "image/dib_geometry.h"

namespace {

TEST(ByteBlock, ReusedLargeBlocksComeZeroedWhenAsked) {
    constexpr uint64_t kSize = uint64_t{3} << 20;
    for (int round = 0; round < 3; ++round) {
        CByteBlock dirty = pAllocBytes(kSize, false);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty.get(), 0xA5, kSize);
        dirty.reset();
        CByteBlock zeroed = pAllocBytes(kSize - 4096 * round, true);
        ASSERT_NE(zeroed, nullptr);
        const uint8_t* begin = zeroed.get();
        const uint8_t* end = begin + kSize - 4096 * round;
        EXPECT_TRUE(std::all_of(begin, end, [](uint8_t b) { return b == 0; })) << round;
    }
}

TEST(ByteBlock, EverySizeHoldsItsBytesAfterALargeBlockIsGivenBack) {
    // Smaller, equal, larger and far smaller than the block given back, and the refusals.
    for (const uint64_t size : {uint64_t{2} << 20, uint64_t{4} << 20, uint64_t{9} << 20,
                                uint64_t{1} << 20, uint64_t{100}, uint64_t{0}}) {
        pAllocBytes(uint64_t{4} << 20, false).reset();
        CByteBlock block = pAllocBytes(size, false);
        ASSERT_NE(block, nullptr) << size;
        std::memset(block.get(), 1, std::max<uint64_t>(size, 1));  // ASan checks the length
    }
    EXPECT_EQ(pAllocBytes(kMaxDibBytes + 1, true), nullptr);
}

}  // namespace
