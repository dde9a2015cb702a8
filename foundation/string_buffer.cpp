#include "foundation/string_buffer.h"

#include <atomic>

#include "foundation/fallback_string_allocator.h"
#include "foundation/vm_links.h"

namespace {

// Out of memory, as the system reports it; used when no allocator can take a buffer back.
constexpr int32_t kNoAllocatorCode = 8;

std::atomic_ref<int32_t> RefCount(const void* data) {
    return std::atomic_ref<int32_t>(pGetStringHeader(data)->refCount);
}

// The allocator that made `data`: the fallback keeps the buffers it made, every other
// buffer is the VM's. Null when the VM's buffer outlived the link.
IVMStringAllocator* pOwnerOf(const void* data) {
    CXFallbackStringAllocator& fallback = CXFallbackStringAllocator::rInstance();
    if (fallback.bOwns(data)) return &fallback;
    return gpVMStringAllocator;
}

}  // namespace

IVMStringAllocator& rGetStringAllocator() {
    if (gpVMStringAllocator != nullptr) return *gpVMStringAllocator;
    return CXFallbackStringAllocator::rInstance();
}

void ReleaseStringBuffer(void* data) {
    if (data == nullptr) return;
    if (RefCount(data).fetch_sub(1) - 1 != 0) return;
    // A VM buffer whose allocator is gone cannot be freed safely: it is left to the VM.
    if (IVMStringAllocator* owner = pOwnerOf(data)) owner->Free(data);
}

void AddStringBufferRef(const void* data) {
    RefCount(data).fetch_add(1);
}

void ShareStringBuffer(void** ppData, const void* other) {
    if (*ppData == other) return;
    if (other != nullptr) AddStringBufferRef(other);
    void* old = *ppData;
    *ppData = const_cast<void*>(other);
    ReleaseStringBuffer(old);
}

bool bIsStringBufferShared(const void* data) {
    return data != nullptr && RefCount(data).load() >= 2;
}

int32_t nAllocateStringBuffer(void** ppData, int32_t capacityBytes) {
    return rGetStringAllocator().nAllocate(ppData, capacityBytes, 0);
}

int32_t nReallocateStringBuffer(void** ppData, int32_t capacityBytes) {
    IVMStringAllocator* owner = pOwnerOf(*ppData);
    if (owner == nullptr) return kNoAllocatorCode;
    return owner->nReallocate(ppData, capacityBytes, 0);
}
