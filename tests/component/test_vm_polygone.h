// A Polygone value for the tests of the functions that take one.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "component/functions/vm_polygone.h"

namespace qx_test {

// A Polygone over a list of points.
class TestPolygone final : public IVMPolygone {
public:
    explicit TestPolygone(std::vector<POINT> points) : m_points(std::move(points)) {}
    int32_t nGetPointCount() override { return static_cast<int32_t>(m_points.size()); }
    bool bGetPoint(int32_t index, POINT* out) override {
        if (index < 0 || index >= nGetPointCount()) return false;
        *out = m_points[index];
        return true;
    }

private:
    std::vector<POINT> m_points;
};

}  // namespace qx_test
