/*
 * Saves the mapping of a device context, switches it to plain pixels and restores it in the
 * destructor. FillDeviceRegion wraps one FillRgn in such a guard.
 */
#include "draw/gdi/gdi_device_units.h"

#include "platform/win32/gdi.h"

CGdiDeviceUnits::CGdiDeviceUnits(HDC dc, bool keepWorldTransform)
    : m_hDc(dc), m_transform(dc, !keepWorldTransform) {
    if (dc == nullptr) return;
    m_nMapMode = GetMapMode(dc);
    if (m_nMapMode != MM_TEXT) {
        // Read before SetMapMode, because switching to MM_TEXT resets both extents to 1.
        GetWindowExtEx(dc, &m_windowExtent);
        GetViewportExtEx(dc, &m_viewportExtent);
        SetMapMode(dc, MM_TEXT);
    }
    GetWindowOrgEx(dc, &m_windowOrigin);
    GetViewportOrgEx(dc, &m_viewportOrigin);
    if (m_windowOrigin.x != 0 || m_windowOrigin.y != 0) SetWindowOrgEx(dc, 0, 0, nullptr);
    if (m_viewportOrigin.x != 0 || m_viewportOrigin.y != 0) SetViewportOrgEx(dc, 0, 0, nullptr);
    m_nLayout = GetLayout(dc);
    if (m_nLayout != 0 && m_nLayout != GDI_ERROR) SetLayout(dc, 0);
}

CGdiDeviceUnits::~CGdiDeviceUnits() {
    if (m_hDc == nullptr) return;
    // The layout comes back first, so the origins are set under the layout they were read in.
    if (m_nLayout != 0 && m_nLayout != GDI_ERROR) SetLayout(m_hDc, m_nLayout);
    if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
        // The mode is set before the extents, which GDI ignores in MM_TEXT, and the window extent
        // before the viewport extent, as MM_ISOTROPIC requires.
        SetMapMode(m_hDc, m_nMapMode);
        SetWindowExtEx(m_hDc, m_windowExtent.cx, m_windowExtent.cy, nullptr);
        SetViewportExtEx(m_hDc, m_viewportExtent.cx, m_viewportExtent.cy, nullptr);
    }
    if (m_windowOrigin.x != 0 || m_windowOrigin.y != 0)
        SetWindowOrgEx(m_hDc, m_windowOrigin.x, m_windowOrigin.y, nullptr);
    if (m_viewportOrigin.x != 0 || m_viewportOrigin.y != 0)
        SetViewportOrgEx(m_hDc, m_viewportOrigin.x, m_viewportOrigin.y, nullptr);
}

void FillDeviceRegion(HDC dc, HRGN region, HBRUSH brush, bool applyWorldTransform) {
    if (dc == nullptr || region == nullptr || brush == nullptr) return;
    const CGdiDeviceUnits deviceUnits(dc, applyWorldTransform);
    FillRgn(dc, region, brush);
}
