/*
 * Forwards requests for new pictures to one registered factory object, so that callers need no
 * concrete picture class. Until a factory is registered, every function here that makes a picture
 * answers null. Two of them do more than forward: one fills a library picture with pixels, the
 * other wraps a scaled GDI+ copy in a proxy. The factory pointer is read without a lock, so it
 * must not change once threads make pictures.
 */
#include "draw/picture_factories.h"

#include "draw/picture.h"

namespace {
// Set during static initialisation, before any thread can make a picture.
constinit IPictureFactory* gpPictureFactory = nullptr;
}  // namespace

// Keeps the bare pointer without owning it; a second call replaces the first factory.
void RegisterPictureFactory(IPictureFactory* factory) {
    gpPictureFactory = factory;
}

CPicture* pNewLibraryPicture(CImageLibrary* owner) {
    return gpPictureFactory != nullptr ? gpPictureFactory->pNewLibraryPicture(owner) : nullptr;
}

CPicture* pNewPictureProxy(CImageLibrary* owner) {
    return gpPictureFactory != nullptr ? gpPictureFactory->pNewPictureProxy(owner) : nullptr;
}

CPicture* pNewConfiguredPictureProxy(CImageLibrary* owner, bool preferGdiplus, bool allowIconFrames,
                                     bool acceptGdiplusMetafiles) {
    if (gpPictureFactory == nullptr) return nullptr;
    return gpPictureFactory->pNewConfiguredPictureProxy(owner, preferGdiplus, allowIconFrames,
                                                        acceptGdiplusMetafiles);
}

CPicture* pNewPictureFromBitmap(CImageLibrary* owner, HBITMAP bitmap, bool keepAlpha) {
    if (gpPictureFactory == nullptr) return nullptr;
    return gpPictureFactory->pNewPictureFromBitmap(owner, bitmap, keepAlpha);
}

CPicture* pNewPictureFromPixels(CImageLibrary* owner, const void* pixels, int32_t pixelType,
                                const SIZE* size, int32_t stride) {
    CPicture* picture = pNewLibraryPicture(owner);
    if (picture == nullptr) return nullptr;
    // On refusal the caller gets null and could not release the picture, so its only reference is
    // given back here.
    if (!picture->bSetPixels(pixels, pixelType, size, stride, 0, nullptr)) {
        picture->Release();
        return nullptr;
    }
    return picture;
}

CPicture* pNewGdiplusPicture(CImageLibrary* owner) {
    return gpPictureFactory != nullptr ? gpPictureFactory->pNewGdiplusPicture(owner) : nullptr;
}

CPicture* pNewGdiplusPictureFrom(CImageLibrary* owner, GpBitmap* bitmap, EGdiplusCopyKind kind) {
    if (gpPictureFactory == nullptr || bitmap == nullptr) return nullptr;
    return gpPictureFactory->pNewGdiplusCopy(owner, bitmap, kind);
}

CPicture* pNewGdiplusSnapshot(CImageLibrary* owner, GpBitmap* bitmap, EGdiplusCopyKind kind,
                              double scale) {
    CPicture* picture = pNewGdiplusPictureFrom(owner, bitmap, kind);
    if (picture == nullptr) return nullptr;
    picture->SetScale(scale);
    // A non-null picture proves that a factory is registered, so the pointer needs no second
    // check. The proxy takes over the reference on the picture, hence no Release here.
    return gpPictureFactory->pNewProxyOn(owner, picture);
}
