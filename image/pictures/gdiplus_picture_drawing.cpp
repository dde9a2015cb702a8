// GDI+ pictures draw through the root's placement with prepared bitmaps of their image.
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/gdiplus_prepared_bitmap.h"

IPreparedBitmap* CGdiplusPicture::pCreatePreparedBitmap(IDrawContext*, const CIntRect* part) {
    if (m_pImage == nullptr) return nullptr;
    const CDblRect source =
        part != nullptr
            ? CDblRect{double(part->x), double(part->y), double(part->width), double(part->height)}
            : CDblRect{0, 0, double(nGetWidth()), double(nGetHeight())};
    return CGdiplusPreparedBitmap::pCreate(m_pImage, source);
}
