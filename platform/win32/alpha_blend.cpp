// AlphaBlend: a source over the destination with a constant alpha, and per-pixel alpha taken
// as premultiplied (AC_SRC_ALPHA), stretching by nearest pixel.
#include <cmath>
#include <mutex>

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
    for (const pixman_box32_t& b : area.Boxes()) {
        for (int y = b.y1; y < b.y2; ++y) {
            int j = y - dy0;
            if (mirrorY) j = dh - 1 - j;
            const int sy = sy0 + static_cast<int>(((2 * static_cast<int64_t>(j) + 1) * sh) /
                                                  (2 * static_cast<int64_t>(dh)));
            for (int x = b.x1; x < b.x2; ++x) {
                int i = x - dx0;
                if (mirrorX) i = dw - 1 - i;
                const int sx = sx0 + static_cast<int>(((2 * static_cast<int64_t>(i) + 1) * sw) /
                                                      (2 * static_cast<int64_t>(dw)));
                const uint32_t sv = srcSurface.Get(sx, sy);
                uint32_t sr, sg, sb, sa;
                if (srcSurface.BitsPerPixel() == 32) {
                    sr = (sv >> 16) & 0xFF;
                    sg = (sv >> 8) & 0xFF;
                    sb = sv & 0xFF;
                    sa = sv >> 24;
                } else {
                    const COLORREF c = srcSurface.ToColour(sv);
                    sr = GetRValue(c);
                    sg = GetGValue(c);
                    sb = GetBValue(c);
                    sa = 0;
                }
                // Source colours and alpha scaled by the constant alpha; the destination
                // keeps what the (scaled) source alpha leaves of it.
                sr = Scale(sr, constant);
                sg = Scale(sg, constant);
                sb = Scale(sb, constant);
                sa = Scale(sa, constant);
                const uint32_t keep = 255 - (perPixel ? sa : constant);
                const uint32_t dv = destSurface.Get(x, y);
                uint32_t dr, dg, db, da;
                if (destAlpha) {
                    dr = (dv >> 16) & 0xFF;
                    dg = (dv >> 8) & 0xFF;
                    db = dv & 0xFF;
                    da = dv >> 24;
                } else {
                    const COLORREF c = destSurface.ToColour(dv);
                    dr = GetRValue(c);
                    dg = GetGValue(c);
                    db = GetBValue(c);
                    da = 0;
                }
                const uint32_t r = std::min<uint32_t>(255, sr + Scale(dr, keep));
                const uint32_t g = std::min<uint32_t>(255, sg + Scale(dg, keep));
                const uint32_t bl = std::min<uint32_t>(255, sb + Scale(db, keep));
                const uint32_t a = std::min<uint32_t>(255, sa + Scale(da, keep));
                if (destAlpha) {
                    destSurface.Set(x, y, (a << 24) | (r << 16) | (g << 8) | bl);
                } else {
                    destSurface.Set(x, y, destSurface.FromColour(RGB(r, g, bl)));
                }
            }
        }
    }
    return TRUE;
}
