// Functions 21 and 51 with their points in a VM array: rows [i][0], [i][1] of a
// two-dimensional array, alternating x and y of a one-dimensional integer array, or one point
// value per element. Elements an array lacks count as 0.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "component/drawing_composante.h"
#include "component/functions/vm_array.h"
#include "draw/model/rects.h"
#include "foundation/module_def.h"
#include "vm/protocol/vm_geometry.h"
#include "vm/vm_value.h"

namespace {

constexpr int64_t kMaxArrayPoints = 100000;
constexpr uint32_t kErrorArrayShape = 610005;
constexpr uint32_t kErrorNoMemory = 610006;
constexpr uint32_t kErrorPointCount = 610007;

// The element as a 32-bit integer (through the VM's conversion when it is not one); 0 for an
// element the array does not have or that does not convert.
int32_t nIntegerAt(IVMArray* array, std::initializer_list<int64_t> indexes) {
    CVMValue value;
    if (!array->bGetElement(indexes.begin(), &value)) return 0;
    int32_t out = 0;
    if (value.nGetInteger(&out) == kVMValueOk) return out;
    if (value.nConvertTo(kVMInt32, nullptr) == kVMValueOk) value.nGetInteger(&out);
    return out;
}

// A point value's x and y; (0, 0) for any other element.
POINT PointAt(IVMArray* array, int64_t index) {
    CVMValue value;
    if (!array->bGetElement(&index, &value) || value.eGetType() != kVMPoint) return POINT{0, 0};
    int32_t size = 0;
    void* payload = nullptr;
    if (value.nGetSize(&size) != kVMValueOk || size < static_cast<int32_t>(sizeof(STVMPoint)) ||
        value.nGetAddress(&payload) != kVMValueOk || payload == nullptr)
        return POINT{0, 0};
    STVMPoint point{};
    std::memcpy(&point, payload, sizeof(point));
    return POINT{point.x, point.y};
}

}  // namespace

void CDrawingComposante::PaintPolygonFromArray(IZEPImage* destination, void* pointArray,
                                               const PackedColour* fill, const PackedColour* line,
                                               bool polyline) {
    if (destination == nullptr || pointArray == nullptr) return;
    auto* const array = static_cast<IVMArray*>(pointArray);
    const int32_t dimensions = array->nGetDimensionCount();
    if (dimensions != 1 && dimensions != 2) {
        SetError(gModuleDef, kErrorArrayShape);
        return;
    }
    const int64_t elements = array->nGetCount(0);
    const bool pairs = dimensions == 1 && array->nGetElementType() == IVMArray::kIntegerElements;
    const int64_t count = pairs ? elements / 2 : elements;
    if (count < 0 || count > kMaxArrayPoints) {
        SetError(gModuleDef, kErrorPointCount, nClampToInt32(count));
        return;
    }
    std::vector<POINT> points;
    try {
        points.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        SetError(gModuleDef, kErrorNoMemory, nClampToInt32(count * 8));
        return;
    }
    // A row shorter than two elements gives its missing coordinates as 0.
    const int64_t rowLength = dimensions == 2 ? array->nGetCount(1) : 0;
    for (int64_t i = 0; i < count; ++i) {
        POINT& point = points[static_cast<size_t>(i)];
        if (dimensions == 2) {
            point.x = rowLength > 0 ? nIntegerAt(array, {i, 0}) : 0;
            point.y = rowLength > 1 ? nIntegerAt(array, {i, 1}) : 0;
        } else if (pairs) {
            point = POINT{nIntegerAt(array, {2 * i}), nIntegerAt(array, {2 * i + 1})};
        } else {
            point = PointAt(array, i);
        }
    }
    PaintPolygonPoints(destination, static_cast<int32_t>(count), points.data(), fill, line,
                       polyline);
}
