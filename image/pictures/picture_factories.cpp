/*
 * Supplies new pictures to code that knows only the factory interface. One factory object is
 * registered during static initialization; later calls construct the requested kind of picture for
 * the given owner. The picture comes back with one reference that the caller must release, or as
 * null when memory runs out or its setup fails.
 */
#include "draw/picture_factories.h"

#include <new>

#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/library_picture.h"
#include "image/pictures/picture_proxy.h"

namespace {

class CLibraryPictureFactory final : public IPictureFactory {
public:
    CPicture* pNewLibraryPicture(CImageLibrary* owner) override {
        CPicture* picture = new (std::nothrow) CLibraryPicture(owner);
        if (picture != nullptr) picture->AddRef();
        return picture;
    }

    CPicture* pNewPictureProxy(CImageLibrary* owner) override {
        CPicture* picture = new (std::nothrow) CPictureProxy(owner);
        if (picture != nullptr) picture->AddRef();
        return picture;
    }

    CPicture* pNewConfiguredPictureProxy(CImageLibrary* owner, bool preferGdiplus,
                                         bool allowIconFrames,
                                         bool acceptGdiplusMetafiles) override {
        CPictureProxy* proxy = new (std::nothrow) CPictureProxy(owner);
        if (proxy == nullptr) return nullptr;
        proxy->AddRef();
        // pNewDecoderPicture reads these options during a search, so they are set before anyone
        // can load through the proxy.
        proxy->SetOptions(preferGdiplus, allowIconFrames, acceptGdiplusMetafiles);
        return proxy;
    }

    CPicture* pNewPictureFromBitmap(CImageLibrary* owner, HBITMAP bitmap, bool keepAlpha) override {
        CLibraryPicture* picture = new (std::nothrow) CLibraryPicture(owner);
        if (picture == nullptr) return nullptr;
        picture->AddRef();
        picture->AttachBitmap(bitmap, keepAlpha);
        return picture;
    }

    CPicture* pNewGdiplusPicture(CImageLibrary* owner) override {
        CPicture* picture = new (std::nothrow) CGdiplusPicture(owner);
        if (picture != nullptr) picture->AddRef();
        return picture;
    }

    CPicture* pNewGdiplusCopy(CImageLibrary* owner, GpBitmap* bitmap,
                              EGdiplusCopyKind kind) override {
        auto* picture = new (std::nothrow) CGdiplusPicture(owner);
        if (picture == nullptr) return nullptr;
        picture->AddRef();
        if (!picture->bSetGdiplusBitmap(bitmap, kind)) {
            // This drops the only reference, so a refused bitmap leaves no half-made picture
            // behind.
            picture->Release();
            return nullptr;
        }
        return picture;
    }

    // Takes over the caller's reference to inner on both paths, so the caller must not release it
    // after a null answer either. inner must not be null.
    CPicture* pNewProxyOn(CImageLibrary* owner, CPicture* inner) override {
        auto* proxy = new (std::nothrow) CPictureProxy(owner);
        if (proxy == nullptr) {
            inner->Release();
            return nullptr;
        }
        proxy->AddRef();
        proxy->SetInner(inner);  // the proxy adds its own reference
        inner->Release();
        return proxy;
    }
};

// Constant initialization makes the object ready before any dynamic initializer can use it.
constinit CLibraryPictureFactory gLibraryPictureFactory;

}  // namespace

// Named for the linker (qx_image's link options keep this unit in every binary that links the
// image layer, so its factory is there whenever its pictures can be).
extern "C" const bool gbLibraryPictureFactoryRegistered;
// The comma operator registers the factory first and then yields true, so registration is a side
// effect of initializing this constant.
extern "C" const bool gbLibraryPictureFactoryRegistered =
    (RegisterPictureFactory(&gLibraryPictureFactory), true);
