/*
 * Keeps fixed-size elements back to back in one block from the module heap and finds them by index
 * times element size. Adding an element checks for a full buffer first and grows it through Grow,
 * bGrowBy and bReallocTo; the last of these sets the buffer and capacity together, and only on
 * success. The count never passes the capacity, and removal lowers the count but keeps the memory
 * until Compact or RemoveAll. Element addresses hold only until the buffer is next replaced.
 */
#include "foundation/grow_array.h"

#include <cstring>
#include <limits>

#include "foundation/module_heap.h"

namespace {
constexpr int64_t kMaxBytes = std::numeric_limits<int32_t>::max();
}

// Both values are raised to at least 1: a step of 0 would make bGrowBy refuse and ReserveMore
// divide by zero.
CXGrowArray::CXGrowArray(int32_t elementSize, int32_t growStep)
    : m_nElementSize(elementSize < 1 ? 1 : elementSize), m_nGrowStep(growStep < 1 ? 1 : growStep) {}

CXGrowArray::~CXGrowArray() {
    RemoveAll();
}

void CXGrowArray::Init(int32_t elementSize, int32_t growStep) {
    // The old elements must go before the size changes, since their offsets depend on it.
    RemoveAll();
    m_nElementSize = elementSize < 1 ? 1 : elementSize;
    m_nGrowStep = growStep < 1 ? 1 : growStep;
}

void* CXGrowArray::pGetAt(int32_t index) const {
    if (index < 0 || index >= m_nCount) return nullptr;
    return pElement(index);
}

bool CXGrowArray::bReallocTo(int64_t capacity) {
    // Computed in 64 bits so that an oversized request is refused here instead of wrapping to a
    // small block.
    const int64_t bytes = capacity * m_nElementSize;
    if (capacity > std::numeric_limits<int32_t>::max() || bytes > kMaxBytes) return false;
    // The result waits in a local because on failure the old block is still owned by m_pBuffer.
    void* grown = qx::heap::Realloc(m_pBuffer, static_cast<size_t>(bytes));
    if (!grown) return false;
    m_pBuffer = static_cast<unsigned char*>(grown);
    m_nCapacity = static_cast<int32_t>(capacity);
    return true;
}

bool CXGrowArray::bGrowBy(int32_t step) {
    if (step < 1) return false;
    // Applies to every caller that asks for one slot: capacity 101 becomes 121, while 100 becomes
    // 101.
    if (step == 1 && m_nCapacity > 100 && m_nElementSize <= 256) step = 20;
    return bReallocTo(static_cast<int64_t>(m_nCapacity) + step);
}

bool CXGrowArray::Grow() {
    return bGrowBy(m_nGrowStep);
}

bool CXGrowArray::InitFilled(const void* element, int32_t n) {
    if (n < 0 || !element) return false;
    if (n == 0) {
        RemoveAll();
        return true;
    }
    const int64_t bytes = static_cast<int64_t>(n) * m_nElementSize;
    if (bytes > kMaxBytes) return false;
    auto* fresh = static_cast<unsigned char*>(qx::heap::Alloc(static_cast<size_t>(bytes)));
    if (!fresh) return false;
    // The new block is filled before the old one is freed, so element may point into this array's
    // own buffer.
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(fresh + static_cast<int64_t>(i) * m_nElementSize, element, m_nElementSize);
    qx::heap::Free(m_pBuffer);
    m_pBuffer = fresh;
    m_nCount = m_nCapacity = n;
    return true;
}

bool CXGrowArray::Fill(const void* element, int32_t n) {
    return InitFilled(element, n);
}

bool CXGrowArray::Compact() {
    if (m_nCount == m_nCapacity) return true;
    // Freeing here avoids asking the heap for a zero-byte block.
    if (m_nCount == 0) {
        RemoveAll();
        return true;
    }
    return bReallocTo(m_nCount);
}

bool CXGrowArray::Append(const void* element) {
    if (!element) return false;
    if (m_nCount == m_nCapacity && !Grow()) return false;
    std::memcpy(pElement(m_nCount), element, m_nElementSize);
    ++m_nCount;
    return true;
}

bool CXGrowArray::InsertAt(const void* element, int32_t index) {
    if (!element || index < 0 || index > m_nCount) return false;
    if (m_nCount == m_nCapacity && !Grow()) return false;
    // An index equal to the count moves nothing and appends. With 5 elements, inserting at 2
    // shifts elements 2 to 4 up by one; the ranges overlap, hence memmove.
    std::memmove(pElement(index + 1), pElement(index),
                 static_cast<size_t>(m_nCount - index) * m_nElementSize);
    std::memcpy(pElement(index), element, m_nElementSize);
    ++m_nCount;
    return true;
}

bool CXGrowArray::RemoveAt(int32_t index) {
    if (index < 0 || index >= m_nCount) return false;
    std::memmove(pElement(index), pElement(index + 1),
                 static_cast<size_t>(m_nCount - index - 1) * m_nElementSize);
    --m_nCount;
    return true;
}

// The element ends up at index to, and those between slide one place: moving 1 to 3 shifts
// elements 2 and 3 down, moving 3 to 1 shifts 1 and 2 up.
bool CXGrowArray::Move(int32_t from, int32_t to) {
    if (from < 0 || from >= m_nCount || to < 0 || to >= m_nCount) return false;
    if (from == to) return true;
    // The moving element waits in a scratch copy: on the stack for ordinary element sizes.
    unsigned char stackCopy[256];
    unsigned char* saved = stackCopy;
    unsigned char* heapCopy = nullptr;
    if (m_nElementSize > static_cast<int32_t>(sizeof(stackCopy))) {
        heapCopy = static_cast<unsigned char*>(qx::heap::Alloc(m_nElementSize));
        if (!heapCopy) return false;
        saved = heapCopy;
    }
    std::memcpy(saved, pElement(from), m_nElementSize);
    if (from < to)
        std::memmove(pElement(from), pElement(from + 1),
                     static_cast<size_t>(to - from) * m_nElementSize);
    else
        std::memmove(pElement(to + 1), pElement(to),
                     static_cast<size_t>(from - to) * m_nElementSize);
    std::memcpy(pElement(to), saved, m_nElementSize);
    qx::heap::Free(heapCopy);
    return true;
}

bool CXGrowArray::Swap(int32_t i, int32_t j) {
    if (i < 0 || i >= m_nCount || j < 0 || j >= m_nCount) return false;
    if (i == j) return true;
    unsigned char* a = pElement(i);
    unsigned char* b = pElement(j);
    for (int32_t k = 0; k < m_nElementSize; ++k) {
        const unsigned char t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
    return true;
}

int32_t CXGrowArray::nEnsureCapacity(int32_t n) {
    if (m_nCapacity >= n) return n;
    bGrowBy(n - m_nCapacity);
    return m_nCapacity;
}

bool CXGrowArray::ReserveMore(int32_t n) {
    if (n <= 0) return true;
    const int64_t missing = static_cast<int64_t>(m_nCount) + n - m_nCapacity;
    if (missing <= 0) return true;
    // Rounds up to whole steps: count 8, capacity 10, step 4 and n 5 lack 3 slots, so the capacity
    // grows by 4 to 14.
    const int64_t rounded = (missing + m_nGrowStep - 1) / m_nGrowStep * m_nGrowStep;
    if (rounded > std::numeric_limits<int32_t>::max()) return false;
    return bGrowBy(static_cast<int32_t>(rounded));
}

bool CXGrowArray::SetAt32(const void* element, const void* filler) {
    constexpr int32_t kIndex = 32;
    if (!element) return false;
    if (m_nCount == kIndex) return Append(element);
    if (m_nCount > kIndex) {
        std::memcpy(pElement(kIndex), element, m_nElementSize);
        return true;
    }
    // Checked before growing, so a refused call changes nothing.
    if (!filler) return false;
    if (m_nCapacity <= kIndex && !bReallocTo(static_cast<int64_t>(kIndex) + m_nGrowStep))
        return false;
    // With 30 elements, slots 30 and 31 get the filler, slot 32 the element, and the count becomes
    // 33.
    for (int32_t i = m_nCount; i < kIndex; ++i)
        std::memcpy(pElement(i), filler, m_nElementSize);
    std::memcpy(pElement(kIndex), element, m_nElementSize);
    m_nCount = kIndex + 1;
    return true;
}

void CXGrowArray::RemoveAll() {
    qx::heap::Free(m_pBuffer);
    m_pBuffer = nullptr;
    m_nCount = m_nCapacity = 0;
}

bool CXGrowArray::TakeOver(CXGrowArray& other) {
    // Without this test RemoveAll would free the very buffer about to be taken.
    if (&other == this) return true;
    if (other.m_nElementSize != m_nElementSize) return false;
    RemoveAll();
    m_pBuffer = other.m_pBuffer;
    m_nCount = other.m_nCount;
    m_nCapacity = other.m_nCapacity;
    // Leaves the block with a single owner, so the other array's destructor cannot free it again.
    // This array keeps its own grow step.
    other.m_pBuffer = nullptr;
    other.m_nCount = other.m_nCapacity = 0;
    return true;
}
