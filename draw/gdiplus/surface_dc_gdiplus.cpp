/*
 * Gives a device context surface a GDI+ graphics that is made late and dropped whenever its target
 * changes. pGetGraphics makes it from the device context on first use, while BindImage makes it at
 * once from an image and sets the kind that shuts the device context path off. SetDc resets that
 * kind, so drawing returns to the device context.
 */
#include "draw/gdiplus/surface_dc_gdiplus.h"

#include "draw/gdiplus/gdip_fill_region.h"
#include "draw/gdiplus/gdip_graphics.h"
#include "draw/gdiplus_picture_maker.h"
#include "draw/gdiplus_runtime.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/gdi.h"

namespace {
int32_t nDpiYOf(HDC dc) {
    return dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
}
}  // namespace

CSurfaceDcGdiPlus::CSurfaceDcGdiPlus(CImageLibrary* owner, HDC dc, bool keepWindowOrigin)
    : CSurfaceDc(owner, dc), m_bKeepWindowOrigin(keepWindowOrigin), m_nDpiY(nDpiYOf(dc)) {}

CSurfaceDcGdiPlus::~CSurfaceDcGdiPlus() {
    DeleteGraphics(m_graphics);
}

bool CSurfaceDcGdiPlus::bCanDrawImage(CPicture* picture) {
    return picture != nullptr;
}

void CSurfaceDcGdiPlus::SetScale(double scale) {
    // The stored scale follows only a change that reached the graphics; without one it keeps its
    // value.
    if (bApplyGraphicsScale(m_graphics, m_dScale, scale)) m_dScale = scale;
}

void CSurfaceDcGdiPlus::SetDc(HDC dc, bool keepWindowOrigin) {
    CSurfaceDc::SetDc(dc, keepWindowOrigin);
    m_bKeepWindowOrigin = keepWindowOrigin;
    // The old graphics belongs to the previous device context and cannot be reused.
    DeleteGraphics(m_graphics);
    m_nKind = 0;
    m_nDpiY = nDpiYOf(dc);
}

CGraphicsHolder* CSurfaceDcGdiPlus::pGetGraphics() {
    if (m_graphics.hGraphics != nullptr) return &m_graphics;
    // A surface bound to an image never falls back to the device context.
    if (m_nKind != 0 || m_hDc == nullptr || !bStartGdiplusOnce()) return nullptr;
    GpGraphics* graphics = nullptr;
    GpStatus status;
    POINT origin{};
    if (m_bKeepWindowOrigin || !GetWindowOrgEx(m_hDc, &origin) ||
        (origin.x == 0 && origin.y == 0)) {
        status = GdipCreateFromHDC(m_hDc, &graphics);
    } else {
        // The graphics keeps the device context's offset of the moment it is made.
        SetWindowOrgEx(m_hDc, 0, 0, nullptr);
        status = GdipCreateFromHDC(m_hDc, &graphics);
        SetWindowOrgEx(m_hDc, origin.x, origin.y, nullptr);
    }
    AdoptGraphics(m_graphics, graphics, status);
    return m_graphics.hGraphics != nullptr ? &m_graphics : nullptr;
}

void CSurfaceDcGdiPlus::FillRegion(HRGN region, const CDrawBrush* brush) {
    // Checked first, so that an empty request does not cause a graphics to be made.
    if (region == nullptr) return;
    FillGdipRegion(pGetGraphics(), region, brush);
}

void CSurfaceDcGdiPlus::BindImage(GpImage* image) {
    // The holder must be empty before AdoptGraphics takes the new one.
    DeleteGraphics(m_graphics);
    // Set before the checks, so after a null image or a failure the surface has no graphics rather
    // than one on the device context.
    m_nKind = 4;
    if (image == nullptr || !bStartGdiplusOnce()) return;
    GpGraphics* graphics = nullptr;
    const GpStatus status = GdipGetImageGraphicsContext(image, &graphics);
    AdoptGraphics(m_graphics, graphics, status);
}

CPicture* CSurfaceDcGdiPlus::pNewCompatibleImage() {
    return pNewGdiplusPicture(pGetOwner());
}
