// CSurfaceDcGdiPlus: a surface on a device context given by the caller (or, once bound, on a
// GDI+ image), drawn on with GDI+ as well as GDI. The graphics is made on first use; by
// default it is made with the device context's window origin at (0, 0), so that it starts
// without offset.
#pragma once

#include <cstdint>

#include "draw/gdi/surface_dc.h"
#include "platform/gdiplus/gdiplus_types.h"

class CSurfaceDcGdiPlus : public CSurfaceDc, public ISurfaceGdiPlus {
public:
    // With one reference, for the creator.
    CSurfaceDcGdiPlus(CImageLibrary* owner, HDC dc, bool keepWindowOrigin);

    // IDrawSurface (the rest as CSurfaceDc)
    ISurfaceGdiPlus* pGetGdiPlusSide() override { return this; }
    // Pictures other than WIC pictures; the picture layer has none of those yet.
    bool bCanDrawImage(CPicture* picture) override;
    void SetScale(double scale) override;  // on the graphics, when there is one
    bool bHasAlpha() override { return true; }
    // A GDI+ picture for the owner; none until the picture layer is linked in.
    CPicture* pNewCompatibleImage() override;  // an empty GDI+ picture
    // The new device context and flag; the graphics is made again on demand.
    void SetDc(HDC dc, bool keepWindowOrigin) override;

    // IDrawSurface and ISurfaceGdiPlus
    IDrawSurface* pGetSurface() override { return this; }
    int32_t nGetDpi() override { return m_nDpiY; }  // LOGPIXELSY, 0 without device context

    // ISurfaceGdiPlus
    CGraphicsHolder* pGetGraphics() override;  // null when there is no graphics
    int32_t nGetKind() override { return m_nKind; }
    void FillRegion(HRGN region, const CDrawBrush* brush) override;
    bool bIsBitmapTarget() override { return m_nKind == 4 || m_nKind == 5; }

    // Draws on `image` from now on (kind 4); the previous graphics is deleted.
    void BindImage(GpImage* image);

protected:
    ~CSurfaceDcGdiPlus() override;

private:
    int32_t m_nKind = 0;
    CGraphicsHolder m_graphics;
    bool m_bKeepWindowOrigin;
    int32_t m_nDpiY;
};
