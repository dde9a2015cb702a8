// Helpers of the picture tests: pictures and drawing objects held by one reference, raster
// pictures from pixel rows, bitmap contexts and pixel reads.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/picture.h"
#include "draw/picture_factories.h"
#include "draw/pixel_lock.h"
#include "platform/win32/gdi.h"

using PicturePtr = std::unique_ptr<CPicture, PictureRelease>;

struct ReleaseCounted {
    template <typename T>
    void operator()(T* object) const {
        if (object) object->Release();
    }
};
using ContextPtr = std::unique_ptr<IDrawContext, ReleaseCounted>;
using SurfacePtr = std::unique_ptr<IDrawSurface, ReleaseCounted>;

struct UnlockPixels {
    void operator()(IPixelLock* lock) const {
        if (lock) lock->Unlock();
    }
};
using LockPtr = std::unique_ptr<IPixelLock, UnlockPixels>;

// A raster picture of top-first rows of the pixel type.
inline PicturePtr MakePixelPicture(const std::vector<uint8_t>& rows, int32_t type, int32_t width,
                                   int32_t height, int32_t stride = -1) {
    const SIZE size{width, height};
    return PicturePtr(pNewPictureFromPixels(nullptr, rows.data(), type, &size, stride));
}

// B, G, R, A of pixel (x, y from the top) of a lock taken top row first.
inline std::vector<uint8_t> LockedPixel(IPixelLock* lock, int32_t x, int32_t y) {
    const int32_t bytes = lock->nGetBitsPerPixel() / 8;
    const uint8_t* p = lock->pGetBits() + int64_t{y} * lock->nGetStride() + int64_t{x} * bytes;
    return std::vector<uint8_t>(p, p + bytes);
}

// A GDI bitmap context of the type (1 24-bit, 2 32-bit) filled black.
inline ContextPtr MakeBitmapContext(int32_t width, int32_t height, int32_t type = 1) {
    CDrawServices services(nullptr);
    const SIZE size{width, height};
    return ContextPtr(services.pCreateBitmapContext(&size, type, draw_services_flags::kGdi));
}

// The COLORREF at (x, y) of the context's surface.
inline COLORREF PixelAt(IDrawContext* context, int32_t x, int32_t y) {
    SurfacePtr surface(context->pGetSurface());
    ISurfaceDc* side = surface->pGetDcSide();
    HDC dc = side->hGetDC();
    const COLORREF colour = GetPixel(dc, x, y);
    side->ReleaseDC(dc);
    return colour;
}
