// CGdiDeviceUnits: while it lives, a device context maps logical coordinates to device pixels
// one to one (no window or viewport mapping, no mirrored layout, and unless kept, no world
// transform); it puts the mapping back when it ends.
#pragma once

#include "draw/gdi/gdi_transform_guard.h"
#include "platform/win32/gdi_types.h"

class CGdiDeviceUnits {
public:
    CGdiDeviceUnits(HDC dc, bool keepWorldTransform);
    ~CGdiDeviceUnits();
    CGdiDeviceUnits(const CGdiDeviceUnits&) = delete;
    CGdiDeviceUnits& operator=(const CGdiDeviceUnits&) = delete;

private:
    HDC m_hDc;
    CGdiTransformGuard m_transform;
    int m_nMapMode = 0;
    SIZE m_windowExtent{}, m_viewportExtent{};
    POINT m_windowOrigin{}, m_viewportOrigin{};
    DWORD m_nLayout = 0;
};

// Fills a region given in device pixels (as PathToRegion answers it): FillRgn alone would map
// it again as if it were logical. With `applyWorldTransform` the region was made without the
// world transform, which the fill still applies.
void FillDeviceRegion(HDC dc, HRGN region, HBRUSH brush, bool applyWorldTransform);
