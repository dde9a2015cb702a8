// AlphaBlend: a source over the destination with a constant alpha, and per-pixel alpha taken
// as premultiplied (AC_SRC_ALPHA), stretching by nearest pixel.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/gdi_dc.h"
#include "platform/win32/kernel.h"
#include "platform/win32/msimg32.h"

using namespace qx::gdi;

namespace {

int Round(double v) {
    return static_cast<int>(std::clamp(std::floor(v + 0.5), -1073741824.0, 1073741823.0));
}

struct Mapped {
    qx::raster::Box box;
    bool mirrorX = false;
    bool mirrorY = false;
};

Mapped MapRect(const DcObject& dc, int x, int y, int width, int height) {
    const Matrix m = LogicalToDevice(dc);
    const qx::raster::PointD a = m.Apply(x, y);
    const qx::raster::PointD b =
        m.Apply(static_cast<double>(x) + width, static_cast<double>(y) + height);
    int x0 = Round(a.x), y0 = Round(a.y), x1 = Round(b.x), y1 = Round(b.y);
    if (dc.state.layout & LAYOUT_RTL) {
        ++x0;
        ++x1;
    }
    Mapped mapped;
    mapped.mirrorX = x1 < x0;
    mapped.mirrorY = y1 < y0;
    mapped.box =
        qx::raster::Box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    return mapped;
}

inline uint32_t Scale(uint32_t value, uint32_t alpha) {
    return (value * alpha + 127) / 255;
}

// A colour (0x00BBGGRR) as a 32-bit pixel word of alpha 0.
uint32_t Word(COLORREF c) {
    return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}

// One source word over one destination word: the source's colours and alpha scaled by the
// constant alpha; the destination keeps what the (scaled) source alpha leaves of it.
inline uint32_t Blended(uint32_t source, uint32_t dest, uint32_t constant, bool perPixel,
                        uint32_t keepConstant) {
    const uint32_t sa = Scale(source >> 24, constant);
    const uint32_t keep = perPixel ? 255 - sa : keepConstant;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = shift == 24 ? sa : Scale((source >> shift) & 0xFF, constant);
        out |= std::min<uint32_t>(255, s + Scale((dest >> shift) & 0xFF, keep)) << shift;
    }
    return out;
}

ptrdiff_t StepOf(const qx::raster::PixelSurface& surface) {
    return surface.Height() > 1 ? surface.Row(1) - surface.Row(0) : surface.Stride();
}

// A surface's 32-bit rows top row first, or with `upsideDown` in memory order (bottom-up rows
// seen as a picture upside down). Null when pixman cannot take them.
pixman_image_t* WordImage(const qx::raster::PixelSurface& surface, bool upsideDown) {
    ptrdiff_t step = StepOf(surface);
    uint8_t* first = surface.Row(0);
    if (upsideDown) {
        first = surface.Row(surface.Height() - 1);
        step = -step;
    }
    if (step % 4 != 0 || step > INT32_MAX || step < INT32_MIN) return nullptr;
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, surface.Width(), surface.Height(),
                                    reinterpret_cast<uint32_t*>(first), static_cast<int>(step));
}

struct ImageRelease {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};

// Premultiplied 32-bit pixels at 1:1 through pixman's OVER, whose rounding is the one above:
// the source scaled by the constant alpha (a solid mask), then over the destination. False
// when pixman cannot take the surfaces, for the general loop.
bool BlendOver(const qx::raster::PixelSurface& source, const qx::raster::PixelSurface& dest,
               const qx::raster::Region& area, int shiftX, int shiftY, uint32_t constant) {
    // Both bottom-up: pixman walks the rows forward in memory, which the prefetcher follows far
    // better than a negative stride (about twice as fast on large pictures). Every box is then
    // blended upside down; the pixels pair up the same.
    const bool flipped = StepOf(source) < 0 && StepOf(dest) < 0;
    std::unique_ptr<pixman_image_t, ImageRelease> from(WordImage(source, flipped));
    std::unique_ptr<pixman_image_t, ImageRelease> to(WordImage(dest, flipped));
    std::unique_ptr<pixman_image_t, ImageRelease> mask;
    if (constant != 255) {
        const pixman_color_t alpha{0, 0, 0, static_cast<uint16_t>(constant * 257)};
        mask.reset(pixman_image_create_solid_fill(&alpha));
    }
    if (from == nullptr || to == nullptr || (constant != 255 && mask == nullptr)) return false;
    for (const pixman_box32_t& b : area.Boxes()) {
        // Upside down, the box's last row comes first in both pictures.
        const int destY = flipped ? dest.Height() - b.y2 : b.y1;
        const int sourceY = flipped ? source.Height() - (b.y2 + shiftY) : b.y1 + shiftY;
        pixman_image_composite32(PIXMAN_OP_OVER, from.get(), mask.get(), to.get(), b.x1 + shiftX,
                                 sourceY, 0, 0, b.x1, destY, b.x2 - b.x1, b.y2 - b.y1);
    }
    return true;
}

BOOL Fail() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

}  // namespace

QX_PLATFORM_API BOOL WINAPI AlphaBlend(HDC destHandle, int xDest, int yDest, int destWidth,
                                       int destHeight, HDC srcHandle, int xSrc, int ySrc,
                                       int srcWidth, int srcHeight, BLENDFUNCTION blend) {
    std::lock_guard lock(GdiLock());
    DcObject* dest = FindDc(destHandle);
    DcObject* src = FindDc(srcHandle);
    if (dest == nullptr || src == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (destWidth < 0 || destHeight < 0 || srcWidth < 0 || srcHeight < 0 ||
        blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 ||
        (blend.AlphaFormat & ~AC_SRC_ALPHA) != 0) {
        return Fail();
    }
    const qx::raster::PixelSurface destSurface = dest->Surface();
    const qx::raster::PixelSurface srcSurface = src->Surface();
    if (!destSurface.Valid() || !srcSurface.Valid()) return Fail();
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    if (perPixel && srcSurface.BitsPerPixel() != 32) return Fail();
    const Mapped to = MapRect(*dest, xDest, yDest, destWidth, destHeight);
    const Mapped from = MapRect(*src, xSrc, ySrc, srcWidth, srcHeight);
    // The source rectangle must lie inside the source's surface.
    const qx::raster::Box srcBounds = src->DeviceBox();
    if (from.box.left < srcBounds.left || from.box.top < srcBounds.top ||
        from.box.right > srcBounds.right || from.box.bottom > srcBounds.bottom) {
        return Fail();
    }
    if (to.box.Empty() || from.box.Empty()) return TRUE;
    qx::raster::Region area(to.box);
    area.Intersect(VisibleRegion(*dest));
    area.Offset(dest->origin.x, dest->origin.y);
    area.Intersect(destSurface.Bounds());
    const bool mirrorX = to.mirrorX != from.mirrorX;
    const bool mirrorY = to.mirrorY != from.mirrorY;
    const int dx0 = to.box.left + dest->origin.x;
    const int dy0 = to.box.top + dest->origin.y;
    const int dw = to.box.Width(), dh = to.box.Height();
    const int sx0 = from.box.left + src->origin.x;
    const int sy0 = from.box.top + src->origin.y;
    const int sw = from.box.Width(), sh = from.box.Height();
    const uint32_t constant = blend.SourceConstantAlpha;
    const bool destAlpha = destSurface.BitsPerPixel() == 32;
    const bool sourceAlpha = srcSurface.BitsPerPixel() == 32;
    const bool oneToOne = !mirrorX && !mirrorY && sw == dw && sh == dh;
    if (perPixel && destAlpha && oneToOne &&
        BlendOver(srcSurface, destSurface, area, sx0 - dx0, sy0 - dy0, constant)) {
        return TRUE;
    }
    // The source column of every destination column, the middle of its share of the source.
    std::vector<int> columns;
    const qx::raster::Box extent = area.Extents();
    try {
        columns.resize(static_cast<size_t>(std::max(0, extent.right - extent.left)));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    for (int x = extent.left; x < extent.right; ++x) {
        int i = x - dx0;
        if (mirrorX) i = dw - 1 - i;
        columns[static_cast<size_t>(x - extent.left)] =
            sx0 + static_cast<int>(((2 * static_cast<int64_t>(i) + 1) * sw) /
                                   (2 * static_cast<int64_t>(dw)));
    }
    const uint32_t keepConstant = 255 - constant;
    for (const pixman_box32_t& b : area.Boxes()) {
        for (int y = b.y1; y < b.y2; ++y) {
            int j = y - dy0;
            if (mirrorY) j = dh - 1 - j;
            const int sy = sy0 + static_cast<int>(((2 * static_cast<int64_t>(j) + 1) * sh) /
                                                  (2 * static_cast<int64_t>(dh)));
            const int* column = columns.data() - extent.left;
            if (sourceAlpha && destAlpha) {
                const uint8_t* sourceRow = srcSurface.Row(sy);
                uint8_t* destRow = destSurface.Row(y);
                for (int x = b.x1; x < b.x2; ++x) {
                    uint32_t sv, dv;
                    std::memcpy(&sv, sourceRow + 4 * static_cast<ptrdiff_t>(column[x]), 4);
                    std::memcpy(&dv, destRow + 4 * static_cast<ptrdiff_t>(x), 4);
                    dv = Blended(sv, dv, constant, perPixel, keepConstant);
                    std::memcpy(destRow + 4 * static_cast<ptrdiff_t>(x), &dv, 4);
                }
                continue;
            }
            for (int x = b.x1; x < b.x2; ++x) {
                const uint32_t sv = srcSurface.Get(column[x], sy);
                // Colours of other depths as 32-bit words of alpha 0.
                const uint32_t s32 = sourceAlpha ? sv : Word(srcSurface.ToColour(sv));
                const uint32_t dv = destSurface.Get(x, y);
                const uint32_t d32 = destAlpha ? dv : Word(destSurface.ToColour(dv));
                const uint32_t out = Blended(s32, d32, constant, perPixel, keepConstant);
                if (destAlpha) {
                    destSurface.Set(x, y, out);
                } else {
                    destSurface.Set(x, y,
                                    destSurface.FromColour(
                                        RGB((out >> 16) & 0xFF, (out >> 8) & 0xFF, out & 0xFF)));
                }
            }
        }
    }
    return TRUE;
}
