/*
 * Pairs the two ends of offscreen drawing: a caller draws on a new bitmap context, then takes its
 * surface as a picture, with any open rendering pass suspended around the copy.
 */
#include "component/functions/offscreen_picture.h"

#include "component/image_type/counted_ref.h"
#include "component/image_type/image_bitmap_context.h"
#include "draw/draw_context.h"
#include "draw/draw_surface.h"
#include "draw/picture.h"

IDrawContext* pNewOffscreenContext(int32_t width, int32_t height, bool opaque) {
    // The Image value's own bitmaps.
    return pNewImageBitmapContext(width, height, opaque);
}

CPicture* pSnapshotOfContext(IDrawContext* context) {
    if (context == nullptr) return nullptr;
    TCountedRef<IDrawSurface> surface(context->pGetSurface());
    if (!surface) return nullptr;
    const bool rendering = context->bIsRendering();
    // The snapshot is taken outside a rendering pass; the pass is reopened only if it was open on
    // entry, so the caller gets its context back in the same state.
    if (rendering) context->EndRendering();
    CPicture* picture = surface->pSnapshotImage();
    if (rendering) context->BeginRendering();
    return picture;
}

bool bPictureHasAlpha(CPicture* picture) {
    // Depth is tested first, so a 24-bit picture answers false without its transparency being
    // asked.
    return picture != nullptr && picture->nGetBitsPerPixel(0) >= 32 && picture->bHasTransparency();
}
