/*
 * Finds out whether a paint leaves alpha bytes to be set, and sets them directly in the bitmap's
 * memory. bNeedsOpaquePaint gives the answer and MarkPaintedAreaOpaque does the work once the
 * paint is done. Both reach the pixels through pBitmapBits; where it gives null, the first answers
 * false and the second does nothing.
 */
#include "component/image_type/opaque_paint.h"

#include <algorithm>

#include "component/image_type/counted_ref.h"
#include "draw/draw_context.h"
#include "draw/draw_surface.h"
#include "draw/picture.h"

namespace {

constexpr int32_t kBytesPerPixel = 4;
constexpr int32_t kAlphaByte = 3;

// The 32-bit bottom-up pixels of the context's bitmap, or null.
uint8_t* pBitmapBits(IDrawContext* context, SIZE* size) {
    // This reference ends on return, so the bits stay valid only while the context keeps its
    // surface.
    TCountedRef<IDrawSurface> surface(context->pGetSurface());
    if (!surface || surface->nGetBitsPerPixel() != 32) return nullptr;
    ISurfaceDc* side = surface->pGetDcSide();
    if (side == nullptr) return nullptr;
    surface->GetPixelSize(size);
    if (size->cx <= 0 || size->cy <= 0) return nullptr;
    return static_cast<uint8_t*>(side->pGetBits());
}

}  // namespace

bool bNeedsOpaquePaint(CPicture* picture, IDrawContext* context) {
    if (picture == nullptr || context == nullptr) return false;
    // A 32-bit picture without transparency still needs the marking.
    if (picture->nGetBitsPerPixel(0) >= 32 && picture->bHasTransparency()) return false;
    SIZE size{};
    return pBitmapBits(context, &size) != nullptr;
}

void MarkPaintedAreaOpaque(IDrawContext* context, int32_t width, int32_t height) {
    SIZE size{};
    uint8_t* bits = context != nullptr ? pBitmapBits(context, &size) : nullptr;
    if (bits == nullptr) return;
    const int32_t columns = std::clamp<int32_t>(width, 0, size.cx);
    const int32_t rows = std::clamp<int32_t>(height, 0, size.cy);
    const int64_t stride = int64_t{size.cx} * kBytesPerPixel;
    for (int32_t y = 0; y < rows; ++y) {
        // Rows are stored bottom-up: in a bitmap 100 high, y = 0 is memory row 99.
        uint8_t* row = bits + (int64_t{size.cy} - 1 - y) * stride;
        for (int32_t x = 0; x < columns; ++x)
            row[int64_t{x} * kBytesPerPixel + kAlphaByte] = 255;
    }
}
