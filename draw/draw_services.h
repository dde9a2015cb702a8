// IDrawServices: the factory through which the module and the other modules of the runtime get
// what they draw with: drawing contexts and surfaces (on device contexts, offscreen bitmaps,
// windows and DC render targets), empty pictures, fonts, border services, tiled views and screen
// captures. Callers outside the module reach it by slot, so the operations keep their order.
//
// Every object handed out carries one reference that belongs to the caller. What cannot be made
// answers null; no operation reports an error.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"
#include "draw/model/rects.h"
#include "platform/win32/gdi_types.h"
#include "vm/protocol/draw_services_proxy.h"

class CDrawFont;
class CPicture;
class CTiledView;
class IBorderServices;
class IDrawContext;
class IDrawSurface;
class IImageFacade;
struct GpBitmap;
struct GpImage;

// Back-end choice of the context and surface operations. A word that is 0 once kNoEffect and
// kGdiPlusOriginZero are removed has no back-end bit: it selects GDI+ with the GDI fall-back and
// the GDI+ context's per-operation GDI fall-back.
namespace draw_services_flags {
inline constexpr uint32_t kGdi = 0x01;
inline constexpr uint32_t kGdiPlusElseGdi = 0x02;
inline constexpr uint32_t kGdiPlusOnly = 0x04;
inline constexpr uint32_t kNoEffect = 0x08;
inline constexpr uint32_t kDirect2DBitmap = 0x10;
// Device-context surfaces on GDI+ make their graphics with the window origin at (0, 0).
inline constexpr uint32_t kGdiPlusOriginZero = 0x20;
}  // namespace draw_services_flags

// Offscreen bitmap types of the bitmap operations; 0 and any other value: a screen-compatible
// bitmap.
namespace draw_bitmap_types {
inline constexpr int32_t kDib24 = 1;
inline constexpr int32_t kDib32Alpha = 2;
inline constexpr int32_t kDibScreenDepth = 3;
inline constexpr int32_t kGdiPlusArgb32 = 4;
inline constexpr int32_t kGdiPlusRgb24 = 5;
inline constexpr int32_t kRgb24ByBackEnd = 6;  // 5 with GDI+ flags, else 1
inline constexpr int32_t kArgb32 = 7;          // 4
}  // namespace draw_bitmap_types

// Slots 0 to 6 are the component-proxy protocol (8, 1, 61; slot 6 frees a services object
// made on the heap), so other modules receive the services as a component proxy; slot 7
// (pCreateContextOnDc) is declared with that view.
class IDrawServices : public IDrawServicesProxy {
public:
    virtual IDrawContext* Reserved8(void* a, void* b, void* c) = 0;  // 8: null
    // 9: an offscreen bitmap of the type; null above 100,000,000 pixels or for a size of 0 or
    // less.
    virtual IDrawContext* pCreateBitmapContext(const SIZE* size, int32_t type, uint32_t flags) = 0;
    // 10: null for a flags word without back-end bit.
    virtual IDrawSurface* pCreateDcSurface(HDC dc, uint32_t flags) = 0;
    virtual IDrawSurface* Reserved11(void* a, void* b, void* c) = 0;  // 11: null
    // 12: as slot 9, without a context.
    virtual IDrawSurface* pCreateBitmapSurface(const SIZE* size, int32_t type, uint32_t flags) = 0;
    virtual CPicture* pNewCodecImage() = 0;                         // 13
    virtual CPicture* Reserved14() = 0;                             // 14: null
    virtual CPicture* pNewCodecImageFrom(IImageFacade* image) = 0;  // 15: null for null
    virtual int32_t Reserved16(void* a, void* b) = 0;               // 16: 0
    virtual int32_t Reserved17(void* a, void* b) = 0;               // 17: 0
    virtual CPicture* pNewGdipImage() = 0;                          // 18
    virtual CPicture* pNewImageProxy(IDrawContext* context, uint32_t flags,
                                     void* reserved) = 0;            // 19
    virtual bool bGdiPlusAvailable() = 0;                            // 20
    virtual COLORREF nResolveColour(const ColourValue* colour) = 0;  // 21
    // 22: slot 7, with a surface of slot 10 on `reference` as its reference surface.
    virtual IDrawContext* pCreateContextWithReference(HDC dc, HDC reference, uint32_t flags) = 0;
    virtual IDrawContext* pCreateD2DContext(void* reserved) = 0;         // 23
    virtual IDrawSurface* pCreateD2DSurface(void* reserved) = 0;         // 24
    virtual CPicture* pNewWicImage() = 0;                                // 25
    virtual CDrawFont* pCreateGdiFont() = 0;                             // 26
    virtual CPicture* pNewGdipImageFrom(GpBitmap* bitmap) = 0;           // 27: null for null
    virtual IDrawContext* pCreateGdiPlusContextFor(GpImage* image) = 0;  // 28
    virtual IBorderServices* pCreateBorderServices() = 0;                // 29
    virtual CTiledView* pCreateTiledView() = 0;                          // 30
    // 31: x and y from the top-left corner of the virtual screen; a negative width or height
    // is replaced, in the caller's area, by what reaches the screen's right and bottom edges.
    virtual CPicture* pCaptureScreen(CIntRect* area) = 0;
    virtual IDrawContext* pCreateHwndContext(HWND window, void* reserved) = 0;  // 32
    virtual IDrawContext* pCreateDcRenderTargetContext(void* reserved) = 0;     // 33
    virtual CPicture* pNewFramePicture() = 0;                                   // 34
    virtual int32_t Reserved35(void* reserved) = 0;                             // 35: 0

protected:
    ~IDrawServices() = default;
};
