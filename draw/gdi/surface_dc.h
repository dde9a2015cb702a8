// CSurfaceDc: a surface on a device context given by the caller, drawn on with GDI. The caller
// keeps the device context alive while the surface uses it; the surface never deletes it.
#pragma once

#include <cstdint>

#include "draw/draw_surface_base.h"

// What a GDI surface draws as it is: raster pictures with an image facade, and SVG pictures,
// which render through the context's own operations. Anything else is converted first.
bool bGdiSurfaceCanDraw(CPicture* picture);

class CSurfaceDc : public CDrawSurface, public ISurfaceDc {
public:
    // With one reference, for the creator.
    CSurfaceDc(CImageLibrary* owner, HDC dc);

    // IDrawSurface
    ISurfaceDc* pGetDcSide() override { return this; }
    CPicture* pSnapshotImage() override { return nullptr; }
    SIZE* GetPixelSize(SIZE* out) override;          // HORZRES and VERTRES, asked once
    bool bCanDrawImage(CPicture* picture) override;  // bGdiSurfaceCanDraw
    void SetScale(double scale) override;
    double dGetDeviceScale() override { return 1.0; }
    int32_t nGetBitsPerPixel() override;  // BITSPIXEL, asked once
    bool bHasAlpha() override { return false; }
    CPicture* pNewCompatibleImage() override;  // an empty raster picture
    int32_t nGetDpi() override;                // LOGPIXELSY, 96 without a device context
    // Follows the caller's new device context (the flag is for GDI+ surfaces).
    void SetDc(HDC dc, bool keepWindowOrigin) override;

    // ISurfaceDc
    IDrawSurface* pGetSurface() override { return this; }
    HDC hGetTargetDC() override { return m_hDc; }
    HBITMAP hDetachBitmap() override { return nullptr; }
    void ReattachBitmap() override {}
    void* pGetBits() override { return nullptr; }
    HDC hGetDC() override { return m_hDc; }
    void ReleaseDC(HDC) override {}

protected:
    ~CSurfaceDc() override = default;

    HDC m_hDc;

private:
    void ReadDeviceCaps();

    int32_t m_nWidth = -1;
    int32_t m_nHeight = -1;
    int32_t m_nBitsPerPixel = -1;
};

// Sets the device context's world transform to a scaling by `scale` when it differs from
// `current` by 1e-5 or more; true when the scale changed.
bool bApplyDcScale(HDC dc, double current, double scale);
