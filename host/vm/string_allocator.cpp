/*
 * Allocates string buffers as C heap blocks and tracks them by data pointer, the address callers
 * see. Each block starts with a header, so the code converts between data and block addresses
 * before it calls realloc or free. The set of live pointers decides ownership: a pointer that is
 * not in it is counted as foreign and never reaches the heap functions. One mutex guards the set,
 * the counters and the pending failures.
 */
#include "host/vm/string_allocator.h"

#include <cstdlib>
#include <cstring>

namespace qxhost {

namespace {

constexpr size_t kTerminatorRoom = 2;

// For a capacity of 10 bytes this gives 16 + 10 + 2 = 28. The capacity is widened before adding,
// and callers have already refused negative values.
size_t BlockBytes(int32_t capacityBytes) {
    return sizeof(StringBufferHeader) + static_cast<size_t>(capacityBytes) + kTerminatorRoom;
}

void* DataOf(void* block) {
    return static_cast<char*>(block) + sizeof(StringBufferHeader);
}
void* BlockOf(void* data) {
    return static_cast<char*>(data) - sizeof(StringBufferHeader);
}

void ZeroTerminatorRoom(void* data, int32_t capacityBytes) {
    std::memset(static_cast<char*>(data) + capacityBytes, 0, kTerminatorRoom);
}

}  // namespace

StringAllocator::~StringAllocator() {
    for (void* data : live_)
        std::free(BlockOf(data));
}

StringBufferHeader* StringAllocator::Header(void* data) {
    return data != nullptr ? static_cast<StringBufferHeader*>(BlockOf(data)) : nullptr;
}

// Uses up one pending failure, if there is one. The caller must hold mutex_.
bool StringAllocator::ConsumeFailure() {
    if (failuresPending_ <= 0) return false;
    --failuresPending_;
    return true;
}

void StringAllocator::Free(void* data) {
    if (data == nullptr) return;
    std::lock_guard lock(mutex_);
    // Erasing doubles as the ownership check, so a second Free of the same pointer counts as
    // foreign unless the address has been handed out again.
    if (live_.erase(data) == 0) {
        ++foreign_;
        return;
    }
    std::free(BlockOf(data));
}

int32_t StringAllocator::nAllocate(void** ppData, int32_t capacityBytes, int32_t /*reserved*/) {
    if (ppData == nullptr || capacityBytes < 0) return kAllocatorInvalidRequest;
    std::lock_guard lock(mutex_);
    if (ConsumeFailure()) return kAllocatorOutOfMemory;
    void* block = std::malloc(BlockBytes(capacityBytes));
    if (block == nullptr) return kAllocatorOutOfMemory;
    auto* header = static_cast<StringBufferHeader*>(block);
    *header = {0, 1, capacityBytes, 0};
    void* data = DataOf(block);
    ZeroTerminatorRoom(data, capacityBytes);
    live_.insert(data);
    ++allocations_;
    *ppData = data;
    return 0;
}

int32_t StringAllocator::nReallocate(void** ppData, int32_t capacityBytes, int32_t /*reserved*/) {
    if (ppData == nullptr || *ppData == nullptr || capacityBytes < 0) {
        return kAllocatorInvalidRequest;
    }
    std::lock_guard lock(mutex_);
    void* data = *ppData;
    if (live_.count(data) == 0) {
        ++foreign_;
        return kAllocatorInvalidRequest;
    }
    // "At least" the capacity: a buffer that is large enough stays where it is.
    if (Header(data)->capacityBytes >= capacityBytes) return 0;
    // Reached only when the buffer must grow: asking for 32 bytes of a 64-byte buffer returns
    // above without using up a pending failure or counting as a reallocation.
    if (ConsumeFailure()) return kAllocatorOutOfMemory;
    void* block = std::realloc(BlockOf(data), BlockBytes(capacityBytes));
    // A failed realloc leaves the old block intact, so *ppData and the live set are still right as
    // they stand.
    if (block == nullptr) return kAllocatorOutOfMemory;
    live_.erase(data);
    auto* header = static_cast<StringBufferHeader*>(block);
    // realloc carried the header over, so the reference count and length are kept and only the
    // capacity changes.
    header->capacityBytes = capacityBytes;
    data = DataOf(block);
    ZeroTerminatorRoom(data, capacityBytes);
    live_.insert(data);
    ++reallocations_;
    *ppData = data;
    return 0;
}

int64_t StringAllocator::LiveBuffers() const {
    std::lock_guard lock(mutex_);
    return static_cast<int64_t>(live_.size());
}

int64_t StringAllocator::TotalAllocations() const {
    std::lock_guard lock(mutex_);
    return allocations_;
}

int64_t StringAllocator::TotalReallocations() const {
    std::lock_guard lock(mutex_);
    return reallocations_;
}

int64_t StringAllocator::ForeignPointers() const {
    std::lock_guard lock(mutex_);
    return foreign_;
}

bool StringAllocator::Owns(const void* data) const {
    std::lock_guard lock(mutex_);
    return live_.count(const_cast<void*>(data)) != 0;
}

void StringAllocator::FailNextAllocations(int32_t count) {
    std::lock_guard lock(mutex_);
    // A negative count is treated as 0, which switches pending failures off.
    failuresPending_ = count > 0 ? count : 0;
}

void StringAllocator::ResetCounters() {
    std::lock_guard lock(mutex_);
    allocations_ = 0;
    reallocations_ = 0;
    foreign_ = 0;
    failuresPending_ = 0;
}

}  // namespace qxhost
