// CDblPointList: a growable list of CDblPoint whose new elements are zeroed; the arc
// conversion fills one with Bezier points.
#pragma once

#include <cstdint>

#include "draw/model/dbl_point.h"

class CDblPointList {
public:
    explicit CDblPointList(uint16_t growBy = 16) : m_nGrowBy(growBy) {}
    ~CDblPointList();
    CDblPointList(const CDblPointList&) = delete;
    CDblPointList& operator=(const CDblPointList&) = delete;

    // Index of the new point, or -1 when the list could not grow.
    int32_t nAdd(const CDblPoint& point);
    // A capacity below n grows to n + grow-by (new points zeroed); 0 frees the array.
    // False, with the list unchanged, when n is negative or memory runs out.
    bool SetSize(int32_t n);

    int32_t nGetCount() const { return m_nCount; }
    int32_t nGetCapacity() const { return m_nCapacity; }
    const CDblPoint* pGetPoints() const { return m_pPoints; }
    CDblPoint& operator[](int32_t index) { return m_pPoints[index]; }
    const CDblPoint& operator[](int32_t index) const { return m_pPoints[index]; }

private:
    int32_t m_nCount = 0;
    CDblPoint* m_pPoints = nullptr;
    int32_t m_nCapacity = 0;
    uint16_t m_nGrowBy;
};
