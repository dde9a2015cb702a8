// The drawing layer's GDI+ picture maker: registered from a static initialiser, since the
// drawing layer below cannot name the picture classes.
#include "draw/gdiplus_picture_maker.h"

#include <new>

#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/picture_proxy.h"

namespace {

class CGdiplusPictureMaker final : public IGdiplusPictureMaker {
public:
    CPicture* pNewEmpty(CImageLibrary* owner) override {
        CPicture* picture = new (std::nothrow) CGdiplusPicture(owner);
        if (picture != nullptr) picture->AddRef();
        return picture;
    }

    CPicture* pNewCopy(CImageLibrary* owner, GpBitmap* bitmap, EGdiplusCopyKind kind) override {
        auto* picture = new (std::nothrow) CGdiplusPicture(owner);
        if (picture == nullptr) return nullptr;
        picture->AddRef();
        if (!picture->bSetGdiplusBitmap(bitmap, kind)) {
            picture->Release();
            return nullptr;
        }
        return picture;
    }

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

constinit CGdiplusPictureMaker gGdiplusPictureMaker;

}  // namespace

// Named for the linker (qx_image's link options keep this unit wherever the layer is linked).
extern "C" const bool gbGdiplusPictureMakerRegistered;
extern "C" const bool gbGdiplusPictureMakerRegistered =
    (RegisterGdiplusPictureMaker(&gGdiplusPictureMaker), true);
