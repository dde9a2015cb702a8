/*
 * Places a shape's box and its reference points in one common coordinate space, so that callers
 * can build geometry there and map it to the device afterwards.
 */
#include "platform/win32/gdi_shape_space.h"

#include <cmath>

namespace qx::gdi {

ShapeSpace BoxSpace(const DcObject& dc, int left, int top, int right, int bottom) {
    ShapeSpace space;
    const Matrix m = LogicalToDevice(dc);
    if (m.AxisAligned()) {
        const POINT a = ToDevicePoint(dc, left, top);
        const POINT b = ToDevicePoint(dc, right, bottom);
        // The corners may come in either order, or be swapped by a mirrored mapping, so they are
        // sorted first.
        const int64_t l = std::min(a.x, b.x), r = std::max(a.x, b.x);
        const int64_t t = std::min(a.y, b.y), btm = std::max(a.y, b.y);
        space.x0 = static_cast<double>(l);
        space.y0 = static_cast<double>(t);
        // Right and bottom are exclusive: device edges 10 and 20 give x0 = 10 and x1 = 19.
        space.x1 = static_cast<double>(r - 1);
        space.y1 = static_cast<double>(btm - 1);
        space.empty = r <= l || btm <= t;
        return space;
    }
    space.toDevice = m;
    space.x0 = std::min(left, right);
    space.y0 = std::min(top, bottom);
    space.x1 = std::max(left, right) - 1.0;
    space.y1 = std::max(top, bottom) - 1.0;
    space.empty = left == right || top == bottom;
    return space;
}

raster::PointD InSpace(const DcObject& dc, const ShapeSpace& space, int x, int y) {
    if (space.toDevice.AxisAligned() && space.toDevice.m11 == 1 && space.toDevice.m22 == 1 &&
        space.toDevice.dx == 0 && space.toDevice.dy == 0) {
        return ToDevice(dc, x, y);
    }
    return raster::PointD{static_cast<double>(x), static_cast<double>(y)};
}

}  // namespace qx::gdi
