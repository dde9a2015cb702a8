// The string allocator used before the VM is linked: buffers with the VM's header on the C
// heap. A buffer must go back to the allocator that made it, and the flags word belongs to
// the VM, so the fallback remembers the buffers it made (a set of data pointers) and stays
// in charge of them after the VM is linked. Buffers it made are never handed to the VM in
// practice (the VM exists only once linked), so the set stays small and usually empty.
#pragma once

#include <cstdint>

#include "vm/protocol/vm_services.h"

class CXFallbackStringAllocator final : public IVMStringAllocator {
public:
    // The one instance; never destroyed, so strings in static objects may die after it.
    static CXFallbackStringAllocator& rInstance();

    void Free(void* data) override;
    int32_t nAllocate(void** ppData, int32_t capacityBytes, int32_t reserved) override;
    int32_t nReallocate(void** ppData, int32_t capacityBytes, int32_t reserved) override;

    // True when `data` is a live buffer of this allocator.
    bool bOwns(const void* data) const;
    // Number of live buffers (for tests and leak checks).
    int32_t nLiveBuffers() const;

private:
    CXFallbackStringAllocator() = default;
    ~CXFallbackStringAllocator() = default;
};
