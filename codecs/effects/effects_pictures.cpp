#include "codecs/effects/effects_pictures.h"

#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/picture_factories.h"
#include "image/dib_image.h"
#include "image/image_facade.h"
#include "image/pictures/dib_pixels.h"

namespace {

struct SurfaceRelease {
    void operator()(IDrawSurface* surface) const { surface->Release(); }
};

PicturePtr pSnapshotOfNewSurface(CDrawServices& services, const SIZE& size, int32_t type) {
    std::unique_ptr<IDrawSurface, SurfaceRelease> surface(
        services.pCreateBitmapSurface(&size, type, 0));
    if (surface == nullptr) return nullptr;
    return PicturePtr(surface->pSnapshotImage());
}

// The picture a new bitmap surface's snapshot gives (its zeroed pixels as a DIB: 32 bits with
// alpha, or 24 bits), made at once without the surface and the copy of its pixels.
PicturePtr pNewBlankPicture(CImageLibrary* library, const SIZE& size, int32_t type) {
    if (type != effects_picture_types::kArgb32 && type != effects_picture_types::kRgb24)
        return nullptr;
    const bool alpha = type == effects_picture_types::kArgb32;
    PicturePtr picture(pNewLibraryPicture(library));
    if (picture == nullptr) return nullptr;
    CDibImage* image = pNewBlankDibImage(library, size.cx, size.cy, alpha ? 32 : 24, alpha);
    if (image == nullptr) return nullptr;
    IImageFacade* facade = image->pGetInterface();
    image->Release();
    if (facade == nullptr) return nullptr;
    const bool set = picture->bSetFromImageFacade(facade);
    facade->Release();
    if (!set) return nullptr;
    picture->SetScale(1.0);
    return picture;
}

}  // namespace

PicturePtr pNewEffectsPicture(CPicture* owner, const SIZE& size, int32_t type) {
    if (owner == nullptr || !CDrawServices::bBitmapSizeAllowed(&size)) return nullptr;
    if (PicturePtr picture = pNewBlankPicture(owner->pGetOwner(), size, type)) return picture;
    CDrawServices services(owner->pGetOwner());
    PicturePtr picture = pSnapshotOfNewSurface(services, size, type);
    // A 32-bit GDI bitmap with alpha where the GDI+ bitmap gives no picture.
    if (picture == nullptr && type == effects_picture_types::kArgb32)
        picture = pSnapshotOfNewSurface(services, size, draw_bitmap_types::kDib32Alpha);
    return picture;
}
