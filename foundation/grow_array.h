// CXGrowArray: the framework's growable array of fixed-size plain-byte elements. Elements are
// copied and moved as bytes; no element constructor or destructor ever runs. Not locked.
#pragma once

#include <cstdint>

class CXGrowArray {
public:
    CXGrowArray(int32_t elementSize, int32_t growStep);
    virtual ~CXGrowArray();
    CXGrowArray(const CXGrowArray&) = delete;
    CXGrowArray& operator=(const CXGrowArray&) = delete;

    // Adds one grow step of capacity (a step of 1 becomes 20 once the capacity is above 100
    // for elements of at most 256 bytes). A failed growth leaves the array as it was and
    // answers false.
    virtual bool Grow();
    // Replaces the contents by n copies of element; count = capacity = n. On failure the
    // old contents stay and the answer is false.
    virtual bool InitFilled(const void* element, int32_t n);
    // Capacity = count (the buffer is freed when the array is empty).
    virtual bool Compact();
    virtual bool Fill(const void* element, int32_t n);

    // Frees the buffer and starts over with a new element size and grow step.
    void Init(int32_t elementSize, int32_t growStep);

    bool Append(const void* element);
    bool InsertAt(const void* element, int32_t index);
    bool RemoveAt(int32_t index);
    bool Move(int32_t from, int32_t to);
    bool Swap(int32_t i, int32_t j);
    // Answers n when the capacity already held n elements, otherwise the capacity after one
    // growth by the missing number (below n when that growth failed).
    int32_t nEnsureCapacity(int32_t n);
    // Room for n more elements, grown by a multiple of the grow step.
    bool ReserveMore(int32_t n);
    // Writes element at index 32, padding with copies of filler when the array is shorter.
    bool SetAt32(const void* element, const void* filler);
    void RemoveAll();
    // Takes the other array's buffer, count and capacity; the other is left empty. Refused
    // (false) when the element sizes differ.
    bool TakeOver(CXGrowArray& other);

    int32_t nGetElementSize() const { return m_nElementSize; }
    int32_t nGetCount() const { return m_nCount; }
    int32_t nGetCapacity() const { return m_nCapacity; }
    int32_t nGetGrowStep() const { return m_nGrowStep; }
    void* pGetBuffer() const { return m_pBuffer; }
    // Address of element index, or null when index is out of range.
    void* pGetAt(int32_t index) const;

    template <class T>
    T* pAt(int32_t index) const {
        return static_cast<T*>(pGetAt(index));
    }

private:
    bool bGrowBy(int32_t step);
    bool bReallocTo(int64_t capacity);
    unsigned char* pElement(int32_t index) const {
        return m_pBuffer + static_cast<int64_t>(index) * m_nElementSize;
    }

    int32_t m_nElementSize;
    int32_t m_nCount = 0;
    int32_t m_nCapacity = 0;
    int32_t m_nGrowStep;
    unsigned char* m_pBuffer = nullptr;
};

// The element constructor of point arrays: both coordinates to 0.
template <class TPoint>
TPoint* ClearPoint(TPoint* point) {
    point->x = 0;
    point->y = 0;
    return point;
}
