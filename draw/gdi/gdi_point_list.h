// CGdiPointList: a copy of a point list for GDI, optionally moved by minus an origin. Up to 64
// points live inside the object; longer lists take a heap array.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win32/gdi_types.h"

// Copies count points (nothing for a count of 0 or less or null pointers).
void CopyPoints(POINT* destination, const POINT* source, int32_t count);

class CGdiPointList {
public:
    static constexpr int32_t kInlineCount = 64;

    // An origin that is given and not (0, 0) is subtracted from every point. A negative count
    // or null points give an empty list.
    CGdiPointList(const POINT* points, int32_t count, const POINT* origin);
    CGdiPointList(const CGdiPointList&) = delete;
    CGdiPointList& operator=(const CGdiPointList&) = delete;

    const POINT* pGetPoints() const { return m_pPoints; }
    int32_t nGetCount() const { return m_nCount; }
    bool bUsesHeap() const { return m_pHeap != nullptr; }

private:
    POINT m_inline[kInlineCount] = {};
    std::unique_ptr<POINT[]> m_pHeap;
    POINT* m_pPoints = m_inline;
    int32_t m_nCount = 0;
};
