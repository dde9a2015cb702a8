// The geometric edits of the effects object: mirror, copies, resampling, rotation and flood
// fill.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs/effects/bitmap_effects_object.h"
#include "codecs/effects/effects_pictures.h"
#include "codecs/effects/flood_fill.h"
#include "codecs/effects/pixel_routines.h"
#include "codecs/effects/pixel_transforms.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/rotated_bounds.h"

namespace {

// Contexts are given back through Release and not deleted, so a plain unique_ptr would not do.
struct ContextRelease {
    void operator()(IDrawContext* context) const { context->Release(); }
};
struct SurfaceRelease {
    void operator()(IDrawSurface* surface) const { surface->Release(); }
};

// A new picture's pixels locked bottom-up, or null when they cannot be worked on.
std::unique_ptr<CPixelBufferView> LockNewPicture(CPicture* picture, CPixelLockHolder& holder) {
    auto view = LockPixelBuffer(picture, holder, effects_lock_modes::kBottomUp);
    if (view == nullptr || !bIsEffectsView(*view)) {
        view.reset();
        holder.Reset();
    }
    return view;
}

// The owner drawn into a 32-bit offscreen context of its size, as a new picture: on a GDI+
// bitmap, or on a 32-bit GDI bitmap with alpha where that gives no picture.
PicturePtr pRenderedAs32Bit(CPicture* owner, const SIZE& size) {
    CDrawServices services(owner->pGetOwner());
    // Pictures do not draw themselves on GDI+ bitmaps yet: the GDI bitmap.
    for (int32_t type : {draw_bitmap_types::kDib32Alpha}) {
        // A type that yields no context, surface or snapshot moves on to the next in the list;
        // null is returned once the list is used up.
        std::unique_ptr<IDrawContext, ContextRelease> context(
            services.pCreateBitmapContext(&size, type, draw_services_flags::kGdi));
        if (context == nullptr) continue;
        owner->DrawInRect(context.get(), nullptr, 0);
        // Declared after the context, the surface is released before it on every way out of the
        // loop body.
        std::unique_ptr<IDrawSurface, SurfaceRelease> surface(context->pGetSurface());
        if (surface == nullptr) continue;
        if (PicturePtr picture{surface->pSnapshotImage()}) return picture;
    }
    return nullptr;
}

}  // namespace

bool CBitmapEffectsObject::bMirror(int32_t kind) {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr) return false;
    nFlipPixels(view.get(), kind);
    return true;
}

CPicture* CBitmapEffectsObject::pCopyRect(const CIntRect* rect, const SIZE* destinationSize,
                                          const POINT* offset) {
    // Null has to be refused here, because pCopyArea takes a null rectangle to mean the whole
    // picture.
    if (rect == nullptr) return nullptr;
    return pCopyArea(rect, destinationSize, offset);
}

CPicture* CBitmapEffectsObject::pCopy(int32_t) {
    return pCopyArea(nullptr, nullptr, nullptr);
}

CPicture* CBitmapEffectsObject::pCopyArea(const CIntRect* rect, const SIZE* destinationSize,
                                          const POINT* offset) {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr) return nullptr;
    // Held in 64 bits so that the clipping and the offset sums below cannot overflow.
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = view->nWidth;
    int64_t height = view->nHeight;
    if (rect != nullptr) {
        x = std::max(0, rect->x);
        y = std::max(0, rect->y);
        width = rect->width;
        height = rect->height;
        if (width <= 0 || height <= 0) return nullptr;
        // Clips at the far edges: on a picture 100 wide, x 80 with width 50 leaves 20 columns, and
        // x 120 leaves -20, which the next test turns into null.
        height = std::min<int64_t>(height, view->nHeight - y);
        width = std::min<int64_t>(width, view->nWidth - x);
    }
    // Nothing of the rectangle lies on the picture.
    if (width <= 0 || height <= 0) return nullptr;
    SIZE size{static_cast<LONG>(width), static_cast<LONG>(height)};
    if (destinationSize != nullptr) {
        // Nothing is scaled here: the destination may be larger than the clipped part, never
        // smaller.
        if (destinationSize->cx < width || destinationSize->cy < height) return nullptr;
        size = *destinationSize;
    }
    POINT at{0, 0};
    if (offset != nullptr) {
        // The part must lie wholly inside the new picture: 20 columns in a destination 30 wide
        // allow offsets from 0 to 10.
        if (offset->x < 0 || offset->y < 0 || offset->x + width > size.cx ||
            offset->y + height > size.cy)
            return nullptr;
        at = *offset;
    }
    const CIntRect area(static_cast<int32_t>(x), static_cast<int32_t>(y),
                        static_cast<int32_t>(width), static_cast<int32_t>(height));
    auto part = CopyViewRect(*view, area);
    if (part == nullptr) return nullptr;
    // The new picture follows the view's depth, so that the part is pasted between pictures of the
    // same kind.
    const int32_t type =
        view->nBitsPerPixel < 32 ? effects_picture_types::kRgb24 : effects_picture_types::kArgb32;
    PicturePtr picture = pNewEffectsPicture(m_pOwner, size, type);
    if (picture == nullptr) return nullptr;
    {
        // The inner block ends the lock on the new picture before it is handed to the caller.
        CPixelLockHolder newHolder;
        auto target = LockNewPicture(picture.get(), newHolder);
        if (target == nullptr) return nullptr;
        PasteView(part->view, CIntRect(at.x, at.y, area.width, area.height), *target);
    }
    return picture.release();
}

CPicture* CBitmapEffectsObject::pResample(const SIZE* size, int32_t, int32_t renderMode) {
    if (size == nullptr || size->cx <= 0 || size->cy <= 0) return nullptr;
    const SIZE own{m_pOwner->nGetWidth(), m_pOwner->nGetHeight()};
    // At an unchanged size the picture renders itself; if that gives null, the general way below
    // is still tried.
    if (size->cx == own.cx && size->cy == own.cy) {
        if (CPicture* rendered = m_pOwner->pRenderToBitmap(renderMode)) return rendered;
    }
    PicturePtr picture = pNewEffectsPicture(m_pOwner, *size, effects_picture_types::kArgb32);
    if (picture == nullptr) return nullptr;
    // Declared outside the locking block because `source` may point into it: the picture has to
    // outlive the lock taken on it.
    PicturePtr intermediate;
    CPicture* source = m_pOwner;
    // LockNewPicture refuses an 8-bit view, so such a picture is first drawn into a 32-bit one of
    // the same size.
    if (m_pOwner->nGetBitsPerPixel(0) == 8) {
        intermediate = pRenderedAs32Bit(m_pOwner, own);
        if (intermediate == nullptr) return nullptr;
        source = intermediate.get();
    }
    {
        CPixelLockHolder sourceHolder;
        // The source may be the intermediate picture, which LockOwner cannot reach; this helper
        // makes the same bottom-up lock and depth check on either.
        auto from = LockNewPicture(source, sourceHolder);
        if (from == nullptr || from->nWidth <= 0 || from->nHeight <= 0) return nullptr;
        CPixelLockHolder targetHolder;
        auto to = LockNewPicture(picture.get(), targetHolder);
        if (to == nullptr) return nullptr;
        ResampleBilinear(*from, *to);
    }
    return picture.release();
}

// Modes 1 and 2 replace *size with the fitted size, so the caller learns the real dimensions; any
// other mode resamples to *size as given.
CPicture* CBitmapEffectsObject::pFitSize(SIZE* size, int32_t mode, int32_t, int32_t renderMode) {
    if (size == nullptr) return nullptr;
    if (mode == 1 || mode == 2) {
        const double width = m_pOwner->nGetWidth();
        const double height = m_pOwner->nGetHeight();
        if (!(width > 0 && height > 0)) return nullptr;
        const double ratioX = size->cx / width;
        const double ratioY = size->cy / height;
        // Mode 1 fits inside the box and mode 2 covers it. A 200 x 100 picture and a 100 x 100 box
        // give ratios 0.5 and 1: mode 1 makes 100 x 50, mode 2 makes 200 x 100.
        const double ratio = mode == 1 ? std::min(ratioX, ratioY) : std::max(ratioX, ratioY);
        const double fitWidth = std::trunc(width * ratio);
        const double fitHeight = std::trunc(height * ratio);
        // Checked before the casts, since converting a double out of range is undefined; the
        // negated form refuses NaN too. A side truncated to 0 passes here and is refused by
        // pResample.
        if (!(fitWidth >= 0 && fitWidth <= INT32_MAX && fitHeight >= 0 && fitHeight <= INT32_MAX))
            return nullptr;
        *size = SIZE{static_cast<LONG>(fitWidth), static_cast<LONG>(fitHeight)};
    }
    return pResample(size, 0, renderMode);
}

// The box decides what part of the rotated plane becomes the new picture: the given area, else the
// bounds of the rotated picture when flags has bit 2, else the picture's own rectangle.
CPicture* CBitmapEffectsObject::pRotate(double angleDegrees, const PackedColour* background,
                                        const CDblPoint* centre, const CIntRect* area,
                                        int32_t flags, int32_t) {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr) return nullptr;
    // Without a centre the pivot is the middle of the pixel grid, counted from 0: a width of 5
    // gives 2.0, a width of 4 gives 1.5.
    const CDblPoint pivot = centre != nullptr
                                ? *centre
                                : CDblPoint{static_cast<float>(view->nWidth - 1) / 2.0f,
                                            static_cast<float>(view->nHeight - 1) / 2.0f};
    RECT box{0, 0, view->nWidth, view->nHeight};
    if (area != nullptr) {
        if (area->width <= 0 || area->height <= 0) return nullptr;
        // The far edges are summed in 64 bits and capped: x 2147483000 with width 1000 ends at
        // 2147483647, which leaves a width of 647 instead of a wrapped negative one.
        box =
            RECT{area->x, area->y,
                 static_cast<LONG>(std::min<int64_t>(int64_t{area->x} + area->width, INT32_MAX)),
                 static_cast<LONG>(std::min<int64_t>(int64_t{area->y} + area->height, INT32_MAX))};
    } else if ((flags & 2) != 0) {
        // `box` is the output, so the input rectangle is passed as a separate copy.
        const RECT whole = box;
        if (nRotatedBounds(&whole, &box, angleDegrees, pivot) != 0) return nullptr;
    }
    const int64_t width = int64_t{box.right} - box.left;
    const int64_t height = int64_t{box.bottom} - box.top;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
    const SIZE size{static_cast<LONG>(width), static_cast<LONG>(height)};
    // A 24-bit result needs both an image facade on the owner and a view below 32 bits; every
    // other case gets 32 bits.
    const int32_t type = m_pOwner->pGetImageFacade() != nullptr && view->nBitsPerPixel < 32
                             ? effects_picture_types::kRgb24
                             : effects_picture_types::kArgb32;
    PicturePtr picture = pNewEffectsPicture(m_pOwner, size, type);
    if (picture == nullptr) return nullptr;
    {
        CPixelLockHolder newHolder;
        auto target = LockNewPicture(picture.get(), newHolder);
        if (target == nullptr) return nullptr;
        // Anything but 0 is a failure; the return then drops the lock first and the unfinished
        // picture after it, as newHolder belongs to the inner block.
        if (nRotatePixels(&box, pivot, background, angleDegrees, flags == 1 ? 1 : 0, POINT{0, 0},
                          view.get(), target.get()) != 0)
            return nullptr;
    }
    picture->SetScale(m_pOwner->dGetScale());
    return picture.release();
}

bool CBitmapEffectsObject::bRotateTiles(double angleDegrees, const PackedColour* background,
                                        int32_t columns, int32_t rows, const POINT* centre,
                                        int32_t interpolation) {
    if (columns <= 0 || rows <= 0) return false;
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr) return false;
    // Whole division: 100 columns of pixels in 3 tiles give a width of 33 and leave one over. That
    // strip keeps its pixels, because scratch starts as a copy of the whole view.
    const int32_t tileWidth = view->nWidth / columns;
    const int32_t tileHeight = view->nHeight / rows;
    CPixelBufferView scratch;
    scratch.CopyFrom(*view);
    // One tile buffer serves all cells: each rotation is pasted into scratch before the next one
    // overwrites it.
    auto tile = CPixelCopy::pNew(tileWidth, tileHeight, view->nBitsPerPixel, view->bHasAlpha);
    if (scratch.pData == nullptr || tile == nullptr) return false;
    // The centre is relative to a tile and not to the picture, so every cell turns about the same
    // inner point; by default a tile 33 wide turns about 16.
    const CDblPoint pivot =
        centre != nullptr
            ? CDblPoint{static_cast<double>(centre->x), static_cast<double>(centre->y)}
            : CDblPoint{std::trunc(tileWidth * 0.5), std::trunc(tileHeight * 0.5)};
    const RECT box{0, 0, tileWidth, tileHeight};
    for (int32_t column = 0; column < columns && tileWidth > 0; ++column) {
        for (int32_t row = 0; row < rows && tileHeight > 0; ++row) {
            const CIntRect place(column * tileWidth, row * tileHeight, tileWidth, tileHeight);
            // Cut from the view, which stays unchanged until the final copy, so a failure halfway
            // leaves the picture as it was.
            auto cut = CopyViewRect(*view, place);
            if (cut == nullptr) return false;
            nRotatePixels(&box, pivot, background, angleDegrees, interpolation == 1 ? 1 : 0,
                          POINT{0, 0}, &cut->view, &tile->view);
            PasteView(tile->view, place, scratch);
        }
    }
    // One block copy is enough only while scratch has the view's row bytes and height, as CopyFrom
    // must provide.
    const int64_t bytes = view->nRowBytes() * view->nHeight;
    if (bytes > 0) std::memcpy(view->pData, scratch.pData, static_cast<size_t>(bytes));
    return true;
}

bool CBitmapEffectsObject::bFloodFill(const POINT* seed, const ColourValue* fill,
                                      const ColourValue* border) {
    // The border is optional and may reach the fill routine as null; the seed and the fill colour
    // are required.
    if (seed == nullptr || fill == nullptr) return false;
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    return view != nullptr && bFloodFillView(*view, *seed, *fill, border);
}
