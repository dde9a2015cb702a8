#include "codecs/effects/effects_pictures.h"

#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"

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

}  // namespace

PicturePtr pNewEffectsPicture(CPicture* owner, const SIZE& size, int32_t type) {
    if (owner == nullptr || !CDrawServices::bBitmapSizeAllowed(&size)) return nullptr;
    CDrawServices services(owner->pGetOwner());
    PicturePtr picture = pSnapshotOfNewSurface(services, size, type);
    // A 32-bit GDI bitmap with alpha where the GDI+ bitmap gives no picture.
    if (picture == nullptr && type == effects_picture_types::kArgb32)
        picture = pSnapshotOfNewSurface(services, size, draw_bitmap_types::kDib32Alpha);
    return picture;
}
