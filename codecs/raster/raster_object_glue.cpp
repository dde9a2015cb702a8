/*
 * Moves pixels between a runtime image object and a raster image through the object's device
 * context. bFindImageTarget tests that such a context can be had, CopyBitmapFromObject reads the
 * bitmap selected into it, and nWriteBackToObject draws a raster image back. Each hGetDC is
 * followed by EndDrawing, even when it returned null.
 */
#include "codecs/raster/raster_object_glue.h"

#include "platform/win32/gdi.h"

namespace {

// Flags of hGetDC: none; EndDrawing's 1 flushes what was drawn.
constexpr uint32_t kDcFlags = 0;
constexpr int32_t kDcBitsPerPixel = 24;
constexpr int32_t kEndWithFlush = 1;

}  // namespace

bool bFindImageTarget(IZEPImage* object, IZEPImage** owner, void** second, void** target) {
    if (owner != nullptr) *owner = nullptr;
    if (second != nullptr) *second = nullptr;
    if (target != nullptr) *target = nullptr;
    if (object == nullptr || owner == nullptr || object->nGetWidth() <= 0 ||
        object->nGetHeight() <= 0)
        return false;
    const bool hasDc = object->hGetDC(kDcFlags, kDcBitsPerPixel) != nullptr;
    object->EndDrawing(kEndWithFlush);
    if (!hasDc) return false;
    *owner = object;
    return true;
}

void CopyBitmapFromObject(IZEPImage* owner, CRasterImage* image) {
    if (image == nullptr) return;
    image->FreeBuffers();
    if (owner == nullptr) return;
    HDC dc = owner->hGetDC(kDcFlags, kDcBitsPerPixel);
    if (dc != nullptr) {
        // Drawing still batched by GDI must reach the bitmap before its pixels are read.
        GdiFlush();
        image->CreateFromBitmapHandle(static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)),
                                      false);
    }
    owner->EndDrawing(kEndWithFlush);
}

bool bObjectHoldsImage(IZEPImage* owner, void*, void*, const CRasterImage& image) {
    return owner != nullptr && owner->nGetWidth() >= image.nWidth() &&
           owner->nGetHeight() >= image.nHeight();
}

bool bResizeObjectToImage(void*, IZEPImage*, void*, void*, const CRasterImage&) {
    return false;
}

int32_t nWriteBackToObject(void* host, IZEPImage* owner, void* second, void* target,
                           const CRasterImage& image) {
    // A null owner fails both tests, so it returns here before `owner` is dereferenced.
    if (!bObjectHoldsImage(owner, second, target, image) &&
        !bResizeObjectToImage(host, owner, second, target, image))
        return 0;
    HDC dc = owner->hGetDC(kDcFlags, kDcBitsPerPixel);
    // The negative sizes make Draw use the image's own width and height.
    const int32_t drawn = dc != nullptr ? image.Draw(dc, 0, 0, -1, -1, nullptr) : 0;
    owner->EndDrawing(kEndWithFlush);
    if (drawn != 0) owner->Invalidate(nullptr, FALSE);
    return drawn;
}
