// IDrawSurface: what a drawing context draws on, described alike for every kind (size, scale,
// resolution, depth, alpha, snapshots), with up to three sides, one per back-end. The sides live
// inside the surface object: asking a side for its surface answers the object without a
// reference. The operations keep their slot order.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"
#include "draw/model/rects.h"
#include "platform/win32/gdi_types.h"

class CPicture;
class CDrawBrush;
class IDrawSurface;
class IDXGISurface;
class IUnknown;

// The GDI side.
class ISurfaceDc {
public:
    virtual IDrawSurface* pGetSurface() = 0;  // 0
    virtual HDC hGetTargetDC() = 0;           // 1: the caller's or the memory device context
    // 2: deselects the surface's bitmap from its memory device context and answers it (null
    // when there is none).
    virtual HBITMAP hDetachBitmap() = 0;
    virtual void ReattachBitmap() = 0;   // 3: selects it back
    virtual void* pGetBits() = 0;        // 4: the bitmap's pixels, or null
    virtual HDC hGetDC() = 0;            // 5: a device context to draw on now
    virtual void ReleaseDC(HDC dc) = 0;  // 6: gives it back

protected:
    ~ISurfaceDc() = default;
};

// The GDI+ graphics of a surface and the status of its last call.
struct CGraphicsHolder {
    void* hGraphics = nullptr;  // GpGraphics*
    int32_t nLastStatus = 0;
};

// The GDI+ side.
class ISurfaceGdiPlus {
public:
    virtual IDrawSurface* pGetSurface() = 0;      // 0
    virtual CGraphicsHolder* pGetGraphics() = 0;  // 1: made on first use
    virtual int32_t nGetKind() = 0;               // 2: 4 or 5 for GDI+ bitmaps
    virtual void FillRegion(HRGN region, const CDrawBrush* brush) = 0;  // 3
    virtual int32_t nGetDpi() = 0;                                      // 4
    virtual bool bIsBitmapTarget() = 0;                                 // 5: kind 4 or 5
    virtual ~ISurfaceGdiPlus() = default;                               // 6
};

// The Direct2D side.
class ISurfaceD2D {
public:
    virtual ~ISurfaceD2D() = default;           // 0
    virtual IDrawSurface* pGetSurface() = 0;    // 1
    virtual IUnknown* pGetDevice() = 0;         // 2: the shared DXGI device, or null
    virtual IUnknown* pGetRenderTarget() = 0;   // 3
    virtual void Reserved4(int32_t value) = 0;  // 4
    virtual void Reserved5() = 0;               // 5
    virtual void Reserved6(int32_t a, int32_t b, int32_t c) = 0;  // 6
    virtual void SetDpi(double horizontal, double vertical) = 0;  // 7
    virtual void GetDpi(double* x, double* y) = 0;                // 8
    virtual void ResizeTarget(const SIZE* size) = 0;              // 9
    virtual int32_t Reserved10() = 0;                             // 10: 0
    virtual IUnknown* pGetTargetBitmap() = 0;                     // 11
    // 12: 0 device context, 1 DC render target, 2 window render target.
    virtual int32_t nGetKind() = 0;
    virtual void SetDxgiSurface(IDXGISurface* surface) = 0;    // 13
    virtual void BindDc(HDC dc, const CIntRect* rect) = 0;     // 14
    virtual void SetFlags(int32_t flags) = 0;                  // 15: bit 0 ClearType
    virtual void SetBackgroundColour(ColourValue colour) = 0;  // 16
    virtual int32_t nGetFlags() = 0;                           // 17
    virtual ColourValue nGetBackgroundColour() = 0;            // 18
    virtual bool bClearOnBegin() = 0;                          // 19
    virtual void RecreateTarget() = 0;                         // 20
    virtual void OnBeginDraw() = 0;                            // 21
};

class IDrawSurface {
public:
    virtual int32_t AddRef() = 0;          // 0: the new count
    virtual int32_t Release() = 0;         // 1: the count before the decrement; destroys at 0
    virtual ISurfaceDc* pGetDcSide() = 0;  // 2
    virtual int32_t Reserved3() = 0;       // 3
    virtual ISurfaceGdiPlus* pGetGdiPlusSide() = 0;     // 4
    virtual int32_t Reserved5() = 0;                    // 5
    virtual CPicture* pSnapshotImage() = 0;             // 6: a new picture, or null
    virtual ISurfaceD2D* pGetD2DSide() = 0;             // 7
    virtual int32_t Reserved8() = 0;                    // 8
    virtual SIZE* GetPixelSize(SIZE* out) = 0;          // 9: {-1, -1} when not known
    virtual bool bCanDrawImage(CPicture* picture) = 0;  // 10
    virtual void SetScale(double scale) = 0;            // 11
    virtual double dGetScale() = 0;                     // 12
    virtual double dGetDeviceScale() = 0;               // 13
    virtual bool bRecreateBitmap() = 0;                 // 14
    virtual int32_t Reserved15() = 0;                   // 15
    virtual int32_t Reserved16(int32_t value) = 0;      // 16
    virtual void Reserved17(int32_t a, int32_t b) = 0;  // 17
    virtual int32_t nGetBitsPerPixel() = 0;             // 18
    virtual bool bHasAlpha() = 0;                       // 19
    virtual int32_t Reserved20() = 0;                   // 20
    virtual CPicture* pNewCompatibleImage() = 0;        // 21: a new picture
    virtual int32_t nGetDpi() = 0;                      // 22
    // 23: device-context surfaces follow the caller's new device context; the flag is the
    // GDI+ surfaces' keep-window-origin flag. Other surfaces ignore it.
    virtual void SetDc(HDC dc, bool keepWindowOrigin) = 0;

protected:
    ~IDrawSurface() = default;
};
