#include "draw/gdi/gdi_draw_context.h"
#include "draw/picture.h"

namespace {

CPicture* pDrawableOf(CPicture* picture) {
    return picture != nullptr ? picture->pGetDrawable() : nullptr;
}

}  // namespace

void CDrawContextGdi::PaintImageInRect(CPicture* picture, const CIntRect* rect) {
    CPicture* drawable = pDrawableOf(picture);
    if (drawable == nullptr) return;
    if (rect == nullptr) {
        drawable->DrawInRect(this, nullptr, 0);
        return;
    }
    const CDblRect box{static_cast<double>(rect->x), static_cast<double>(rect->y),
                       static_cast<double>(rect->width), static_cast<double>(rect->height)};
    drawable->DrawInRect(this, &box, 0);
}

void CDrawContextGdi::PaintImageInRectEx(CPicture* picture, const CDblRect* rect) {
    if (CPicture* drawable = pDrawableOf(picture)) drawable->DrawInRect(this, rect, 1);
}

void CDrawContextGdi::PaintImageClipped(CPicture* picture, CDrawParams* params,
                                        const CIntRect* source, const CDblRect* destination,
                                        const CDblRect* clip) {
    if (CPicture* drawable = pDrawableOf(picture)) {
        drawable->Draw(this, params, destination, source, clip);
    }
}

void CDrawContextGdi::PaintImagePart(CPicture* picture, CDrawParams* params, const CIntRect* source,
                                     const CDblRect* destination) {
    if (CPicture* drawable = pDrawableOf(picture)) {
        drawable->Draw(this, params, destination, source, nullptr);
    }
}

void CDrawContextGdi::PaintImage(CPicture* picture, CDrawParams* params,
                                 const CDblRect* destination) {
    if (picture == nullptr || picture->pGetGdiplusImage() != nullptr) return;
    if (CPicture* drawable = pDrawableOf(picture)) {
        drawable->Draw(this, params, destination, nullptr, nullptr);
    }
}
