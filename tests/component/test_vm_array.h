// A VM array for the tests of the functions that read and fill arrays: integers in one or two
// dimensions, or point values, held in memory with a capacity.
#pragma once

#include <cstdint>
#include <vector>

#include "component/functions/vm_array.h"
#include "vm/protocol/vm_geometry.h"
#include "vm/protocol/vm_types.h"
#include "vm/vm_value.h"
#include "vm/vm_value_body.h"

namespace qx_test {

// A VM array of integers holding at most `capacity` elements.
class TestArray final : public IVMArray {
public:
    explicit TestArray(int32_t dimensions, int64_t capacity = 1 << 24)
        : m_dimensions(dimensions), m_capacity(capacity), m_counts(dimensions, 0) {}
    // A one-dimensional array of integers, or of integer rows of equal length.
    static TestArray Integers(const std::vector<int32_t>& values) {
        TestArray array(1);
        array.m_counts = {static_cast<int64_t>(values.size())};
        array.m_values = values;
        return array;
    }
    static TestArray Rows(int64_t rows, int64_t columns, const std::vector<int32_t>& values) {
        TestArray array(2);
        array.m_counts = {rows, columns};
        array.m_values = values;
        array.m_values.resize(static_cast<size_t>(rows * columns), 0);
        return array;
    }
    // One point value per element (element type 0).
    static TestArray Points(const std::vector<STVMPoint>& points) {
        TestArray array(1);
        array.m_counts = {static_cast<int64_t>(points.size())};
        array.m_points = points;
        array.m_elementType = 0;
        return array;
    }

    int32_t nGetDimensionCount() override { return m_dimensions; }
    int64_t nGetCount(int32_t dimension) override {
        return dimension >= 0 && dimension < m_dimensions ? m_counts[dimension] : 0;
    }
    uint32_t nGetElementType() override { return m_elementType; }
    bool bGetElement(const int64_t* indexes, CVMValue* out) override {
        const int64_t at = nIndex(indexes);
        if (at < 0) {
            ++outsideReads;
            return false;
        }
        if (!m_points.empty()) {
            out->SetType(kVMPoint);
            out->pGetBody()->pBehaviour->Store(out->pGetBody(), &m_points[static_cast<size_t>(at)]);
            return true;
        }
        out->SetInt32(m_values[static_cast<size_t>(at)]);
        return true;
    }
    bool bResize(int32_t dimensionCount, const int64_t* counts) override {
        if (dimensionCount != m_dimensions) return false;
        int64_t total = 1;
        for (int32_t i = 0; i < dimensionCount; ++i)
            total *= counts[i];
        if (total > m_capacity) return false;
        m_counts.assign(counts, counts + dimensionCount);
        m_values.assign(static_cast<size_t>(total), 0);
        ++resizes;
        return true;
    }
    bool bSetInteger(const int64_t* indexes, int32_t value) override {
        const int64_t at = nIndex(indexes);
        if (at < 0) return false;
        m_values[static_cast<size_t>(at)] = value;
        return true;
    }

    // Element [i] or [i][j] of the last shape.
    uint32_t At(int64_t i, int64_t j = 0) const {
        return static_cast<uint32_t>(
            m_values[static_cast<size_t>(m_dimensions == 2 ? i * m_counts[1] + j : i)]);
    }
    size_t nSize() const { return m_values.size(); }
    int64_t nCount(int32_t dimension) const { return m_counts[dimension]; }
    int32_t resizes = 0;
    // Reads of elements the array does not have.
    int32_t outsideReads = 0;

private:
    int64_t nIndex(const int64_t* indexes) const {
        int64_t at = 0;
        for (int32_t i = 0; i < m_dimensions; ++i) {
            if (indexes[i] < 0 || indexes[i] >= m_counts[i]) return -1;
            at = at * m_counts[i] + indexes[i];
        }
        return at;
    }

    int32_t m_dimensions;
    int64_t m_capacity;
    std::vector<int64_t> m_counts;
    std::vector<int32_t> m_values;
    std::vector<STVMPoint> m_points;
    uint32_t m_elementType = kIntegerElements;
};

}  // namespace qx_test
