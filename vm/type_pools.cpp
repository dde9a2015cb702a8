/*
 * Hands out and takes back memory blocks through free lists threaded through the blocks
 * themselves. ChainTypePools opens the pools before use; pAlloc and Free then change the lists
 * under one lock, with heap calls outside it, until CloseTypePools empties them.
 */
#include "vm/type_pools.h"

#include <cstdlib>

#include "platform/win32/kernel.h"

namespace {

constexpr int32_t kPoolCapacity = 10;
// Negative, so it fails the count tests of both pAlloc and Free.
constexpr int32_t kPoolClosed = -1;

CZEPObjectPool gPools[5];
LONG volatile gnPoolLock = 0;

// The pools are touched briefly and rarely contended: a word exchanged atomically, with a
// 1 ms sleep between attempts.
class CPoolLock {
public:
    CPoolLock() {
        while (InterlockedExchange(&gnPoolLock, 1) == 1)
            Sleep(1);
    }
    ~CPoolLock() { InterlockedExchange(&gnPoolLock, 0); }
    CPoolLock(const CPoolLock&) = delete;
    CPoolLock& operator=(const CPoolLock&) = delete;
};

}  // namespace

CZEPObjectPool* gpTypePoolList = nullptr;

void* CZEPObjectPool::pAlloc(size_t size) {
    void* block = nullptr;
    {
        CPoolLock lock;
        if (nCount > 0 && pFreeHead != nullptr) {
            block = pFreeHead;
            // With A linking to B and a count of 2, A is handed out, B becomes the head and the
            // count drops to 1.
            pFreeHead = *static_cast<void**>(block);
            --nCount;
        }
    }
    // A reused block ignores size, so a pool must serve a single block size.
    return block != nullptr ? block : std::malloc(size);
}

void CZEPObjectPool::Free(void* block) {
    if (block == nullptr) return;
    {
        CPoolLock lock;
        // A closed pool (count -1) keeps nothing: the module has stopped.
        if (nCount >= 0 && nCount < nCapacity) {
            *static_cast<void**>(block) = pFreeHead;
            pFreeHead = block;
            ++nCount;
            return;
        }
    }
    std::free(block);
}

void CZEPObjectPool::Close() {
    void* head = nullptr;
    {
        CPoolLock lock;
        head = pFreeHead;
        pFreeHead = nullptr;
        nCount = kPoolClosed;
    }
    while (head != nullptr) {
        void* next = *static_cast<void**>(head);
        std::free(head);
        head = next;
    }
}

CZEPObjectPool& TypePool(EPooledType type) {
    return gPools[static_cast<int>(type)];
}

void ChainTypePools() {
    for (CZEPObjectPool& pool : gPools) {
        // Must run once: a second pass would link the first pool to the last and turn the chain
        // into a loop.
        pool = CZEPObjectPool{kPoolCapacity, 0, nullptr, gpTypePoolList};
        gpTypePoolList = &pool;
    }
}

void CloseTypePools() {
    for (CZEPObjectPool* pool = gpTypePoolList; pool != nullptr; pool = pool->pNext)
        pool->Close();
}
