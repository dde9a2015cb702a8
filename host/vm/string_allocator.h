// The VM's string allocator: owner of every string buffer the module and the VM share.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "vm/protocol/vm_services.h"

namespace qxhost {

// The header that lies immediately before the data of every buffer.
struct StringBufferHeader {
    int32_t flags;
    int32_t referenceCount;
    int32_t capacityBytes;
    int32_t lengthBytes;
};
static_assert(sizeof(StringBufferHeader) == 16);

// Error codes of the allocator (the module passes them on unchanged).
inline constexpr int32_t kAllocatorOutOfMemory = 8;      // ERROR_NOT_ENOUGH_MEMORY
inline constexpr int32_t kAllocatorInvalidRequest = 87;  // ERROR_INVALID_PARAMETER

// Buffers live on the C heap: header, capacity bytes, then two bytes for a terminator (zeroed
// when the buffer is made or grown). Counts are kept for leak checks, and a test switch makes
// the next allocations fail. Safe to call from any thread.
class StringAllocator final : public IVMStringAllocator {
public:
    StringAllocator() = default;
    StringAllocator(const StringAllocator&) = delete;
    StringAllocator& operator=(const StringAllocator&) = delete;
    // Frees whatever is still live, so that a leak shows in the counts, not in the sanitizer.
    ~StringAllocator();

    void Free(void* data) override;
    int32_t nAllocate(void** ppData, int32_t capacityBytes, int32_t reserved) override;
    int32_t nReallocate(void** ppData, int32_t capacityBytes, int32_t reserved) override;

    // The header of a live buffer made here, or null.
    static StringBufferHeader* Header(void* data);

    // Buffers made and not yet freed.
    int64_t LiveBuffers() const;
    // Successful nAllocate calls and successful growths by nReallocate since the last reset.
    int64_t TotalAllocations() const;
    int64_t TotalReallocations() const;
    // Free or nReallocate calls with a pointer this allocator does not own (nothing is done).
    int64_t ForeignPointers() const;
    // True when `data` is a live buffer of this allocator.
    bool Owns(const void* data) const;

    // The next `count` allocations and growths fail with kAllocatorOutOfMemory.
    void FailNextAllocations(int32_t count);
    // Zeroes the totals and the failure switch; live buffers stay live and counted.
    void ResetCounters();

private:
    bool ConsumeFailure();

    mutable std::mutex mutex_;
    std::unordered_set<void*> live_;
    int64_t allocations_ = 0;
    int64_t reallocations_ = 0;
    int64_t foreign_ = 0;
    int32_t failuresPending_ = 0;
};

}  // namespace qxhost
