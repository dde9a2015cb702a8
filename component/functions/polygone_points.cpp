/*
 * Copies a Polygone's points into a vector the caller owns, and measures such a list. The count is
 * checked before memory is asked for, so the copy loop runs only on a list of the right size.
 */
#include "component/functions/polygone_points.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "component/drawing_composante.h"
#include "component/functions/vm_polygone.h"
#include "draw/model/rects.h"
#include "foundation/module_def.h"

namespace {

constexpr int32_t kMaxPolygonePoints = 100000;

}  // namespace

bool bReadPolygonePoints(CDrawingComposante& instance, IVMPolygone* polygone,
                         std::vector<POINT>& points) {
    // Cleared before any check, so a reused list does not keep old points when the read fails.
    points.clear();
    if (polygone == nullptr) return false;
    const int32_t count = polygone->nGetPointCount();
    if (count < 0 || count > kMaxPolygonePoints) {
        instance.SetError(gModuleDef, 610007, count);
        return false;
    }
    try {
        points.assign(static_cast<size_t>(count), POINT{0, 0});
    } catch (const std::bad_alloc&) {
        instance.SetError(gModuleDef, 610006, count * 8);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // A point the structure cannot give counts as (0, 0).
        if (!polygone->bGetPoint(i, &points[i])) points[i] = POINT{0, 0};
    }
    return true;
}

CIntRect GetPolygoneBounds(const std::vector<POINT>& points) {
    if (points.empty()) return CIntRect();
    int32_t minX = points.front().x, maxX = minX;
    int32_t minY = points.front().y, maxY = minY;
    for (const POINT& point : points) {
        minX = std::min<int32_t>(minX, point.x);
        maxX = std::max<int32_t>(maxX, point.x);
        minY = std::min<int32_t>(minY, point.y);
        maxY = std::max<int32_t>(maxY, point.y);
    }
    // Points (2,5), (10,1), (6,9) give {2, 1, 8, 8}, and a single point gives width and height 0.
    // The subtraction is done in 64 bits because the span between far negative and far positive
    // coordinates can exceed 32 bits.
    return CIntRect(minX, minY, nClampToInt32(int64_t{maxX} - minX),
                    nClampToInt32(int64_t{maxY} - minY));
}
