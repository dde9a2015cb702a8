// Critical sections, the per-thread last error, thread identities, time and local memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/win32/kernel.h"

namespace {

// Runs the platform's Win32 kernel calls on real std::threads and checks what one thread sees of
// another. The fixture initializes a critical section before each of its tests and deletes it
// afterwards, so a test has to leave the section as often as it entered it. Helper threads are
// joined before their final results are compared; flags are polled only where a thread must be
// watched while it is blocked. The later tests need no fixture and compare return values and the
// last error.
class CriticalSectionTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeCriticalSection(&cs_); }
    void TearDown() override { DeleteCriticalSection(&cs_); }

    CRITICAL_SECTION cs_{};
};

TEST_F(CriticalSectionTest, OwnerReentersWhileOtherThreadsWaitForTheLastLeave) {
    EnterCriticalSection(&cs_);
    EnterCriticalSection(&cs_);
    ASSERT_TRUE(TryEnterCriticalSection(&cs_));
    // Two plain enters and one successful try make three levels, so three leaves are needed before
    // another thread gets in.
    EXPECT_EQ(cs_.RecursionCount, 3);
    EXPECT_EQ(cs_.OwningThread, GetCurrentThreadId());

    std::atomic<bool> tried{false};
    std::atomic<bool> entered{false};
    std::atomic<BOOL> tryResult{TRUE};
    std::thread other([&] {
        tryResult = TryEnterCriticalSection(&cs_);
        tried = true;
        EnterCriticalSection(&cs_);
        entered = true;
        LeaveCriticalSection(&cs_);
    });
    // Waits for the other thread's try, so that its refusal falls while this thread still holds
    // all three levels.
    while (!tried)
        Sleep(1);
    EXPECT_FALSE(tryResult);

    LeaveCriticalSection(&cs_);
    LeaveCriticalSection(&cs_);
    // Two leaves bring the count from 3 to 1. The pause gives the blocked thread time to get in,
    // should that wrongly be enough.
    Sleep(50);
    EXPECT_FALSE(entered) << "one level is still held";
    LeaveCriticalSection(&cs_);
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(cs_.RecursionCount, 0);
    EXPECT_EQ(cs_.OwningThread, 0u);
}

TEST_F(CriticalSectionTest, LeaveFromAnotherThreadDoesNotRelease) {
    EnterCriticalSection(&cs_);
    std::thread([&] {
        LeaveCriticalSection(&cs_);
        EXPECT_FALSE(TryEnterCriticalSection(&cs_));
    }).join();
    EXPECT_EQ(cs_.RecursionCount, 1);
    LeaveCriticalSection(&cs_);
    std::thread([&] {
        ASSERT_TRUE(TryEnterCriticalSection(&cs_));
        LeaveCriticalSection(&cs_);
    }).join();
}

TEST_F(CriticalSectionTest, KeepsACounterConsistentUnderContention) {
    CRITICAL_SECTION spun{};
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&spun, 4000));
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                EnterCriticalSection(&spun);
                EnterCriticalSection(&spun);
                // A plain long, so 4 x 10000 additions can be relied on to give 40000 only while
                // the section keeps the threads apart, nested levels included.
                ++counter;
                LeaveCriticalSection(&spun);
                LeaveCriticalSection(&spun);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 40000);
    DeleteCriticalSection(&spun);
}

TEST(LastErrorTest, EachThreadHasItsOwnSlot) {
    SetLastError(ERROR_ACCESS_DENIED);
    // Starts at 1 so that reading ERROR_SUCCESS later proves the new thread stored its own, still
    // clear, value here.
    DWORD seenByOther = 1;
    std::thread([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_INVALID_PARAMETER);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }).join();
    EXPECT_EQ(seenByOther, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(ThreadsTimeTest, IdentitiesAndTicks) {
    const DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));

    const DWORD before = GetTickCount();
    Sleep(30);
    // Unsigned subtraction gives the right difference even if the tick count wraps between the two
    // reads.
    const DWORD elapsed = GetTickCount() - before;
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 5000u);
    Sleep(0);
}

TEST(LocalMemoryTest, FixedAndZeroedBlocks) {
    auto* zeroed = static_cast<unsigned char*>(LocalAlloc(LPTR, 64));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(zeroed[i], 0) << i;
    EXPECT_EQ(LocalFree(zeroed), nullptr);

    void* plain = LocalAlloc(LMEM_FIXED, 16);
    ASSERT_NE(plain, nullptr);
    std::memset(plain, 0xAB, 16);
    EXPECT_EQ(LocalFree(plain), nullptr);

    // A request for zero bytes still yields a pointer, which has to be freed like the others.
    void* empty = LocalAlloc(LMEM_FIXED, 0);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(LocalFree(empty), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);

    const UINT movable = 0x0002;
    EXPECT_EQ(LocalAlloc(movable, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(WideStringTest, Length) {
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenW(u""), 0);
    // Counts UTF-16 units, not characters: five for the letters and two for the surrogate pair of
    // U+1F600.
    EXPECT_EQ(lstrlenW(u"h\u00E9llo\U0001F600"), 7);
}

}  // namespace
