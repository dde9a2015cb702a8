/*
 * Provides string buffers from the C heap, each a header followed by the content, and hands out
 * the address just past the header. A process-wide set records every address given out, which is
 * how Free, nReallocate and bOwns tell their own buffers from foreign ones. A mutex guards the
 * set, and an atomic count beside it can be read without the lock.
 */
#include "foundation/fallback_string_allocator.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_set>

#include "foundation/string_buffer.h"

namespace {

constexpr int32_t kOutOfMemory = 8;
constexpr int32_t kInvalidParameter = 87;
// Header, content and the two spare bytes of every buffer.
constexpr size_t kOverhead = sizeof(STStringHeader) + 2;

struct STFallbackState {
    mutable std::mutex lock;
    std::unordered_set<const void*> buffers;
    std::atomic<int32_t> live{0};
};

STFallbackState& rState() {
    // Never destroyed: buffers may be released by static destructors after this one.
    alignas(STFallbackState) static unsigned char storage[sizeof(STFallbackState)];
    // The static pointer is initialised once even if several threads arrive together, and the
    // placement object has no destructor call at exit.
    static STFallbackState* state = ::new (storage) STFallbackState();
    return *state;
}

void* pDataOf(void* block) {
    return static_cast<STStringHeader*>(block) + 1;
}

}  // namespace

CXFallbackStringAllocator& CXFallbackStringAllocator::rInstance() {
    alignas(
        CXFallbackStringAllocator) static unsigned char storage[sizeof(CXFallbackStringAllocator)];
    static CXFallbackStringAllocator* instance = ::new (storage) CXFallbackStringAllocator();
    return *instance;
}

void CXFallbackStringAllocator::Free(void* data) {
    if (data == nullptr) return;
    STFallbackState& state = rState();
    {
        std::lock_guard guard(state.lock);
        // An address not in the set is ignored, which covers foreign pointers and null results
        // alike. The entry goes before the memory does: once freed, the same address could be
        // handed to another thread, whose new entry would then be erased.
        if (state.buffers.erase(data) == 0) return;
        state.live.fetch_sub(1);
    }
    std::free(pGetStringHeader(data));
}

int32_t CXFallbackStringAllocator::nAllocate(void** ppData, int32_t capacityBytes, int32_t) {
    if (ppData == nullptr || capacityBytes < 0) return kInvalidParameter;
    // The capacity counts content bytes only; a request for 100 takes the header, 100 and 2 more.
    void* block = std::malloc(kOverhead + static_cast<size_t>(capacityBytes));
    if (block == nullptr) return kOutOfMemory;
    auto* header = static_cast<STStringHeader*>(block);
    header->flags = 0;
    header->refCount = 1;
    header->capacity = capacityBytes;
    header->length = 0;
    void* data = pDataOf(block);
    STFallbackState& state = rState();
    try {
        std::lock_guard guard(state.lock);
        state.buffers.insert(data);
    } catch (const std::bad_alloc&) {
        // An unregistered buffer could never be released through Free, so it is given back at once
        // and *ppData stays untouched.
        std::free(block);
        return kOutOfMemory;
    }
    state.live.fetch_add(1);
    *ppData = data;
    return 0;
}

int32_t CXFallbackStringAllocator::nReallocate(void** ppData, int32_t capacityBytes, int32_t) {
    if (ppData == nullptr || *ppData == nullptr || capacityBytes < 0) return kInvalidParameter;
    void* old = *ppData;
    STStringHeader* header = pGetStringHeader(old);
    // Buffers never shrink: a request that already fits succeeds and leaves the pointer as it is.
    if (capacityBytes <= header->capacity) return 0;
    STFallbackState& state = rState();
    std::lock_guard guard(state.lock);
    if (state.buffers.count(old) == 0) return kInvalidParameter;
    // Reserve the set's room first so that the swap below cannot fail half-way.
    try {
        state.buffers.reserve(state.buffers.size() + 1);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    // realloc carries the header along, so length and reference count survive and only the
    // capacity is updated. If it fails, the old block is still valid and still registered. On
    // success the address may have changed, so the set entry and the caller's pointer are both
    // replaced.
    void* block = std::realloc(header, kOverhead + static_cast<size_t>(capacityBytes));
    if (block == nullptr) return kOutOfMemory;
    static_cast<STStringHeader*>(block)->capacity = capacityBytes;
    void* data = pDataOf(block);
    state.buffers.erase(old);
    state.buffers.insert(data);
    *ppData = data;
    return 0;
}

bool CXFallbackStringAllocator::bOwns(const void* data) const {
    STFallbackState& state = rState();
    // With no live buffers the answer is known without taking the lock.
    if (data == nullptr || state.live.load() == 0) return false;
    std::lock_guard guard(state.lock);
    return state.buffers.count(data) != 0;
}

int32_t CXFallbackStringAllocator::nLiveBuffers() const {
    return rState().live.load();
}
