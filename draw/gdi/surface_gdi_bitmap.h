// CSurfaceGdiBitmap: a surface on a memory bitmap selected into a memory device context
// compatible with the screen, drawn on with GDI. Types: 1 a 24-bit DIB section, 2 a 32-bit one
// (alpha flag set), 3 one of the screen's depth, any other a screen-compatible bitmap (a DIB
// section of the screen's depth when that fails). Rows are bottom-up. When the bitmap cannot be
// made the surface stays usable but has no device context, so contexts draw nothing on it.
#pragma once

#include <cstdint>

#include "draw/draw_surface_base.h"
#include "draw/memory_dc.h"

class CSurfaceGdiBitmap : public CDrawSurface, public ISurfaceDc {
public:
    // With one reference, for the creator.
    CSurfaceGdiBitmap(CImageLibrary* owner, const SIZE* size, int32_t type);

    // IDrawSurface
    ISurfaceDc* pGetDcSide() override { return this; }
    // A new raster picture holding a copy of the bitmap's pixels (32 bits with alpha for
    // type 2, else 24 bits); null without a bitmap.
    CPicture* pSnapshotImage() override;
    SIZE* GetPixelSize(SIZE* out) override;
    bool bCanDrawImage(CPicture* picture) override;  // as CSurfaceDc
    void SetScale(double scale) override;
    double dGetDeviceScale() override { return 1.0; }
    int32_t nGetBitsPerPixel() override { return m_nType == 2 ? 32 : 24; }
    bool bHasAlpha() override { return false; }
    CPicture* pNewCompatibleImage() override;  // an empty raster picture
    int32_t nGetDpi() override { return 96; }

    // ISurfaceDc
    IDrawSurface* pGetSurface() override { return this; }
    HDC hGetTargetDC() override { return m_bitmap.hDc; }
    HBITMAP hDetachBitmap() override;
    void ReattachBitmap() override;
    void* pGetBits() override { return m_bitmap.pBits; }
    HDC hGetDC() override { return m_bitmap.hDc; }
    void ReleaseDC(HDC) override {}

    int32_t nGetType() const { return m_nType; }
    bool bGetAlphaFlag() const { return m_bAlpha; }

protected:
    ~CSurfaceGdiBitmap() override = default;

    CMemoryDc m_bitmap;  // device context, bitmap, previous bitmap, pixels, size

private:
    int32_t m_nType;
    bool m_bAlpha;
};
