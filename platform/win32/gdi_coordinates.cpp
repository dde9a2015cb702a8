// Coordinate spaces: graphics mode, world transform, map mode, window and viewport origins and
// extents, layout, and the conversions between logical and device points.
#include <cmath>
#include <mutex>

#include "platform/win32/gdi_dc.h"
#include "platform/win32/kernel.h"

using namespace qx::gdi;

namespace {

// Holds the settings that define how logical coordinates map to device pixels, and converts points
// between the two. The setters only store values in the DC's state; the matrix is built from that
// state by LogicalToDevice whenever points are converted, so a change affects later conversions
// and not earlier results. Origins and extents go through shared helpers that take a pointer to
// the DcState member to read or write. Functions that use a DC hold GdiLock from the handle lookup
// to the end.
DcObject* LockedDc(HDC handle) {
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

bool Finite(const XFORM& x) {
    return std::isfinite(x.eM11) && std::isfinite(x.eM12) && std::isfinite(x.eM21) &&
           std::isfinite(x.eM22) && std::isfinite(x.eDx) && std::isfinite(x.eDy);
}

// The finite test is needed as well as the determinant: a NaN determinant compares unequal to zero
// and would pass on its own.
bool Invertible(const XFORM& x) {
    return Finite(x) && Matrix::FromXform(x).Determinant() != 0;
}

// Pixels per logical unit of the fixed map modes, on the stand-in's 96-pixel inch.
double FixedScale(int mapMode) {
    // In MM_TWIPS, for example, 1440 units span 96 pixels, so 15 units make one pixel.
    switch (mapMode) {
        case MM_LOMETRIC:
            return 96.0 / 254.0;
        case MM_HIMETRIC:
            return 96.0 / 2540.0;
        case MM_LOENGLISH:
            return 96.0 / 100.0;
        case MM_HIENGLISH:
            return 96.0 / 1000.0;
        case MM_TWIPS:
            return 96.0 / 1440.0;
        default:
            return 1.0;
    }
}

// True for the two modes whose extents the caller may set; SetExtent leaves the extents alone in
// the others.
bool ScalableExtents(const DcState& s) {
    return s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC;
}

}  // namespace

QX_PLATFORM_API int WINAPI SetGraphicsMode(HDC handle, int mode) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
    // Back to the compatible mode only with an identity world transform.
    if (mode == GM_COMPATIBLE) {
        const XFORM& w = dc->state.world;
        // The comparison is exact, so a transform multiplied back to almost the identity is still
        // refused. ModifyWorldTransform with MWT_IDENTITY stores exact ones and zeros and clears
        // the way.
        if (w.eM11 != 1 || w.eM12 != 0 || w.eM21 != 0 || w.eM22 != 1 || w.eDx != 0 || w.eDy != 0) {
            return 0;
        }
    }
    const int previous = dc->state.graphicsMode;
    dc->state.graphicsMode = mode;
    return previous;
}

QX_PLATFORM_API int WINAPI GetGraphicsMode(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    return dc == nullptr ? 0 : dc->state.graphicsMode;
}

// Replaces the world transform rather than combining with it. It needs GM_ADVANCED and an
// invertible matrix, since device-to-logical conversion has to undo it.
QX_PLATFORM_API BOOL WINAPI SetWorldTransform(HDC handle, const XFORM* transform) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || transform == nullptr || dc->state.graphicsMode != GM_ADVANCED ||
        !Invertible(*transform)) {
        return FALSE;
    }
    dc->state.world = *transform;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI GetWorldTransform(HDC handle, LPXFORM transform) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || transform == nullptr) return FALSE;
    *transform = dc->state.world;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI ModifyWorldTransform(HDC handle, const XFORM* transform, DWORD mode) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    // Resetting to the identity is harmless in either mode; changing it needs GM_ADVANCED.
    if (dc->state.graphicsMode != GM_ADVANCED && mode != MWT_IDENTITY) return FALSE;
    // Starts as the identity, which is already the complete answer for MWT_IDENTITY; transform may
    // be null in that mode.
    XFORM result{1, 0, 0, 1, 0, 0};
    const Matrix current = Matrix::FromXform(dc->state.world);
    switch (mode) {
        case MWT_IDENTITY:
            break;
        case MWT_LEFTMULTIPLY:
            if (transform == nullptr) return FALSE;
            // Left multiplication applies the new transform before the current one. With a current
            // shift of 10 and a new scale of 2, x = 3 becomes 6, then 16.
            result = Matrix::FromXform(*transform).Then(current).ToXform();
            break;
        case MWT_RIGHTMULTIPLY:
            if (transform == nullptr) return FALSE;
            // Here the new transform acts last: the same x = 3 becomes 13, then 26.
            result = current.Then(Matrix::FromXform(*transform)).ToXform();
            break;
        default:
            return FALSE;
    }
    // The product is tested, not just the input, because multiplying can overflow or collapse to a
    // zero determinant. On failure the old transform stays in place.
    if (!Invertible(result)) return FALSE;
    dc->state.world = result;
    return TRUE;
}

// Works on the caller's matrices alone, so it needs neither a DC nor the lock. Unlike the world
// transform setters, it accepts a singular result as long as it is finite.
QX_PLATFORM_API BOOL WINAPI CombineTransform(LPXFORM result, const XFORM* first,
                                             const XFORM* second) {
    if (result == nullptr || first == nullptr || second == nullptr) return FALSE;
    // The product is complete before result is written, so result may point to the same matrix as
    // first or second.
    const XFORM combined = Matrix::FromXform(*first).Then(Matrix::FromXform(*second)).ToXform();
    if (!Finite(combined)) return FALSE;
    *result = combined;
    return TRUE;
}

// Switches the mode and resets the extents where the new mode calls for it; the window and
// viewport origins are not touched. Returns the previous mode, or 0 on failure.
QX_PLATFORM_API int WINAPI SetMapMode(HDC handle, int mode) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    DcState& s = dc->state;
    const int previous = s.mapMode;
    s.mapMode = mode;
    if (mode == MM_TEXT) {
        s.windowExtent = SIZE{1, 1};
        s.viewportExtent = SIZE{1, 1};
    } else if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
        // Fixed modes: logical units of a fixed size, y growing upwards.
        const double scale = FixedScale(mode);
        // The scale is stored as a ratio of whole numbers, and using 1000 pixels keeps the
        // rounding error small. MM_TWIPS gives 15000 units to 1000 pixels; MM_LOENGLISH gives
        // 1041.67, rounded to 1042.
        s.windowExtent = SIZE{static_cast<LONG>(std::lround(1000 / scale)),
                              static_cast<LONG>(std::lround(1000 / scale))};
        // The negative height is what makes y grow upwards.
        s.viewportExtent = SIZE{1000, -1000};
    } else if (mode == MM_ISOTROPIC && previous == MM_TEXT) {
        // Coming from a fixed mode, MM_ISOTROPIC keeps that mode's extents as its starting point,
        // and MM_ANISOTROPIC keeps whatever was set before.
        s.windowExtent = SIZE{1, 1};
        s.viewportExtent = SIZE{1, 1};
    }
    return previous;
}

QX_PLATFORM_API int WINAPI GetMapMode(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    return dc == nullptr ? 0 : dc->state.mapMode;
}

namespace {

// Sets an origin, or moves it when offset is true: (10, 5) offset by (3, -2) becomes (13, 3).
BOOL SetPoint(HDC handle, POINT DcState::*member, int x, int y, LPPOINT previous, bool offset) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    POINT& point = dc->state.*member;
    // Must run before the assignment below, because point refers to the live value in the DC's
    // state.
    if (previous != nullptr) *previous = point;
    point = offset ? POINT{point.x + x, point.y + y} : POINT{x, y};
    return TRUE;
}

BOOL GetPoint(HDC handle, POINT DcState::*member, LPPOINT out) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || out == nullptr) return FALSE;
    *out = dc->state.*member;
    return TRUE;
}

BOOL SetExtent(HDC handle, SIZE DcState::*member, int x, int y, LPSIZE previous) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    SIZE& extent = dc->state.*member;
    // Filled in before the checks below, so the caller gets the current extent even when the new
    // one is ignored or refused.
    if (previous != nullptr) *previous = extent;
    // Only the scalable map modes take extents; the others keep theirs and succeed.
    if (!ScalableExtents(dc->state)) return TRUE;
    // A zero extent would leave an axis without a usable scale. Negative values are accepted and
    // flip the axis.
    if (x == 0 || y == 0) return FALSE;
    extent = SIZE{x, y};
    return TRUE;
}

BOOL GetExtent(HDC handle, SIZE DcState::*member, LPSIZE out) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || out == nullptr) return FALSE;
    *out = dc->state.*member;
    return TRUE;
}

}  // namespace

// The window origin is the logical point that maps to the viewport origin, so its values are in
// logical units.
QX_PLATFORM_API BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return SetPoint(dc, &DcState::windowOrigin, x, y, previous, false);
}
QX_PLATFORM_API BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT origin) {
    return GetPoint(dc, &DcState::windowOrigin, origin);
}
QX_PLATFORM_API BOOL WINAPI OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
    return SetPoint(dc, &DcState::windowOrigin, dx, dy, previous, true);
}
// The viewport origin is in device units, so neither setting nor offsetting it involves the map
// mode's scale.
QX_PLATFORM_API BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return SetPoint(dc, &DcState::viewportOrigin, x, y, previous, false);
}
QX_PLATFORM_API BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT origin) {
    return GetPoint(dc, &DcState::viewportOrigin, origin);
}
QX_PLATFORM_API BOOL WINAPI OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
    return SetPoint(dc, &DcState::viewportOrigin, dx, dy, previous, true);
}
QX_PLATFORM_API BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous) {
    return SetExtent(dc, &DcState::windowExtent, x, y, previous);
}
QX_PLATFORM_API BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE extent) {
    return GetExtent(dc, &DcState::windowExtent, extent);
}
QX_PLATFORM_API BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous) {
    return SetExtent(dc, &DcState::viewportExtent, x, y, previous);
}
QX_PLATFORM_API BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE extent) {
    return GetExtent(dc, &DcState::viewportExtent, extent);
}

namespace {

LONG RoundToLong(double v) {
    const double r = std::floor(v + 0.5);
    // Written as a negated comparison so that NaN also lands here. Values outside the LONG range
    // saturate, since casting them would be undefined.
    if (!(r >= -2147483648.0)) return INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return static_cast<LONG>(r);
}

// Converts the points in place. A count of 0 succeeds even with a null array, provided the handle
// is valid.
BOOL MapPoints(HDC handle, LPPOINT points, int count, bool toDevice) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || count < 0 || (count > 0 && points == nullptr)) return FALSE;
    Matrix m = LogicalToDevice(*dc);
    // Fails before the loop, so a mapping without an inverse leaves the caller's points unchanged.
    if (!toDevice && !m.Invert(&m)) return FALSE;
    for (int i = 0; i < count; ++i) {
        const qx::raster::PointD p = m.Apply(points[i].x, points[i].y);
        points[i] = POINT{RoundToLong(p.x), RoundToLong(p.y)};
    }
    return TRUE;
}

}  // namespace

QX_PLATFORM_API BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count) {
    return MapPoints(dc, points, count, true);
}
QX_PLATFORM_API BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count) {
    return MapPoints(dc, points, count, false);
}

QX_PLATFORM_API DWORD WINAPI SetLayout(HDC handle, DWORD layout) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    // Failure is GDI_ERROR rather than 0, because 0 is a valid layout.
    if (dc == nullptr) return GDI_ERROR;
    const DWORD previous = dc->state.layout;
    // Other bits are dropped silently and the call still succeeds.
    dc->state.layout = layout & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    return previous;
}

QX_PLATFORM_API DWORD WINAPI GetLayout(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    return dc == nullptr ? GDI_ERROR : dc->state.layout;
}
