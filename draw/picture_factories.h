// The pictures the drawing layer makes without knowing their classes, which live in the image
// layer: it registers its factory when it is loaded. Every picture answered carries one
// reference for the caller; null when memory runs out or when no factory is registered.
#pragma once

#include <cstdint>

#include "draw/gdiplus_picture_maker.h"
#include "platform/win32/gdi_types.h"

class CImageLibrary;
class CPicture;

// An empty raster picture over an image of the image library (CLibraryPicture).
CPicture* pNewLibraryPicture(CImageLibrary* owner);
// An empty picture proxy (CPictureProxy): it loads into an inner picture and forwards to it.
CPicture* pNewPictureProxy(CImageLibrary* owner);
// Creation flags of picture proxies (IDrawServices::pNewImageProxy).
namespace picture_proxy_flags {
inline constexpr uint32_t kPreferGdiplus = 0x1;
inline constexpr uint32_t kNoIconFrames = 0x4;
inline constexpr uint32_t kNoGdiplusMetafiles = 0x8;
}  // namespace picture_proxy_flags

// An empty picture proxy with its options: GDI+ pictures tried before codec-backed ones, icon
// files loaded as frame pictures, GDI+ metafiles accepted.
CPicture* pNewConfiguredPictureProxy(CImageLibrary* owner, bool preferGdiplus, bool allowIconFrames,
                                     bool acceptGdiplusMetafiles);
// A raster picture holding a copy of the bitmap's pixels: 32 bits with alpha when keepAlpha,
// else 24 bits. The bitmap stays the caller's and must not be selected in a device context.
CPicture* pNewPictureFromBitmap(CImageLibrary* owner, HBITMAP bitmap, bool keepAlpha);
// A raster picture holding a copy of raw pixels (CPicture::bSetPixels), or null when they are
// refused.
CPicture* pNewPictureFromPixels(CImageLibrary* owner, const void* pixels, int32_t pixelType,
                                const SIZE* size, int32_t stride);

// What the functions above ask; the factory outlives every call.
class IPictureFactory {
public:
    virtual CPicture* pNewLibraryPicture(CImageLibrary* owner) = 0;
    virtual CPicture* pNewPictureProxy(CImageLibrary* owner) = 0;
    virtual CPicture* pNewConfiguredPictureProxy(CImageLibrary* owner, bool preferGdiplus,
                                                 bool allowIconFrames,
                                                 bool acceptGdiplusMetafiles) = 0;
    virtual CPicture* pNewPictureFromBitmap(CImageLibrary* owner, HBITMAP bitmap,
                                            bool keepAlpha) = 0;
    virtual CPicture* pNewGdiplusPicture(CImageLibrary* owner) = 0;
    virtual CPicture* pNewGdiplusCopy(CImageLibrary* owner, GpBitmap* bitmap,
                                      EGdiplusCopyKind kind) = 0;
    // A picture proxy over `inner`, taking the caller's reference on it.
    virtual CPicture* pNewProxyOn(CImageLibrary* owner, CPicture* inner) = 0;

protected:
    ~IPictureFactory() = default;
};
// Called once, while the process loads the image layer.
void RegisterPictureFactory(IPictureFactory* factory);
