// CPathList: paths each under its own matrix; their union is a clip (ClipToPathList).
#pragma once

#include <cstdint>
#include <memory>

#include "draw/model/draw_path.h"
#include "draw/model/matrix.h"

struct CPathListItem {
    CDrawPath path;
    CMatrix matrix;  // dimension 0 until set
};

class CPathList {
public:
    explicit CPathList(uint16_t growBy = 4) : m_nGrowBy(growBy) {}
    ~CPathList() = default;
    CPathList(const CPathList&) = delete;
    CPathList& operator=(const CPathList&) = delete;

    // Appends a copy of the path (an empty one for null) and of the matrix (dimension 0 for
    // null); the capacity grows to exactly the new count. The stored matrix, or null when
    // memory ran out (the list is then unchanged).
    CMatrix* AddItem(const CDrawPath* path, const CMatrix* matrix);
    // The item at index; an index outside the list gives the first item, and an empty list
    // gives null for both.
    void GetItem(int32_t index, CDrawPath** path, CMatrix** matrix) const;
    // A capacity below n grows to n, or to n + grow-by when `grow` is set, with new empty
    // items; 0 frees everything. Items that come back into the count start empty. False,
    // with the list unchanged, for a negative n or when memory runs out.
    bool SetSize(int32_t n, bool grow);
    void Clear();

    int32_t nGetCount() const { return m_nCount; }
    int32_t nGetCapacity() const { return m_nCapacity; }

private:
    bool bReserve(int32_t capacity);

    int32_t m_nCount = 0;
    std::unique_ptr<CPathListItem[]> m_pItems;
    int32_t m_nCapacity = 0;
    uint16_t m_nGrowBy;
};
