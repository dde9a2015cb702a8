/*
 * Turns a word of back-end flags into drawing contexts and surfaces, and also makes pictures,
 * fonts and screen captures for the same owner library. The pCreate functions check the flags and
 * size and pass the work to pNew helpers, which build for one back-end and answer null when GDI+
 * or its bitmap fails, so that the caller can try GDI next. A context is made first and gets its
 * surface through pWithSurface, leaving the caller one reference to release. Screen capture takes
 * the same road: it asks for a bitmap context, copies the screen into it and, for a picture, takes
 * a snapshot of its surface.
 */
#include "draw/draw_services_impl.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "draw/border/border_services.h"
#include "draw/draw_context.h"
#include "draw/draw_font.h"
#include "draw/draw_surface.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/surface_dc.h"
#include "draw/gdi/surface_gdi_bitmap.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus/gdiplus_session.h"
#include "draw/gdiplus/surface_dc_gdiplus.h"
#include "draw/gdiplus/surface_gdiplus_bitmap.h"
#include "draw/gdiplus_picture_maker.h"
#include "draw/gdiplus_runtime.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/rects.h"
#include "draw/picture.h"
#include "draw/picture_factories.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

using namespace draw_services_flags;

// A word without back-end bit asks for GDI+ with both GDI fall-backs.
bool bHasNoBackEnd(uint32_t flags) {
    // The two masked bits only modify a request, so a word holding just those still counts as
    // empty. Another bit, even one no back-end knows, makes this false, and the creators then
    // answer null unless they find a bit they serve.
    return (flags & ~(kNoEffect | kGdiPlusOriginZero)) == 0;
}

// One reference held for the length of a scope.
template <typename T>
class CHeldRef {
public:
    // Takes over a reference the caller already owns and adds none. A borrowed pointer put in here
    // would be released once too often.
    explicit CHeldRef(T* object) : m_p(object) {}
    ~CHeldRef() {
        if (m_p) m_p->Release();
    }
    // A copy would release the same single reference a second time.
    CHeldRef(const CHeldRef&) = delete;
    CHeldRef& operator=(const CHeldRef&) = delete;

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Hands the reference to the caller.
    T* pDetach() { return std::exchange(m_p, nullptr); }

private:
    T* m_p;
};

// The context answered with the surface attached; the creator's surface reference goes.
IDrawContext* pWithSurface(IDrawContext* context, IDrawSurface* surface) {
    // Held before the test, so the creator's reference is dropped even when there is no context.
    // Afterwards the surface lives only by the references bAttachSurface took.
    CHeldRef<IDrawSurface> held(surface);
    if (context && surface) context->bAttachSurface(surface);
    return context;
}

// The screen's size for a capture of unknown size: the bitmap selected in the screen's device
// context when it looks like a screen (both sides non-zero, neither above 10000), else the
// primary monitor's metrics.
SIZE ScreenSize(HDC screen) {
    BITMAP info{};
    HGDIOBJ bitmap = GetCurrentObject(screen, OBJ_BITMAP);
    if (bitmap && GetObjectW(bitmap, sizeof(info), &info) != 0 && info.bmWidth != 0 &&
        info.bmHeight != 0 && info.bmWidth <= 10000 && info.bmHeight <= 10000) {
        return SIZE{info.bmWidth, info.bmHeight};
    }
    return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool bFitsInt32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

void CDrawServices::Release() {
    // Objects made earlier were given m_pOwner, not this object, so they can outlive the services
    // but still depend on the library.
    delete this;
}

int32_t CDrawServices::nMapBitmapType(int32_t type, uint32_t flags) {
    // The flags matter for this type only. With flags 0 it becomes the DIB type although GDI+ is
    // tried first, which leaves the GDI fall-back open; with kGdiPlusElseGdi it becomes a GDI+
    // type, which closes it.
    if (type == draw_bitmap_types::kRgb24ByBackEnd) {
        return (flags & (kGdiPlusElseGdi | kGdiPlusOnly)) != 0 ? draw_bitmap_types::kGdiPlusRgb24
                                                               : draw_bitmap_types::kDib24;
    }
    if (type == draw_bitmap_types::kArgb32) return draw_bitmap_types::kGdiPlusArgb32;
    return type;
}

bool CDrawServices::bBitmapSizeAllowed(const SIZE* size) {
    if (size == nullptr || size->cx <= 0 || size->cy <= 0) return false;
    // Widened before multiplying: 50000 x 50000 is 2,500,000,000, too much for 32 bits. 10000 x
    // 10000 is exactly the limit and passes; 10001 x 10000 does not.
    return static_cast<int64_t>(size->cx) * size->cy <= kMaxBitmapPixels;
}

bool CDrawServices::bDirect2DAvailable() {
    // The DirectX factory singleton makes no Direct2D factory or device on this platform yet.
    return false;
}

// ---- Contexts on device contexts

IDrawContext* CDrawServices::pNewGdiContextOnDc(HDC dc) {
    IDrawContext* context = new CDrawContextGdi(m_pOwner);
    if (dc == nullptr) return context;
    return pWithSurface(context, new CSurfaceDc(m_pOwner, dc));
}

IDrawContext* CDrawServices::pNewGdiPlusContextOnDc(HDC dc, uint32_t flags, bool fallback) {
    CDrawContextGdiPlus* context = pNewGdiPlusContext(fallback);
    // Two cases leave here. A null context means GDI+ did not start and lets the caller fall back;
    // a null dc answers a usable context that has no surface yet.
    if (context == nullptr || dc == nullptr) return context;
    return pWithSurface(context, pNewGdiPlusDcSurface(dc, flags));
}

CDrawContextGdiPlus* CDrawServices::pNewGdiPlusContext(bool fallback) {
    auto* context = new CDrawContextGdiPlus(m_pOwner);
    // Whether GDI+ runs is known only once the context exists, so a failed one is released again
    // and null reports the failure.
    if (!context->bIsGdiplusStarted()) {
        context->Release();
        return nullptr;
    }
    context->SetFallbackSwitch(fallback);
    return context;
}

IDrawContext* CDrawServices::pCreateContextOnDc(HDC dc, uint32_t flags) {
    const bool noBackEnd = bHasNoBackEnd(flags);
    // The first matching bit wins, so kGdiPlusElseGdi beats kGdiPlusOnly and kGdi when several are
    // set. Both cases here fall back to GDI at creation, but only a word without back-end bit also
    // turns on the fall-back switch inside the GDI+ context.
    if (noBackEnd || (flags & kGdiPlusElseGdi) != 0) {
        if (IDrawContext* context = pNewGdiPlusContextOnDc(dc, flags, noBackEnd)) return context;
        return pNewGdiContextOnDc(dc);
    }
    if ((flags & kGdiPlusOnly) != 0) return pNewGdiPlusContextOnDc(dc, flags, false);
    if ((flags & kGdi) != 0) return pNewGdiContextOnDc(dc);
    return nullptr;
}

IDrawContext* CDrawServices::pCreateContextWithReference(HDC dc, HDC reference, uint32_t flags) {
    IDrawContext* context = pCreateContextOnDc(dc, flags);
    if (context == nullptr) return nullptr;
    // pCreateDcSurface has no default back-end: with flags 0 it answers null and the context goes
    // out without a reference surface. The local reference ends with this function.
    CHeldRef<IDrawSurface> surface(pCreateDcSurface(reference, flags));
    if (surface) context->SetReferenceSurface(surface.get());
    return context;
}

// ---- Bitmap contexts

IDrawContext* CDrawServices::pNewGdiBitmapContext(const SIZE* size, int32_t type) {
    // Answered even when the bitmap cannot be made: the context then draws nothing.
    return pWithSurface(new CDrawContextGdi(m_pOwner), new CSurfaceGdiBitmap(m_pOwner, size, type));
}

IDrawContext* CDrawServices::pNewGdiPlusBitmapContext(const SIZE* size, int32_t type,
                                                      bool fallback) {
    if (!bBitmapSizeAllowed(size)) return nullptr;
    CDrawContextGdiPlus* context = pNewGdiPlusContext(fallback);
    if (context == nullptr) return nullptr;
    IDrawSurface* surface = pNewGdiPlusBitmapSurface(size, type);
    // Without a bitmap the finished context is given up too, so that null tells
    // pCreateBitmapContext to go on to GDI.
    if (surface == nullptr) {
        context->Release();
        return nullptr;
    }
    return pWithSurface(context, surface);
}

IDrawContext* CDrawServices::pCreateBitmapContext(const SIZE* size, int32_t type, uint32_t flags) {
    // Must come first, because the test for GDI+ types below compares mapped values: kArgb32 is
    // recognised only after it has become kGdiPlusArgb32.
    type = nMapBitmapType(type, flags);
    // Refused here for all back-ends at once. pNewGdiBitmapContext does not check the size itself,
    // so without this line an oversized request refused by GDI+ would still reach GDI.
    if (!bBitmapSizeAllowed(size)) return nullptr;
    const bool onlyGdiPlusHasIt =
        type == draw_bitmap_types::kGdiPlusArgb32 || type == draw_bitmap_types::kGdiPlusRgb24;
    const bool noBackEnd = bHasNoBackEnd(flags);
    if (noBackEnd || (flags & kGdiPlusElseGdi) != 0) {
        if (IDrawContext* context = pNewGdiPlusBitmapContext(size, type, noBackEnd)) {
            return context;
        }
        // For example, kArgb32 with kGdiPlusElseGdi has become kGdiPlusArgb32; if GDI+ fails, the
        // answer is null and not a GDI bitmap of another format.
        return onlyGdiPlusHasIt ? nullptr : pNewGdiBitmapContext(size, type);
    }
    if ((flags & kGdiPlusOnly) != 0) return pNewGdiPlusBitmapContext(size, type, false);
    if ((flags & kGdi) != 0) return pNewGdiBitmapContext(size, type);
    if ((flags & kDirect2DBitmap) != 0) {
        // Direct2D is not available (pNewD2DBitmapSurface): the GDI+ bitmap where the session
        // allows GDI+, then the GDI one.
        if (bGdiPlusAllowedInSession()) {
            if (IDrawContext* context = pNewGdiPlusBitmapContext(size, type, false)) return context;
        }
        return pNewGdiBitmapContext(size, type);
    }
    return nullptr;
}

// ---- Surfaces

IDrawSurface* CDrawServices::pNewGdiPlusDcSurface(HDC dc, uint32_t flags) {
    // The flag is negative: setting kGdiPlusOriginZero gives up the window origin, leaving it out
    // keeps it.
    const bool keepWindowOrigin = (flags & kGdiPlusOriginZero) == 0;
    auto* surface = new CSurfaceDcGdiPlus(m_pOwner, dc, keepWindowOrigin);
    surface->SetDc(dc, keepWindowOrigin);
    return surface;
}

IDrawSurface* CDrawServices::pNewGdiPlusBitmapSurface(const SIZE* size, int32_t type) {
    if (!bBitmapSizeAllowed(size)) return nullptr;
    // The graphics are made on first use, so asking for them now brings a failure to light while
    // the caller can still choose GDI.
    auto* surface = new CSurfaceGdiPlusBitmap(m_pOwner, size, type);
    // A GDI+ bitmap surface without graphics is no surface.
    if (surface->pGetGraphics() == nullptr) {
        surface->Release();
        return nullptr;
    }
    return surface;
}

IDrawSurface* CDrawServices::pNewD2DBitmapSurface(const SIZE*) {
    // Made only when Direct2D is available (bDirect2DAvailable), which it is not yet.
    return nullptr;
}

IDrawSurface* CDrawServices::pCreateDcSurface(HDC dc, uint32_t flags) {
    // Both GDI+ bits give the same surface here, with no fall-back to GDI. A word without back-end
    // bit answers null, unlike in pCreateContextOnDc.
    if ((flags & (kGdiPlusElseGdi | kGdiPlusOnly)) != 0) return pNewGdiPlusDcSurface(dc, flags);
    if ((flags & kGdi) != 0) return new CSurfaceDc(m_pOwner, dc);
    return nullptr;
}

IDrawSurface* CDrawServices::pCreateBitmapSurface(const SIZE* size, int32_t type, uint32_t flags) {
    type = nMapBitmapType(type, flags);
    // The same limit as bitmap contexts: a surface of any size would be allocated in full.
    if (!bBitmapSizeAllowed(size)) return nullptr;
    // Same order of choice as in pCreateBitmapContext, so equal flags lead to the same back-end.
    // The difference is kDirect2DBitmap, which has no GDI+ or GDI fall-back for a bare surface.
    if (bHasNoBackEnd(flags) || (flags & kGdiPlusElseGdi) != 0) {
        if (IDrawSurface* surface = pNewGdiPlusBitmapSurface(size, type)) return surface;
        if (type == draw_bitmap_types::kGdiPlusArgb32 || type == draw_bitmap_types::kGdiPlusRgb24)
            return nullptr;
        return new CSurfaceGdiBitmap(m_pOwner, size, type);
    }
    if ((flags & kGdiPlusOnly) != 0) return pNewGdiPlusBitmapSurface(size, type);
    if ((flags & kGdi) != 0) return new CSurfaceGdiBitmap(m_pOwner, size, type);
    if ((flags & kDirect2DBitmap) != 0) return pNewD2DBitmapSurface(size);
    return nullptr;
}

// ---- Direct2D: these objects exist only when Direct2D is available (bDirect2DAvailable).

IDrawContext* CDrawServices::pCreateD2DContext(void*) {
    return nullptr;
}

IDrawSurface* CDrawServices::pCreateD2DSurface(void*) {
    return nullptr;
}

IDrawContext* CDrawServices::pCreateHwndContext(HWND, void*) {
    return nullptr;
}

IDrawContext* CDrawServices::pCreateDcRenderTargetContext(void*) {
    return nullptr;
}

// ---- GDI+

bool CDrawServices::bGdiPlusAvailable() {
    return bStartGdiplusOnce();
}

IDrawContext* CDrawServices::pCreateGdiPlusContextFor(GpImage* image) {
    CDrawContextGdiPlus* context = pNewGdiPlusContext(false);
    if (context == nullptr || image == nullptr) return context;
    // The image takes the place of a device context as the drawing target, so the surface starts
    // with a null one and is bound to the image before it is attached.
    auto* surface = new CSurfaceDcGdiPlus(m_pOwner, nullptr, false);
    surface->BindImage(image);
    return pWithSurface(context, surface);
}

COLORREF CDrawServices::nResolveColour(const ColourValue* colour) {
    // The leading :: picks the free function; without it this member would call itself without
    // end.
    return ::nResolveColour(colour);
}

// ---- Pictures: raster, GDI+ pictures and picture proxies (WIC pictures are not linked in).
// Fonts, borders and tiled views: none until their layers are linked in.

CPicture* CDrawServices::pNewCodecImage() {
    return pNewLibraryPicture(m_pOwner);
}

CPicture* CDrawServices::pNewCodecImageFrom(IImageFacade* image) {
    if (image == nullptr) return nullptr;
    CPicture* picture = pNewLibraryPicture(m_pOwner);
    if (picture != nullptr) picture->bSetFromImageFacade(image);
    return picture;
}

CPicture* CDrawServices::pNewGdipImage() {
    return pNewGdiplusPicture(m_pOwner);
}

CPicture* CDrawServices::pNewImageProxy(IDrawContext* context, uint32_t flags, void*) {
    using namespace picture_proxy_flags;
    // GDI+ is preferred by creation flag 1 when GDI+ runs; a source context's surface decides
    // instead: never for a device-context surface, always for a GDI+ bitmap of kind 4 and for
    // surfaces of other kinds.
    bool preferGdiplus = (flags & kPreferGdiplus) != 0 && bGdiPlusAvailable();
    // The holder gives back the reference pGetSurface answered; a null context simply leaves the
    // choice made from the flags.
    CHeldRef<IDrawSurface> surface(context != nullptr ? context->pGetSurface() : nullptr);
    if (surface) {
        if (ISurfaceGdiPlus* side = surface->pGetGdiPlusSide()) {
            // A surface of kind 5, for instance, gets GDI+ only if the flag is set. GDI+ is not
            // asked for again here, since the surface already has a GDI+ side.
            preferGdiplus = side->nGetKind() == 4 || (flags & kPreferGdiplus) != 0;
        } else {
            // Overrides the flag both ways: a plain GDI surface turns the preference off even when
            // the caller set it.
            preferGdiplus = surface->pGetDcSide() == nullptr;
        }
    }
    // Both flags switch something off, so they are inverted into the on-switches the proxy takes;
    // flags 0 leave both on.
    return pNewConfiguredPictureProxy(m_pOwner, preferGdiplus, (flags & kNoIconFrames) == 0,
                                      (flags & kNoGdiplusMetafiles) == 0);
}

CPicture* CDrawServices::pNewWicImage() {
    return nullptr;
}

CPicture* CDrawServices::pNewGdipImageFrom(GpBitmap* bitmap) {
    return pNewGdiplusPictureFrom(m_pOwner, bitmap, EGdiplusCopyKind::kOwnFormat);
}

CPicture* CDrawServices::pNewFramePicture() {
    return nullptr;
}

CDrawFont* CDrawServices::pCreateGdiFont() {
    return pNewGdiFont(m_pOwner);
}

IBorderServices* CDrawServices::pCreateBorderServices() {
    return pNewBorderServices();
}

CTiledView* CDrawServices::pCreateTiledView() {
    return nullptr;
}

// ---- Screen capture

IDrawContext* CDrawServices::pCaptureScreenContext(CIntRect* area, bool screenCoordinates) {
    if (area == nullptr) return nullptr;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return nullptr;
    // One negative side replaces both. On a 1920 x 1080 screen an area at 100, 50 with width -1
    // and height 300 becomes 1820 x 1030. With x at 2000 the width comes out as -80, which the
    // bitmap size check below refuses.
    if (area->width < 0 || area->height < 0) {
        const SIZE full = ScreenSize(screen);
        area->width = nClampToInt32(static_cast<int64_t>(full.cx) - area->x);
        area->height = nClampToInt32(static_cast<int64_t>(full.cy) - area->y);
    }
    const SIZE size{area->width, area->height};
    // Type 0 and flags 0 ask for GDI+ with the GDI fall-back. Empty areas and those above the
    // pixel limit end here as null.
    CHeldRef<IDrawContext> context(pCreateBitmapContext(&size, 0, 0));
    // A failed context gives a null surface, so the one test below covers both failures and gives
    // the screen's device context back.
    CHeldRef<IDrawSurface> surface(context ? context->pGetSurface() : nullptr);
    if (!surface) {
        ::ReleaseDC(nullptr, screen);
        return nullptr;
    }
    if (ISurfaceDc* side = surface->pGetDcSide()) {
        int64_t sourceX = area->x;
        int64_t sourceY = area->y;
        // The virtual screen can start left of or above the primary monitor. With a 1920 wide
        // monitor on its left the origin is -1920, so x 0 means screen coordinate -1920. The sums
        // are 64-bit so that they can be range-checked before narrowing.
        if (!screenCoordinates) {
            sourceX += GetSystemMetrics(SM_XVIRTUALSCREEN);
            sourceY += GetSystemMetrics(SM_YVIRTUALSCREEN);
        }
        // A source beyond the coordinate range lies wholly off the screen: nothing to copy.
        if (bFitsInt32(sourceX) && bFitsInt32(sourceY)) {
            HDC target = side->hGetDC();
            // CAPTUREBLT takes in layered windows lying over the area, which a plain SRCCOPY may
            // leave out. The device context from hGetDC goes back to the same side right after the
            // copy.
            BitBlt(target, 0, 0, size.cx, size.cy, screen, static_cast<int>(sourceX),
                   static_cast<int>(sourceY), SRCCOPY | CAPTUREBLT);
            side->ReleaseDC(target);
        }
    }
    ::ReleaseDC(nullptr, screen);
    // Detaching keeps the holder from releasing the context, so its reference passes to the
    // caller; the surface's local reference still goes.
    return context.pDetach();
}

CPicture* CDrawServices::pCaptureScreenArea(CIntRect* area, bool screenCoordinates) {
    CHeldRef<IDrawContext> context(pCaptureScreenContext(area, screenCoordinates));
    if (!context) return nullptr;
    // The snapshot is a picture of its own, so the capture context and surface can go on return.
    // Declared after the context, the surface reference is released first.
    CHeldRef<IDrawSurface> surface(context->pGetSurface());
    return surface ? surface->pSnapshotImage() : nullptr;
}

CPicture* CDrawServices::pCaptureScreen(CIntRect* area) {
    return pCaptureScreenArea(area, false);
}
