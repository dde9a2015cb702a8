// The module's C runtime heap as the containers and the error object use it. Every block
// goes through these three calls so that tests can make allocations fail on purpose.
#pragma once

#include <cstddef>

namespace qx::heap {

void* Alloc(size_t bytes);
void* Realloc(void* block, size_t bytes);
void Free(void* block);

// Test hook: while an instance lives, the calling thread's allocations succeed
// `successesBeforeFailure` more times and then fail (Alloc and Realloc answer null; a failed
// Realloc leaves the block as it was). Instances nest; the innermost one rules.
class ScopedAllocationFailure {
public:
    explicit ScopedAllocationFailure(int successesBeforeFailure);
    ~ScopedAllocationFailure();
    ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
    ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;

private:
    int m_nSaved;
};

}  // namespace qx::heap
