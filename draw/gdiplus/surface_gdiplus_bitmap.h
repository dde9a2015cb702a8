// CSurfaceGdiPlusBitmap: an offscreen surface drawn on with GDI+ as well as GDI. Types 4 and 5
// draw on a GDI+ bitmap (32-bit ARGB and 24-bit RGB), reached from GDI through the graphics'
// device context; the other types draw on the memory bitmap of CSurfaceGdiBitmap through a
// graphics made on its device context, and describe themselves as that surface does.
#pragma once

#include <cstdint>

#include "draw/gdi/surface_gdi_bitmap.h"
#include "platform/gdiplus/gdiplus_types.h"

class CSurfaceGdiPlusBitmap : public CSurfaceGdiBitmap, public ISurfaceGdiPlus {
public:
    // With one reference, for the creator. Without GDI+ the surface has no graphics.
    CSurfaceGdiPlusBitmap(CImageLibrary* owner, const SIZE* size, int32_t type);

    // IDrawSurface
    ISurfaceGdiPlus* pGetGdiPlusSide() override { return this; }
    // Types 4 and 5: a new GDI+ picture behind a picture proxy, holding a copy of the GDI+
    // bitmap (32 bits with alpha for type 4, 24 bits for type 5) at the surface's scale.
    CPicture* pSnapshotImage() override;
    SIZE* GetPixelSize(SIZE* out) override;  // types 4, 5: the GDI+ bitmap's, {0, 0} without
    // Pictures other than WIC pictures; the picture layer has none of those yet.
    bool bCanDrawImage(CPicture* picture) override;
    void SetScale(double scale) override;  // on the graphics
    // A new GDI+ bitmap of the same size and format (pixels not kept); false without one.
    bool bRecreateBitmap() override;
    // Types 4, 5: the GDI+ bitmap's depth (32 without bitmap) and alpha; other types as the
    // GDI bitmap surface: their memory bitmap is what is drawn on.
    int32_t nGetBitsPerPixel() override;
    bool bHasAlpha() override;
    // An empty GDI+ picture for the owner.
    CPicture* pNewCompatibleImage() override;

    // IDrawSurface, ISurfaceDc and ISurfaceGdiPlus
    IDrawSurface* pGetSurface() override { return this; }
    int32_t nGetDpi() override { return 96; }

    // ISurfaceDc (types 4 and 5; the others as CSurfaceGdiBitmap)
    HBITMAP hDetachBitmap() override;
    void ReattachBitmap() override;
    void* pGetBits() override;
    HDC hGetDC() override;  // the graphics' device context, held until ReleaseDC
    void ReleaseDC(HDC dc) override;

    // ISurfaceGdiPlus
    CGraphicsHolder* pGetGraphics() override;  // null when there is no graphics
    int32_t nGetKind() override { return nGetType(); }
    void FillRegion(HRGN region, const CDrawBrush* brush) override;
    bool bIsBitmapTarget() override { return bIsGdiplusType(); }

    GpBitmap* pGetGdiplusBitmap() const { return m_pBitmap; }
    // GDI holds the GDI+ bitmap's device context (types 4 and 5): the graphics is busy.
    bool bIsDcHeld() const { return m_hHeldDc != nullptr; }
    // That device context, or null: one handed out before may have been given back since.
    HDC hGetHeldDc() const { return m_hHeldDc; }

protected:
    ~CSurfaceGdiPlusBitmap() override;

private:
    bool bIsGdiplusType() const { return nGetType() == 4 || nGetType() == 5; }
    // A GDI+ bitmap of the size and format at 96 dpi, or null.
    static GpBitmap* pMakeBitmap(int32_t width, int32_t height, PixelFormat format);
    void MakeGraphicsOnBitmap();
    void GiveBackDc();

    CGraphicsHolder m_graphics;
    GpBitmap* m_pBitmap = nullptr;
    HDC m_hHeldDc = nullptr;  // the graphics' device context while GDI draws on it
};
