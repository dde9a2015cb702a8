#include "draw/picture_factories.h"

#include <new>

#include "image/pictures/library_picture.h"
#include "image/pictures/picture_proxy.h"

CPicture* pNewLibraryPicture(CImageLibrary* owner) {
    CPicture* picture = new (std::nothrow) CLibraryPicture(owner);
    if (picture != nullptr) picture->AddRef();
    return picture;
}

CPicture* pNewPictureProxy(CImageLibrary* owner) {
    CPicture* picture = new (std::nothrow) CPictureProxy(owner);
    if (picture != nullptr) picture->AddRef();
    return picture;
}

CPicture* pNewConfiguredPictureProxy(CImageLibrary* owner, bool preferGdiplus, bool allowIconFrames,
                                     bool acceptGdiplusMetafiles) {
    CPictureProxy* proxy = new (std::nothrow) CPictureProxy(owner);
    if (proxy == nullptr) return nullptr;
    proxy->AddRef();
    proxy->SetOptions(preferGdiplus, allowIconFrames, acceptGdiplusMetafiles);
    return proxy;
}

CPicture* pNewPictureFromBitmap(CImageLibrary* owner, HBITMAP bitmap, bool keepAlpha) {
    CLibraryPicture* picture = new (std::nothrow) CLibraryPicture(owner);
    if (picture == nullptr) return nullptr;
    picture->AddRef();
    picture->AttachBitmap(bitmap, keepAlpha);
    return picture;
}

CPicture* pNewPictureFromPixels(CImageLibrary* owner, const void* pixels, int32_t pixelType,
                                const SIZE* size, int32_t stride) {
    CPicture* picture = pNewLibraryPicture(owner);
    if (picture == nullptr) return nullptr;
    if (!picture->bSetPixels(pixels, pixelType, size, stride, 0, nullptr)) {
        picture->Release();
        return nullptr;
    }
    return picture;
}
