/*
 * Copies the caller's points into storage of its own, so that moving them by the origin leaves the
 * caller's array untouched.
 */
#include "draw/gdi/gdi_point_list.h"

#include <cstring>
#include <new>

void CopyPoints(POINT* destination, const POINT* source, int32_t count) {
    if (destination == nullptr || source == nullptr || count <= 0) return;
    std::memcpy(destination, source, static_cast<size_t>(count) * sizeof(POINT));
}

CGdiPointList::CGdiPointList(const POINT* points, int32_t count, const POINT* origin) {
    if (points == nullptr || count <= 0) return;
    if (count > kInlineCount) {
        m_pHeap.reset(new (std::nothrow) POINT[static_cast<size_t>(count)]);
        // The count is still 0 here, so a failed allocation gives an empty list.
        if (!m_pHeap) return;
        m_pPoints = m_pHeap.get();
    }
    CopyPoints(m_pPoints, points, count);
    m_nCount = count;
    if (origin != nullptr && (origin->x != 0 || origin->y != 0)) {
        for (int32_t i = 0; i < count; ++i) {
            // Point (12, 9) with origin (10, 4) becomes (2, 5).
            m_pPoints[i].x -= origin->x;
            m_pPoints[i].y -= origin->y;
        }
    }
}
