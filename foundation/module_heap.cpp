/*
 * Wraps the C runtime heap with a per-thread countdown that can make Alloc and Realloc fail; Free
 * ignores it.
 */
#include "foundation/module_heap.h"

#include <cstdlib>

namespace qx::heap {

namespace {
// Remaining successful allocations before failures start; -1 when no failure is injected.
thread_local int tlnAllocationsLeft = -1;

bool bInjectedFailure() {
    if (tlnAllocationsLeft < 0) return false;
    if (tlnAllocationsLeft == 0) return true;
    // From 2, two calls succeed, then each one fails while the count stays 0.
    --tlnAllocationsLeft;
    return false;
}
}  // namespace

void* Alloc(size_t bytes) {
    if (bInjectedFailure()) return nullptr;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void* Realloc(void* block, size_t bytes) {
    if (bInjectedFailure()) return nullptr;
    // realloc to 0 bytes may free the block and answer null, which callers would read as failure.
    return std::realloc(block, bytes == 0 ? 1 : bytes);
}

void Free(void* block) {
    std::free(block);
}

ScopedAllocationFailure::ScopedAllocationFailure(int successesBeforeFailure)
    : m_nSaved(tlnAllocationsLeft) {
    // A negative count would switch injection off.
    tlnAllocationsLeft = successesBeforeFailure < 0 ? 0 : successesBeforeFailure;
}

ScopedAllocationFailure::~ScopedAllocationFailure() {
    tlnAllocationsLeft = m_nSaved;
}

}  // namespace qx::heap
