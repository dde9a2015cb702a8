/*
 * Combines solid or patterned values with the pixels of a surface under a ROP2 code. Box fills are
 * clipped first, then take a direct store path at 32 or 24 bits when the result does not depend on
 * the destination. Other fills go pixel by pixel, asking the paint for a value and passing it with
 * the old pixel through the raster operation. Regions are filled box by box, and single pixels
 * follow the same steps as the slow path.
 */
#include "platform/raster/paint.h"

#include <algorithm>
#include <cstring>

#include <pixman.h>

#include "platform/raster/rop.h"

namespace qx::raster {

Paint Paint::Solid(uint32_t value) {
    Paint paint;
    paint.value_ = value;
    return paint;
}

Paint Paint::Pattern(int width, int height, std::vector<uint32_t> values,
                     std::vector<uint8_t> drawn, int originX, int originY) {
    Paint paint;
    // Bad dimensions or a wrong value count yield the default paint, solid 0. A pattern therefore
    // has a non-zero width and height, which At divides by.
    if (width <= 0 || height <= 0 || values.size() != static_cast<size_t>(width) * height) {
        return paint;
    }
    paint.solid_ = false;
    paint.width_ = width;
    paint.height_ = height;
    paint.originX_ = originX;
    paint.originY_ = originY;
    paint.values_ = std::move(values);
    paint.drawn_ = std::move(drawn);
    // A missing or mis-sized `drawn` means that the whole tile is drawn.
    if (paint.drawn_.size() != paint.values_.size()) paint.drawn_.assign(paint.values_.size(), 1);
    return paint;
}

bool Paint::At(int x, int y, uint32_t* value) const {
    if (solid_) {
        *value = value_;
        return true;
    }
    // The remainder keeps the sign of the dividend, so pixels left of or above the origin need the
    // correction below: with a width of 8 and origin 0, x = -1 gives -1, then column 7.
    int px = (x - originX_) % width_;
    int py = (y - originY_) % height_;
    if (px < 0) px += width_;
    if (py < 0) py += height_;
    const size_t index = static_cast<size_t>(py) * width_ + px;
    // `*value` is not written here, so callers must test the result before using it.
    if (!drawn_[index]) return false;
    *value = values_[index];
    return true;
}

namespace {

// A plain store loop, which the compiler turns into wide stores.
void FillRow32(uint8_t* row, int left, int right, uint32_t value) {
    uint8_t* at = row + 4 * static_cast<int64_t>(left);
    for (int x = left; x < right; ++x, at += 4)
        std::memcpy(at, &value, 4);
}

}  // namespace

void FillBox(const PixelSurface& surface, const Box& box, const Paint& paint, int rop2) {
    Box b = box;
    if (b.left < 0) b.left = 0;
    if (b.top < 0) b.top = 0;
    if (b.right > surface.Width()) b.right = surface.Width();
    if (b.bottom > surface.Height()) b.bottom = surface.Height();
    // Code 11 leaves the destination as it is, so there is nothing to write.
    if (b.Empty() || rop2 == 11) return;
    const uint32_t mask = surface.ValueMask();
    // The codes left over are 1, 4, 13 and 16, whose results ignore the destination. That is why 0
    // can stand in for it in the fast paths.
    const bool constant = paint.IsSolid() && rop2 != 3 && rop2 != 5 && rop2 != 6 && rop2 != 7 &&
                          rop2 != 8 && rop2 != 9 && rop2 != 10 && rop2 != 12 && rop2 != 14 &&
                          rop2 != 15 && rop2 != 2;
    if (constant && surface.BitsPerPixel() == 32) {
        const uint32_t value = ApplyRop2(rop2, paint.SolidValue(), 0) & mask;
        // The box's rows from the lowest address up, whichever way the surface stores them.
        uint8_t* lowest = std::min(surface.Row(b.top), surface.Row(b.bottom - 1));
        // pixman counts the stride in 32-bit words held in an int, hence the checks on
        // divisibility, range and alignment before the call.
        const int64_t words = surface.Stride() / 4;
        // A single row is stored straight: a call into pixman costs more than a short run.
        if (b.Height() > 1 && surface.Stride() % 4 == 0 && words <= INT32_MAX &&
            reinterpret_cast<uintptr_t>(lowest) % 4 == 0 &&
            pixman_fill(reinterpret_cast<uint32_t*>(lowest), static_cast<int>(words), 32, b.left, 0,
                        b.Width(), b.Height(), value)) {
            return;
        }
        // Reached for a single row, for memory that fails those checks, or when pixman declines
        // the fill.
        for (int y = b.top; y < b.bottom; ++y)
            FillRow32(surface.Row(y), b.left, b.right, value);
        return;
    }
    if (constant && surface.BitsPerPixel() == 24) {
        const uint32_t value = ApplyRop2(rop2, paint.SolidValue(), 0) & mask;
        // Lowest byte first, the order in which PixelSurface::Set stores a 24-bit pixel.
        const uint8_t bytes[3] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16)};
        for (int y = b.top; y < b.bottom; ++y) {
            uint8_t* p = surface.Row(y) + static_cast<ptrdiff_t>(3) * b.left;
            for (int x = b.left; x < b.right; ++x, p += 3)
                std::memcpy(p, bytes, 3);
        }
        return;
    }
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            uint32_t value;
            if (!paint.At(x, y, &value)) continue;
            // A plain copy (13) needs no old pixel, so the read is skipped.
            const uint32_t d = rop2 == 13 ? 0 : surface.Get(x, y);
            surface.Set(x, y, ApplyRop2(rop2, value, d) & mask);
        }
    }
}

void FillRegion(const PixelSurface& surface, const Region& area, const Paint& paint, int rop2) {
    for (const pixman_box32_t& box : area.Boxes()) {
        FillBox(surface, Box{box.x1, box.y1, box.x2, box.y2}, paint, rop2);
    }
}

void PlotPixel(const PixelSurface& surface, int x, int y, const Paint& paint, int rop2) {
    // Clips for itself, because Get and Set do not check coordinates.
    if (x < 0 || y < 0 || x >= surface.Width() || y >= surface.Height() || rop2 == 11) return;
    uint32_t value;
    if (!paint.At(x, y, &value)) return;
    const uint32_t d = rop2 == 13 ? 0 : surface.Get(x, y);
    surface.Set(x, y, ApplyRop2(rop2, value, d) & surface.ValueMask());
}

}  // namespace qx::raster
