// GDI+ pictures draw through the root's placement with prepared bitmaps of their image.
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/gdiplus_prepared_bitmap.h"

#include "draw/draw_context.h"
#include "draw/model/rects.h"
#include "platform/gdiplus/gdiplus_flat.h"

// Draws the GDI+ image on the graphics behind a draw context, and makes prepared bitmaps from the
// whole image or a part of it. Both methods give up at once when the picture holds no image.
// Without a rectangle the image lands at the origin in the picture's own size. With one, drawing
// is clipped to the rounded rectangle between SaveState and RestoreState, and just the
// high-quality branch scales the image to fit.
void CGdiplusPicture::DrawInRect(IDrawContext* context, const CDblRect* rect, int32_t highQuality) {
    if (m_pImage == nullptr) return;
    GpGraphics* graphics = pGraphicsOfContext(context);
    if (graphics == nullptr) return;
    const INT width = nGetWidth();
    const INT height = nGetHeight();
    if (rect == nullptr) {
        nKeep(GdipDrawImageRectI(graphics, m_pImage, 0, 0, width, height));
        return;
    }
    context->SaveState();
    CIntRect clip;
    clip.SetRounded(rect);
    context->ClipToRect(&clip, 0);
    if (highQuality != 0) {
        InterpolationMode previous = InterpolationModeDefault;
        // The mode is read first so that later drawing on the same graphics keeps its own
        // interpolation.
        GdipGetInterpolationMode(graphics, &previous);
        GdipSetInterpolationMode(graphics, InterpolationModeHighQualityBicubic);
        nKeep(GdipDrawImageRect(graphics, m_pImage, static_cast<REAL>(rect->x),
                                static_cast<REAL>(rect->y), static_cast<REAL>(rect->width),
                                static_cast<REAL>(rect->height)));
        GdipSetInterpolationMode(graphics, previous);
    } else {
        // No scaling here: a 100 by 50 picture in a 40 by 40 rectangle shows its top-left 40 by 40
        // part, the clip cutting off the rest.
        nKeep(GdipDrawImageRect(graphics, m_pImage, static_cast<REAL>(rect->x),
                                static_cast<REAL>(rect->y), static_cast<REAL>(width),
                                static_cast<REAL>(height)));
    }
    context->RestoreState();
}

IPreparedBitmap* CGdiplusPicture::pCreatePreparedBitmap(IDrawContext*, const CIntRect* part) {
    if (m_pImage == nullptr) return nullptr;
    const CDblRect source =
        part != nullptr
            ? CDblRect{double(part->x), double(part->y), double(part->width), double(part->height)}
            : CDblRect{0, 0, double(nGetWidth()), double(nGetHeight())};
    return CGdiplusPreparedBitmap::pCreate(m_pImage, source);
}
