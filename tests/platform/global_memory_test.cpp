// Global memory blocks: fixed and movable handles, lock counts, sizes, reallocation that
// moves or stays in place, and the failures that leave a block as it was.
#include "platform/win32/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/kernel.h"

namespace {

// Frees a block at the end of a test whatever its handle became.
class BlockScope {
public:
    // Takes ownership of the block. A null handle from a failed allocation is accepted, since the
    // destructor skips it.
    explicit BlockScope(HGLOBAL block) : m_hBlock(block) {}
    // Runs as well when a fatal assertion leaves the test early.
    ~BlockScope() {
        if (m_hBlock != nullptr) GlobalFree(m_hBlock);
    }
    // Two scopes with the same handle would free it twice.
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;
    HGLOBAL get() const { return m_hBlock; }
    // Does not free the old handle. It is meant for use after a successful GlobalReAlloc, when the
    // old handle is either the same one or already gone.
    void reset(HGLOBAL block) { m_hBlock = block; }

private:
    HGLOBAL m_hBlock;
};

// Writes a pattern in which neighbouring bytes differ, so shifted or lost data shows up. It wraps
// at 256: byte 36 is 253 and byte 37 is 260 - 256 = 4. The lock is given back, leaving the count
// as it was.
void Fill(HGLOBAL block, SIZE_T bytes) {
    auto* data = static_cast<uint8_t*>(GlobalLock(block));
    ASSERT_NE(data, nullptr);
    for (SIZE_T i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 1);
    GlobalUnlock(block);
}

// Checks the pattern written by Fill. The byte count may be less than the block's size, which lets
// a test check just the part that must survive a resize.
void ExpectFilled(HGLOBAL block, SIZE_T bytes) {
    auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    ASSERT_NE(data, nullptr);
    for (SIZE_T i = 0; i < bytes; ++i) {
        ASSERT_EQ(data[i], static_cast<uint8_t>(i * 7 + 1)) << "byte " << i;
    }
    GlobalUnlock(block);
}

TEST(GlobalMemory, FixedBlockHandleIsItsAddress) {
    // GPTR asks for a fixed block with zeroed bytes, hence the loop over the contents at the end.
    BlockScope block(GlobalAlloc(GPTR, 64));
    ASSERT_NE(block.get(), nullptr);
    EXPECT_EQ(GlobalLock(block.get()), block.get());
    // A fixed block has no lock count to run down, so unlocking keeps returning TRUE.
    EXPECT_TRUE(GlobalUnlock(block.get()));
    EXPECT_EQ(GlobalSize(block.get()), 64u);
    const auto* data = static_cast<const uint8_t*>(block.get());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(data[i], 0) << i;
}

TEST(GlobalMemory, MovableBlockCountsLocks) {
    BlockScope block(GlobalAlloc(GHND, 10));
    ASSERT_NE(block.get(), nullptr);
    void* first = GlobalLock(block.get());
    ASSERT_NE(first, nullptr);
    // For a movable block the handle stands for the memory and is not its address.
    EXPECT_NE(first, block.get());
    EXPECT_EQ(GlobalLock(block.get()), first);
    EXPECT_TRUE(GlobalUnlock(block.get()));  // still locked once
    // A marker value, so that the NO_ERROR below must have been written by the call and was not
    // simply there before.
    SetLastError(12345);
    // FALSE has two meanings that the last error tells apart: NO_ERROR when this call released the
    // final lock, ERROR_NOT_LOCKED when there was no lock left to release.
    EXPECT_FALSE(GlobalUnlock(block.get()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(block.get()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalSize(block.get()), 10u);
}

TEST(GlobalMemory, RefusesBadFlagsHandlesAndSizes) {
    SetLastError(0);
    EXPECT_EQ(GlobalAlloc(0x8000, 4), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A request of exactly 2 GB is refused as too large, with a different error from the one for
    // bad flags.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_T{0x80000000}), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));

    HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(freed, nullptr);
    EXPECT_EQ(GlobalFree(freed), nullptr);
    // From here the handle is stale. Each call must notice that and fail in its own way: null,
    // zero or FALSE.
    EXPECT_EQ(GlobalLock(freed), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(freed), 0u);
    EXPECT_FALSE(GlobalUnlock(freed));
    EXPECT_EQ(GlobalReAlloc(freed, 8, GMEM_MOVEABLE), nullptr);
    // GlobalFree returns null on success and hands the handle back on failure.
    EXPECT_EQ(GlobalFree(freed), freed);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    int local = 0;
    EXPECT_EQ(GlobalSize(&local), 0u);  // not a block of this allocator
}

TEST(GlobalMemory, ZeroByteMovableBlockStartsDiscarded) {
    BlockScope block(GlobalAlloc(GMEM_MOVEABLE, 0));
    ASSERT_NE(block.get(), nullptr);
    EXPECT_EQ(GlobalLock(block.get()), nullptr);
    EXPECT_EQ(GlobalSize(block.get()), 0u);
    // The handle outlives the missing memory: resizing gives it 16 bytes under the same value, and
    // byte 15 is the last of them.
    ASSERT_EQ(GlobalReAlloc(block.get(), 16, GMEM_MOVEABLE | GMEM_ZEROINIT), block.get());
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block.get()));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[15], 0);
    GlobalUnlock(block.get());
}

// With GMEM_MOVEABLE the data always moves; contents up to the smaller size survive, and
// GMEM_ZEROINIT clears what is added.
TEST(GlobalMemory, ReallocWithMoveableMovesTheData) {
    // Shrinking and growing for both kinds of block, and one case with equal sizes, where the data
    // must move although nothing about the size calls for it.
    struct Case {
        UINT allocFlags;
        SIZE_T from;
        SIZE_T to;
    } cases[] = {
        {GMEM_FIXED, 100, 40},    {GMEM_FIXED, 40, 100},   {GMEM_MOVEABLE, 100, 40},
        {GMEM_MOVEABLE, 40, 100}, {GMEM_MOVEABLE, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allocFlags << ": " << c.from << " -> " << c.to);
        BlockScope block(GlobalAlloc(c.allocFlags, c.from));
        ASSERT_NE(block.get(), nullptr);
        Fill(block.get(), c.from);
        // Kept just for comparing addresses; it is not read through after the resize.
        void* before = GlobalLock(block.get());
        GlobalUnlock(block.get());

        HGLOBAL resized = GlobalReAlloc(block.get(), c.to, GMEM_MOVEABLE | GMEM_ZEROINIT);
        ASSERT_NE(resized, nullptr);
        if (c.allocFlags == GMEM_MOVEABLE) {
            EXPECT_EQ(resized, block.get());  // a movable handle stays
        } else {
            EXPECT_NE(resized, block.get());  // a fixed handle is its address
            EXPECT_EQ(GlobalSize(block.get()), 0u);
        }
        // Passes the new handle to the scope. For a fixed block the old one no longer names
        // anything, and the new block would otherwise not be freed.
        block.reset(resized);
        EXPECT_NE(GlobalLock(resized), before);
        GlobalUnlock(resized);
        EXPECT_EQ(GlobalSize(resized), c.to);
        // The smaller size is what survives: 40 bytes both for 100 to 40 and for 40 to 100.
        ExpectFilled(resized, c.from < c.to ? c.from : c.to);
        const auto* data = static_cast<const uint8_t*>(GlobalLock(resized));
        // Covers the added bytes, 40 to 99 in the growing cases, and does nothing when the block
        // shrinks or keeps its size.
        for (SIZE_T i = c.from; i < c.to; ++i)
            EXPECT_EQ(data[i], 0) << i;
        GlobalUnlock(resized);
    }
}

// Without GMEM_MOVEABLE a fixed block, or a locked movable one, stays where it is: it shrinks,
// grows back within its first size, and cannot grow past it.
TEST(GlobalMemory, ReallocWithoutMoveableStaysInPlace) {
    BlockScope fixed(GlobalAlloc(GMEM_FIXED, 100));
    ASSERT_NE(fixed.get(), nullptr);
    Fill(fixed.get(), 100);
    EXPECT_EQ(GlobalReAlloc(fixed.get(), 30, 0), fixed.get());
    EXPECT_EQ(GlobalSize(fixed.get()), 30u);
    // Growing from 30 to 60 is possible because the block was first allocated with 100 bytes. Byte
    // 59 held 59 * 7 + 1 = 414, or 158 after wrapping, so a zero there shows that the regained
    // part was cleared.
    EXPECT_EQ(GlobalReAlloc(fixed.get(), 60, GMEM_ZEROINIT), fixed.get());
    ExpectFilled(fixed.get(), 30);
    EXPECT_EQ(static_cast<const uint8_t*>(fixed.get())[59], 0);
    SetLastError(0);
    // One byte past the first size. The block keeps its current 60 bytes when this fails.
    EXPECT_EQ(GlobalReAlloc(fixed.get(), 101, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GlobalSize(fixed.get()), 60u);

    BlockScope movable(GlobalAlloc(GMEM_MOVEABLE, 50));
    ASSERT_NE(movable.get(), nullptr);
    void* locked = GlobalLock(movable.get());
    EXPECT_EQ(GlobalReAlloc(movable.get(), 20, 0), movable.get());
    // Compares the address and also takes a second lock, which is why two unlocks follow.
    EXPECT_EQ(GlobalLock(movable.get()), locked);
    // 51 bytes do not fit in the original 50, and the lock forbids moving the data elsewhere.
    EXPECT_EQ(GlobalReAlloc(movable.get(), 51, 0), nullptr);
    GlobalUnlock(movable.get());
    GlobalUnlock(movable.get());
    // Unlocked, a movable block may move to grow.
    EXPECT_EQ(GlobalReAlloc(movable.get(), 500, 0), movable.get());
    EXPECT_EQ(GlobalSize(movable.get()), 500u);
}

TEST(GlobalMemory, FailedReallocLeavesTheBlockIntact) {
    for (UINT allocFlags : {static_cast<UINT>(GMEM_FIXED), static_cast<UINT>(GMEM_MOVEABLE)}) {
        SCOPED_TRACE(allocFlags);
        BlockScope block(GlobalAlloc(allocFlags, 48));
        ASSERT_NE(block.get(), nullptr);
        Fill(block.get(), 48);
        // Set after the block exists, so that the failure hits the resize and not the allocation
        // above.
        QxFailNextGlobalAllocations(1);
        SetLastError(0);
        // Even shrinking to 16 bytes needs a new allocation here, because GMEM_MOVEABLE makes the
        // data move. The old block must not be given up before the new one is there.
        EXPECT_EQ(GlobalReAlloc(block.get(), 16, GMEM_MOVEABLE), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        EXPECT_EQ(GlobalSize(block.get()), 48u);
        ExpectFilled(block.get(), 48);
        // The hook is spent: the next request succeeds.
        HGLOBAL resized = GlobalReAlloc(block.get(), 16, GMEM_MOVEABLE);
        ASSERT_NE(resized, nullptr);
        block.reset(resized);
        ExpectFilled(resized, 16);
    }
    // A null handle names no block to modify.
    EXPECT_EQ(GlobalReAlloc(nullptr, 4, GMEM_MODIFY | GMEM_MOVEABLE), nullptr);
}

TEST(GlobalMemory, MovableBlockCanBeDiscardedOnlyUnlocked) {
    BlockScope block(GlobalAlloc(GMEM_MOVEABLE, 8));
    ASSERT_NE(block.get(), nullptr);
    ASSERT_NE(GlobalLock(block.get()), nullptr);
    // Resizing to zero with GMEM_MOVEABLE discards the contents. It is refused while a lock is
    // held, since the locker still has a pointer to them.
    EXPECT_EQ(GlobalReAlloc(block.get(), 0, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalSize(block.get()), 8u);
    GlobalUnlock(block.get());
    // The handle stays valid after the discard, with size 0 and nothing to lock, and the scope
    // still frees it.
    EXPECT_EQ(GlobalReAlloc(block.get(), 0, GMEM_MOVEABLE), block.get());
    EXPECT_EQ(GlobalSize(block.get()), 0u);
    EXPECT_EQ(GlobalLock(block.get()), nullptr);
}

TEST(GlobalMemory, LockedBlockIsFreed) {
    // Held without a BlockScope because the test frees the block itself.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_NE(GlobalLock(block), nullptr);
    // An outstanding lock does not prevent the free; null means success, and the size of 0 below
    // shows that the handle is gone.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
}

}  // namespace
