// The clip region of a DC (device coordinates) and the visibility queries.
#include <cmath>
#include <mutex>

#include "platform/win32/gdi_regions.h"
#include "platform/win32/kernel.h"

namespace qx::gdi {

// Maintains each DC's optional clip region in device pixels and answers what is visible through
// it. Logical rectangles become device boxes in DeviceBoxOf, then CombineClip merges them into the
// clip held in the DC's state. An unset clip differs from an empty one: unset means the whole
// surface, so the combining modes start from the device box and leave a real clip behind.
// Functions that change the clip report the kind of the resulting visible region, not of the clip
// itself. GdiLock must be held from the handle lookup until the DC is no longer used.
int CombineClip(DcObject& dc, const raster::Region* region, int mode) {
    if (mode == RGN_COPY) {
        if (region == nullptr)
            dc.state.clip.reset();
        else
            dc.state.clip = *region;
    } else {
        if (region == nullptr || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
        // Without a clip region the whole surface is visible.
        raster::Region current = dc.state.clip ? *dc.state.clip : raster::Region(dc.DeviceBox());
        switch (mode) {
            case RGN_AND:
                current.Intersect(*region);
                break;
            case RGN_OR:
                current.Unite(*region);
                break;
            case RGN_XOR:
                current.Xor(*region);
                break;
            case RGN_DIFF:
                current.Subtract(*region);
                break;
            default:
                break;
        }
        dc.state.clip = std::move(current);
    }
    return RegionKind(VisibleRegion(dc));
}

}  // namespace qx::gdi

using namespace qx::gdi;

namespace {

// Takes no lock itself: callers must already hold GdiLock and keep it while they use the returned
// pointer.
DcObject* LockedDc(HDC handle) {
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// A logical rectangle as a device box (the bounding box under a turning transform).
qx::raster::Box DeviceBoxOf(const DcObject& dc, int left, int top, int right, int bottom) {
    const Matrix m = LogicalToDevice(dc);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    const int xs[2] = {left, right};
    const int ys[2] = {top, bottom};
    // Seeds the bounds from the first corner; starting from the zeros above would wrongly pull the
    // box out to the device origin.
    bool first = true;
    for (int x : xs) {
        // All four corners are mapped because under a rotation any of them can be the extreme one.
        for (int y : ys) {
            const qx::raster::PointD p = m.Apply(x, y);
            if (first) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                first = false;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    auto round = [](double v) {
        // Halves round up, and the clamp to about ±2^30 keeps the cast defined and leaves room for
        // the increments below.
        return static_cast<int32_t>(std::clamp(std::floor(v + 0.5), -1073741824.0, 1073741823.0));
    };
    qx::raster::Box box{round(minX), round(minY), round(maxX), round(maxY)};
    // A right-to-left layout maps x to width - 1 - x, which turns the exclusive right edge into an
    // exclusive left one. On a surface 100 wide, logical 0..10 maps to 99 and 89, but the pixels
    // covered are 90..99, so the box must become 90..100.
    if (dc.state.layout & LAYOUT_RTL) {
        ++box.left;
        ++box.right;
    }
    return box;
}

}  // namespace

QX_PLATFORM_API int WINAPI ExtSelectClipRgn(HDC handle, HRGN regionHandle, int mode) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return ERROR;
    if (regionHandle == nullptr) {
        // A null region can only mean "remove the clip"; the combining modes have nothing to work
        // with.
        if (mode != RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        return CombineClip(*dc, nullptr, RGN_COPY);
    }
    RegionObject* region = FindRegion(regionHandle);
    if (region == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    return CombineClip(*dc, &region->region, mode);
}

QX_PLATFORM_API int WINAPI SelectClipRgn(HDC dc, HRGN region) {
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

// The rectangle is in logical units. On a DC without a clip, the result is the rectangle's overlap
// with the device box.
QX_PLATFORM_API int WINAPI IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return ERROR;
    const qx::raster::Region box(DeviceBoxOf(*dc, left, top, right, bottom));
    return CombineClip(*dc, &box, RGN_AND);
}

QX_PLATFORM_API int WINAPI ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return ERROR;
    const qx::raster::Region box(DeviceBoxOf(*dc, left, top, right, bottom));
    return CombineClip(*dc, &box, RGN_DIFF);
}

QX_PLATFORM_API int WINAPI OffsetClipRgn(HDC handle, int dx, int dy) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return ERROR;
    // With no clip set nothing moves, and none is created.
    if (dc->state.clip) {
        const Matrix m = LogicalToDevice(*dc);
        // The offsets are distances, so only the scale applies and the translation is left out.
        // With m11 = 2, a dx of 5 moves the clip 10 pixels; a negative m22 turns a positive dy
        // into an upward move.
        dc->state.clip->Offset(static_cast<int32_t>(std::lround(dx * m.m11)),
                               static_cast<int32_t>(std::lround(dy * m.m22)));
    }
    return RegionKind(VisibleRegion(*dc));
}

QX_PLATFORM_API int WINAPI GetClipRgn(HDC handle, HRGN regionHandle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    RegionObject* region = FindRegion(regionHandle);
    // Three outcomes: -1 for a bad handle, 0 when no clip is set, with the caller's region left
    // untouched, and 1 when the clip was stored in it.
    if (dc == nullptr || region == nullptr) return -1;
    if (!dc->state.clip) return 0;
    region->region = *dc->state.clip;
    return 1;
}

QX_PLATFORM_API int WINAPI GetClipBox(HDC handle, LPRECT rect) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || rect == nullptr) return ERROR;
    const qx::raster::Region visible = VisibleRegion(*dc);
    const qx::raster::Box box = visible.Extents();
    // Answered in logical coordinates.
    Matrix inverse;
    // Without an inverse there is no logical answer, so the call fails before writing to the
    // caller's rectangle.
    if (!LogicalToDevice(*dc).Invert(&inverse)) return ERROR;
    const qx::raster::PointD a = inverse.Apply(box.left, box.top);
    const qx::raster::PointD b = inverse.Apply(box.right, box.bottom);
    *rect = RECT{static_cast<LONG>(std::lround(std::min(a.x, b.x))),
                 static_cast<LONG>(std::lround(std::min(a.y, b.y))),
                 static_cast<LONG>(std::lround(std::max(a.x, b.x))),
                 static_cast<LONG>(std::lround(std::max(a.y, b.y)))};
    return RegionKind(visible);
}

QX_PLATFORM_API BOOL WINAPI RectVisible(HDC handle, const RECT* rect) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || rect == nullptr) return FALSE;
    const qx::raster::Box box = DeviceBoxOf(*dc, rect->left, rect->top, rect->right, rect->bottom);
    const qx::raster::Box device = dc->DeviceBox();
    const qx::raster::Box visible{std::max(box.left, device.left), std::max(box.top, device.top),
                                  std::min(box.right, device.right),
                                  std::min(box.bottom, device.bottom)};
    // Clipping to the device box comes first, so a rectangle wholly off the surface is invisible
    // even when no clip is set.
    if (visible.Empty()) return FALSE;
    // The conditional applies to the whole "or" expression: no clip, or any overlap with it, gives
    // TRUE.
    return !dc->state.clip || dc->state.clip->Overlaps(visible) ? TRUE : FALSE;
}

QX_PLATFORM_API BOOL WINAPI PtVisible(HDC handle, int x, int y) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    const POINT p = ToDevicePoint(*dc, x, y);
    return VisibleRegion(*dc).Contains(p.x, p.y) ? TRUE : FALSE;
}
