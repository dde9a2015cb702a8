/*
 * Keeps a growable array of points on the module heap; nAdd grows it through SetSize.
 */
#include "draw/model/dbl_point_list.h"

#include <cstring>
#include <limits>

#include "foundation/module_heap.h"

CDblPointList::~CDblPointList() {
    qx::heap::Free(m_pPoints);
}

bool CDblPointList::SetSize(int32_t n) {
    if (n < 0) return false;
    if (n == 0) {
        qx::heap::Free(m_pPoints);
        m_pPoints = nullptr;
        m_nCount = m_nCapacity = 0;
        return true;
    }
    if (m_nCapacity < n) {
        // Computed in 64 bits so the limit checks see the true size. For n = 5 and a grow-by of
        // 10, 15 points take 240 bytes.
        const int64_t capacity = static_cast<int64_t>(n) + m_nGrowBy;
        const int64_t bytes = capacity * static_cast<int64_t>(sizeof(CDblPoint));
        if (capacity > std::numeric_limits<int32_t>::max() ||
            bytes > std::numeric_limits<int32_t>::max())
            return false;
        void* grown = qx::heap::Realloc(m_pPoints, static_cast<size_t>(bytes));
        // The members change only after success, so the count and capacity survive a failed
        // growth.
        if (!grown) return false;
        m_pPoints = static_cast<CDblPoint*>(grown);
        m_nCapacity = static_cast<int32_t>(capacity);
    }
    // Slots left over from an earlier shrink still hold old points, so they are zeroed too.
    if (n > m_nCount)
        std::memset(static_cast<void*>(m_pPoints + m_nCount), 0,
                    static_cast<size_t>(n - m_nCount) * sizeof(CDblPoint));
    m_nCount = n;
    return true;
}

int32_t CDblPointList::nAdd(const CDblPoint& point) {
    const int32_t index = m_nCount;
    // The limit is tested first because index + 1 would overflow.
    if (index == std::numeric_limits<int32_t>::max() || !SetSize(index + 1)) return -1;
    m_pPoints[index] = point;
    return index;
}
