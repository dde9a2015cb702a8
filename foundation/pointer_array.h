// CPointerArray: a small array of pointer-sized slots; new slots are zeroed. Not locked.
#pragma once

#include <cstdint>

class CPointerArray {
public:
    explicit CPointerArray(uint16_t growStep = 1) : m_nGrowStep(growStep) {}
    ~CPointerArray();
    CPointerArray(const CPointerArray&) = delete;
    CPointerArray& operator=(const CPointerArray&) = delete;

    // Count n (0 frees the slots); false, with the array unchanged, when it cannot grow.
    bool SetCount(int32_t n);
    // The address of slot index, growing the count to index + 1 when needed; null on failure.
    void** pGetAtGrow(int32_t index);

    int32_t nGetCount() const { return m_nCount; }
    int32_t nGetCapacity() const { return m_nCapacity; }
    void* pGetAt(int32_t index) const {
        return index >= 0 && index < m_nCount ? m_pItems[index] : nullptr;
    }
    void** pGetItems() const { return m_pItems; }

private:
    int32_t m_nCount = 0;
    void** m_pItems = nullptr;
    int32_t m_nCapacity = 0;
    uint16_t m_nGrowStep;
};

// qsort and bsearch comparison of two object pointers, given the addresses of the pointers:
// -1, 0 or 1 in address order.
int nComparePointers(const void* a, const void* b);
