// CDrawServices: the drawing-services factory bound to an image library, its owner, which it
// hands to everything it makes. It has no other state and no reference count: other modules get
// one on the heap and free it with Release; the module's own code makes a local one for the
// length of a call.
//
// Back-ends not linked in yet answer as back-ends that cannot be started: GDI+ requests fall
// back to GDI where a fall-back exists (bitmap types 4 and 5 have none), Direct2D requests answer
// null (bitmap contexts fall back to GDI+ or GDI). Pictures, fonts, border services and tiled
// views answer null until their layers exist.
#pragma once

#include <cstdint>

#include "draw/draw_services.h"

class CDrawContextGdiPlus;
class CImageLibrary;

class CDrawServices final : public IDrawServices {
public:
    // Offscreen bitmap contexts and surfaces hold at most this many pixels.
    static constexpr int64_t kMaxBitmapPixels = 100'000'000;

    explicit CDrawServices(CImageLibrary* owner) : m_pOwner(owner) {}
    ~CDrawServices() = default;
    CDrawServices(const CDrawServices&) = delete;
    CDrawServices& operator=(const CDrawServices&) = delete;

    int32_t nGetProtocol() override { return 8; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return 61; }
    // Slot 6: frees the services; only for services made on the heap.
    void Release() override;
    IDrawContext* pCreateContextOnDc(HDC dc, uint32_t flags) override;
    IDrawContext* Reserved8(void*, void*, void*) override { return nullptr; }
    IDrawContext* pCreateBitmapContext(const SIZE* size, int32_t type, uint32_t flags) override;
    IDrawSurface* pCreateDcSurface(HDC dc, uint32_t flags) override;
    IDrawSurface* Reserved11(void*, void*, void*) override { return nullptr; }
    IDrawSurface* pCreateBitmapSurface(const SIZE* size, int32_t type, uint32_t flags) override;
    CPicture* pNewCodecImage() override;
    CPicture* Reserved14() override { return nullptr; }
    CPicture* pNewCodecImageFrom(IImageFacade* image) override;
    int32_t Reserved16(void*, void*) override { return 0; }
    int32_t Reserved17(void*, void*) override { return 0; }
    CPicture* pNewGdipImage() override;
    CPicture* pNewImageProxy(IDrawContext* context, uint32_t flags, void* reserved) override;
    bool bGdiPlusAvailable() override;
    COLORREF nResolveColour(const ColourValue* colour) override;
    IDrawContext* pCreateContextWithReference(HDC dc, HDC reference, uint32_t flags) override;
    IDrawContext* pCreateD2DContext(void* reserved) override;
    IDrawSurface* pCreateD2DSurface(void* reserved) override;
    CPicture* pNewWicImage() override;
    // Null until the GDI font objects exist.
    CDrawFont* pCreateGdiFont() override;
    CPicture* pNewGdipImageFrom(GpBitmap* bitmap) override;
    IDrawContext* pCreateGdiPlusContextFor(GpImage* image) override;
    IBorderServices* pCreateBorderServices() override;
    CTiledView* pCreateTiledView() override;
    CPicture* pCaptureScreen(CIntRect* area) override;
    IDrawContext* pCreateHwndContext(HWND window, void* reserved) override;
    IDrawContext* pCreateDcRenderTargetContext(void* reserved) override;
    CPicture* pNewFramePicture() override;
    int32_t Reserved35(void*) override { return 0; }

    // A snapshot of the screen area: with `screenCoordinates` x and y are screen coordinates,
    // otherwise they count from the top-left corner of the virtual screen. A negative width or
    // height makes both reach the right and bottom edges of the screen, written back into the
    // area. Null when nothing can be captured.
    CPicture* pCaptureScreenArea(CIntRect* area, bool screenCoordinates);
    // The offscreen context into which pCaptureScreenArea copies the screen, with one reference
    // for the caller; null when the area gives no bitmap.
    IDrawContext* pCaptureScreenContext(CIntRect* area, bool screenCoordinates);

    // 6 is 5 when the flags ask for GDI+ (0x02 or 0x04), else 1; 7 is 4; others unchanged.
    static int32_t nMapBitmapType(int32_t type, uint32_t flags);
    // Both sides above 0 and at most kMaxBitmapPixels pixels, counted without overflow.
    static bool bBitmapSizeAllowed(const SIZE* size);

    CImageLibrary* pGetOwner() const { return m_pOwner; }

private:
    IDrawContext* pNewGdiContextOnDc(HDC dc);
    IDrawContext* pNewGdiPlusContextOnDc(HDC dc, uint32_t flags, bool gdiFallback);
    // A GDI+ context without surface, its fall-back switch as given; null when GDI+ could not
    // be started.
    CDrawContextGdiPlus* pNewGdiPlusContext(bool gdiFallback);
    IDrawContext* pNewGdiBitmapContext(const SIZE* size, int32_t type);
    IDrawContext* pNewGdiPlusBitmapContext(const SIZE* size, int32_t type, bool gdiFallback);
    IDrawSurface* pNewGdiPlusBitmapSurface(const SIZE* size, int32_t type);
    IDrawSurface* pNewGdiPlusDcSurface(HDC dc, uint32_t flags);
    IDrawSurface* pNewD2DBitmapSurface(const SIZE* size);
    // Direct2D counts as available once its factory and device can be made.
    static bool bDirect2DAvailable();

    CImageLibrary* m_pOwner;
};
