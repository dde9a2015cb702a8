/*
 * Keeps the items in one array: the first m_nCount slots are live, and the slots from there up to
 * m_nCapacity may hold leftovers. A slot is reset when it enters the count, not when it leaves it.
 * Growth goes through bReserve, which moves the items to a new array, so pointers handed out by
 * AddItem and GetItem end with the next growth or Clear.
 */
#include "draw/model/path_list.h"

#include <new>

namespace {

// Moves a path's lists without copying them.
void MovePath(CDrawPath& to, CDrawPath& from) {
    to.commands.TakeOver(from.commands);
    to.coordinates.TakeOver(from.coordinates);
    to.nReserved = from.nReserved;
    to.nFillMode = from.nFillMode;
    to.transform.Assign(from.transform);
}

void ResetItem(CPathListItem& item) {
    item.path.commands.RemoveAll();
    item.path.coordinates.RemoveAll();
    item.path.nReserved = 200;
    item.path.nFillMode = kFillAlternate;
    item.path.transform.Assign(*CMatrix::pIdentity());
    item.matrix = CMatrix();
}

}  // namespace

bool CPathList::bReserve(int32_t capacity) {
    if (capacity <= m_nCapacity) return true;
    std::unique_ptr<CPathListItem[]> items(new (std::nothrow) CPathListItem[capacity]);
    if (!items) return false;
    for (int32_t i = 0; i < m_nCount; ++i) {
        MovePath(items[i].path, m_pItems[i].path);
        items[i].matrix.Assign(m_pItems[i].matrix);
    }
    // The old array is replaced only after the live items have moved, so a failed allocation above
    // leaves the list as it was.
    m_pItems = std::move(items);
    m_nCapacity = capacity;
    return true;
}

CMatrix* CPathList::AddItem(const CDrawPath* path, const CMatrix* matrix) {
    if (m_nCount == INT32_MAX || !bReserve(m_nCount + 1)) return nullptr;
    CPathListItem& item = m_pItems[m_nCount];
    ResetItem(item);
    // After a failed copy the half-filled slot stays outside the count, and the next use resets
    // it.
    if (path && !item.path.Assign(*path)) return nullptr;
    if (matrix) item.matrix.Assign(*matrix);
    ++m_nCount;
    return &item.matrix;
}

void CPathList::GetItem(int32_t index, CDrawPath** path, CMatrix** matrix) const {
    CPathListItem* item = nullptr;
    if (m_nCount > 0) item = &m_pItems[index >= 0 && index < m_nCount ? index : 0];
    if (path) *path = item ? &item->path : nullptr;
    if (matrix) *matrix = item ? &item->matrix : nullptr;
}

bool CPathList::SetSize(int32_t n, bool grow) {
    if (n < 0) return false;
    if (n == 0) {
        Clear();
        return true;
    }
    if (n > m_nCapacity) {
        // Summed in 64 bits, because n near INT32_MAX plus the grow-by would overflow.
        const int64_t wanted = grow ? static_cast<int64_t>(n) + m_nGrowBy : n;
        if (!bReserve(wanted > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wanted))) return false;
    }
    // Shrinking skips this loop and keeps the memory: going from 5 to 2 and then to 4 resets slots
    // 2 and 3.
    for (int32_t i = m_nCount; i < n; ++i)
        ResetItem(m_pItems[i]);
    m_nCount = n;
    return true;
}

void CPathList::Clear() {
    m_pItems.reset();
    m_nCount = m_nCapacity = 0;
}
