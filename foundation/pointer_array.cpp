/*
 * Keeps pointer-sized slots in one heap block whose capacity runs ahead of the count. SetCount
 * does the resizing and pGetAtGrow calls it to reach an index; slots that enter the count start
 * null.
 */
#include "foundation/pointer_array.h"

#include <cstring>
#include <limits>

#include "foundation/module_heap.h"

CPointerArray::~CPointerArray() {
    qx::heap::Free(m_pItems);
}

bool CPointerArray::SetCount(int32_t n) {
    if (n < 0) return false;
    if (n == 0) {
        qx::heap::Free(m_pItems);
        m_pItems = nullptr;
        m_nCapacity = 0;
    } else if (n > m_nCapacity) {
        // The grow step is spare room on top of n: with step 1, SetCount(5) on an empty array
        // makes 6 slots. The sum is 64-bit so that the range check sees its true value.
        const int64_t capacity = static_cast<int64_t>(n) + m_nGrowStep;
        if (capacity > std::numeric_limits<int32_t>::max()) return false;
        auto* items = static_cast<void**>(
            qx::heap::Realloc(m_pItems, sizeof(void*) * static_cast<size_t>(capacity)));
        if (!items) return false;
        std::memset(items + m_nCapacity, 0,
                    sizeof(void*) * static_cast<size_t>(capacity - m_nCapacity));
        m_pItems = items;
        m_nCapacity = static_cast<int32_t>(capacity);
    }
    // Slots that come back into use after a shrink of the count start null too.
    if (n > m_nCount)
        std::memset(m_pItems + m_nCount, 0, sizeof(void*) * static_cast<size_t>(n - m_nCount));
    m_nCount = n;
    return true;
}

void** CPointerArray::pGetAtGrow(int32_t index) {
    // The largest index is refused because index + 1 would overflow. The returned address lasts
    // until the block is resized or freed.
    if (index < 0 || index == std::numeric_limits<int32_t>::max()) return nullptr;
    if (index >= m_nCount && !SetCount(index + 1)) return nullptr;
    return &m_pItems[index];
}

int nComparePointers(const void* a, const void* b) {
    const auto pa = reinterpret_cast<uintptr_t>(*static_cast<void* const*>(a));
    const auto pb = reinterpret_cast<uintptr_t>(*static_cast<void* const*>(b));
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}
