// GradientFill: rectangles shaded across or down, and triangles shaded between their corners.
// Colours are interpolated in the vertices' 16-bit channels and written with their alpha on
// 32-bit surfaces.
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/raster/shape_raster.h"
#include "platform/win32/gdi_dc.h"
#include "platform/win32/gdi_draw.h"
#include "platform/win32/kernel.h"
#include "platform/win32/msimg32.h"

using namespace qx::gdi;

namespace {

// One colour in the vertices' 0 to 65535 scale, kept as doubles so that fractions survive the
// interpolation.
struct Channels {
    double r, g, b, a;
};

Channels Of(const TRIVERTEX& v) {
    return Channels{static_cast<double>(v.Red), static_cast<double>(v.Green),
                    static_cast<double>(v.Blue), static_cast<double>(v.Alpha)};
}

// Pixel centres can lie slightly outside the triangle, so an interpolated channel may leave the
// range, and converting a negative double to unsigned is undefined. The high byte is the result:
// 65535 gives 255, 32768 gives 128 and 255 gives 0.
uint32_t Byte(double channel) {
    const double clamped = std::clamp(channel, 0.0, 65535.0);
    return static_cast<uint32_t>(clamped) >> 8;
}

// A 32-bit pixel is packed directly with alpha in the top byte. At other depths the surface
// converts the colour and the alpha is dropped.
uint32_t Value(const qx::raster::PixelSurface& surface, const Channels& c) {
    if (surface.BitsPerPixel() == 32) {
        return (Byte(c.a) << 24) | (Byte(c.r) << 16) | (Byte(c.g) << 8) | Byte(c.b);
    }
    return surface.FromColour(RGB(Byte(c.r), Byte(c.g), Byte(c.b)));
}

// Channels that change linearly over the device plane: at (x, y), base + x * dx + y * dy.
struct PlaneShade {
    // `base` is the value at device point (0, 0), which may lie far from the shaded area; `dx` and
    // `dy` are the changes per pixel.
    Channels base, dx, dy;
};

Channels Add(const Channels& a, const Channels& b, double scale) {
    return Channels{a.r + b.r * scale, a.g + b.g * scale, a.b + b.b * scale, a.a + b.a * scale};
}

// The area shaded from the plane at pixel centres. keepAlpha: the colour goes in, the
// destination's alpha stays (triangles whose corners all have alpha 0).
void PaintShaded(DcObject& dc, const qx::raster::Region& area, const PlaneShade& shade,
                 bool keepAlpha) {
    const qx::raster::PixelSurface surface = dc.Surface();
    // A copy, because `area` is const and the clipping works on the region in place.
    qx::raster::Region clipped(area);
    IntersectVisible(dc, &clipped);
    const bool direct = surface.BitsPerPixel() == 32;
    for (const pixman_box32_t& b : clipped.Boxes()) {
        // The boxes are in the device context's coordinates and adding `origin` gives surface
        // coordinates. With origin.x = -3 and a surface 100 wide, x runs from 3 at the least to
        // below 103.
        const int x0 = std::max(b.x1, -dc.origin.x);
        const int x1 = std::min(b.x2, surface.Width() - dc.origin.x);
        for (int y = b.y1; y < b.y2; ++y) {
            const int sy = y + dc.origin.y;
            if (sy < 0 || sy >= surface.Height() || x0 >= x1) continue;
            // Worked out afresh for each line, so the rounding errors of the additions along one
            // line do not carry over to the next. The 0.5 moves to the pixel centre.
            Channels c = Add(Add(shade.base, shade.dx, x0 + 0.5), shade.dy, y + 0.5);
            auto* row =
                direct ? reinterpret_cast<uint32_t*>(surface.Row(sy)) + dc.origin.x : nullptr;
            // Along the line the shade advances by one addition of `dx` per pixel instead of a
            // full evaluation.
            for (int x = x0; x < x1; ++x, c = Add(c, shade.dx, 1)) {
                uint32_t value = Value(surface, c);
                // Surfaces of other depths go through Set, and `keepAlpha` plays no part there.
                if (row == nullptr) {
                    surface.Set(x + dc.origin.x, sy, value);
                    continue;
                }
                // Takes the top byte from the pixel already there and the other three from the
                // shade.
                if (keepAlpha) value = (row[x] & 0xFF000000u) | (value & 0x00FFFFFFu);
                row[x] = value;
            }
        }
    }
}

// A rectangle shades along one axis only: the values of the ramp are worked out once and
// copied into every line.
void PaintRamp(DcObject& dc, const qx::raster::Box& box, bool horizontal, const Channels& first,
               const Channels& last) {
    const qx::raster::PixelSurface surface = dc.Surface();
    // The caller skips empty boxes, so there is at least one step.
    const int length = horizontal ? box.Width() : box.Height();
    std::vector<uint32_t> ramp(static_cast<size_t>(length));
    for (int k = 0; k < length; ++k) {
        // t stays below 1, so the ramp stops one step short of `last`. Over 4 pixels t is 0, 0.25,
        // 0.5 and 0.75, and a channel going from 0 to 65535 gives the bytes 0, 63, 127 and 191.
        const double t = static_cast<double>(k) / length;
        ramp[static_cast<size_t>(k)] = Value(
            surface, Channels{first.r + (last.r - first.r) * t, first.g + (last.g - first.g) * t,
                              first.b + (last.b - first.b) * t, first.a + (last.a - first.a) * t});
    }
    qx::raster::Region clipped{qx::raster::Region(box)};
    IntersectVisible(dc, &clipped);
    const bool direct = surface.BitsPerPixel() == 32;
    for (const pixman_box32_t& b : clipped.Boxes()) {
        const int x0 = std::max(b.x1, -dc.origin.x);
        const int x1 = std::min(b.x2, surface.Width() - dc.origin.x);
        for (int y = b.y1; y < b.y2; ++y) {
            const int sy = y + dc.origin.y;
            // Besides lines off the surface this drops empty spans, so the copy and fill below
            // never get a reversed range.
            if (sy < 0 || sy >= surface.Height() || x0 >= x1) continue;
            if (direct) {
                auto* row = reinterpret_cast<uint32_t*>(surface.Row(sy)) + dc.origin.x;
                if (horizontal) {
                    // Indexed from the left edge of the whole box, not of the clipped part, so
                    // clipping does not shift the colours: with box.left 10 and x0 15 the copy
                    // starts at ramp[5].
                    std::copy(&ramp[static_cast<size_t>(x0 - box.left)],
                              &ramp[static_cast<size_t>(x1 - box.left)], row + x0);
                } else {
                    // Shading downwards gives the whole line a single value.
                    std::fill(row + x0, row + x1, ramp[static_cast<size_t>(y - box.top)]);
                }
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                surface.Set(x + dc.origin.x, sy,
                            ramp[static_cast<size_t>(horizontal ? x - box.left : y - box.top)]);
            }
        }
    }
}

}  // namespace

// Under the GDI lock, the arguments and all mesh indices are checked before anything is painted,
// so a bad index in the last element leaves the surface unchanged. Elements are then painted in
// mesh order, later ones over earlier ones. A `meshCount` of 0 succeeds without painting, but
// `mesh` must still not be null.
QX_PLATFORM_API BOOL WINAPI GradientFill(HDC handle, PTRIVERTEX vertices, ULONG vertexCount,
                                         void* mesh, ULONG meshCount, ULONG mode) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr || vertices == nullptr || mesh == nullptr || vertexCount == 0 ||
        mode > GRADIENT_FILL_TRIANGLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // This failure sets no last error here, unlike the argument checks.
    if (!dc->Surface().Valid()) return FALSE;
    if (mode == GRADIENT_FILL_TRIANGLE) {
        const auto* triangles = static_cast<const GRADIENT_TRIANGLE*>(mesh);
        // A pass of its own, so that no triangle is drawn before all indices are known to be in
        // range.
        for (ULONG i = 0; i < meshCount; ++i) {
            const ULONG index[3] = {triangles[i].Vertex1, triangles[i].Vertex2,
                                    triangles[i].Vertex3};
            if (index[0] >= vertexCount || index[1] >= vertexCount || index[2] >= vertexCount) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
        }
        for (ULONG i = 0; i < meshCount; ++i) {
            const ULONG index[3] = {triangles[i].Vertex1, triangles[i].Vertex2,
                                    triangles[i].Vertex3};
            qx::raster::PointD p[3];
            Channels c[3];
            for (int k = 0; k < 3; ++k) {
                // The shading is computed between device points, so the mapping of the device
                // context is already in the gradient.
                const POINT d = ToDevicePoint(*dc, vertices[index[k]].x, vertices[index[k]].y);
                p[k] = qx::raster::PointD{static_cast<double>(d.x), static_cast<double>(d.y)};
                c[k] = Of(vertices[index[k]]);
            }
            // Twice the signed area of the triangle: corners (0,0), (10,0) and (0,10) give 100.
            // Its sign depends on the order of the corners and cancels out in the weights.
            const double det =
                (p[1].y - p[2].y) * (p[0].x - p[2].x) + (p[2].x - p[1].x) * (p[0].y - p[2].y);
            // Corners on one line enclose no area and would divide by zero below; the triangle is
            // skipped and the call still succeeds.
            if (det == 0) continue;
            const qx::raster::Region area =
                qx::raster::RasterizeFill({qx::raster::Figure{{p[0], p[1], p[2]}, true}},
                                          qx::raster::FillRule::Winding, DrawLimit(*dc));
            // Barycentric weights change linearly in x and y: so do the channels.
            const double w0x = (p[1].y - p[2].y) / det, w0y = (p[2].x - p[1].x) / det;
            // The third weight is 1 - w0 - w1, so two sets of slopes are enough. In the example
            // above w0x is -0.1 and w1x is 0.1: a step right takes a tenth from the first corner
            // and gives it to the second.
            const double w1x = (p[2].y - p[0].y) / det, w1y = (p[0].x - p[2].x) / det;
            // A channel is c2 + w0 * (c0 - c2) + w1 * (c1 - c2), so its slope along an axis is the
            // same sum with the slopes of the weights. With red 65535 at the second corner and 0
            // at the others, the example rises by 6553.5 per pixel to the right.
            const auto along = [&](double wa, double wb) {
                return Channels{wa * (c[0].r - c[2].r) + wb * (c[1].r - c[2].r),
                                wa * (c[0].g - c[2].g) + wb * (c[1].g - c[2].g),
                                wa * (c[0].b - c[2].b) + wb * (c[1].b - c[2].b),
                                wa * (c[0].a - c[2].a) + wb * (c[1].a - c[2].a)};
            };
            // `base` starts at zero because finding it needs the slopes set here.
            PlaneShade shade{{}, along(w0x, w1x), along(w0y, w1y)};
            // At the third corner both weights are 0: its colour.
            shade.base = Add(Add(c[2], shade.dx, -p[2].x), shade.dy, -p[2].y);
            // One corner with a non-zero alpha is enough to have the interpolated alpha written
            // over the destination's.
            PaintShaded(*dc, area, shade, c[0].a == 0 && c[1].a == 0 && c[2].a == 0);
        }
        return TRUE;
    }
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    // The same check-before-painting pass as for triangles.
    for (ULONG i = 0; i < meshCount; ++i) {
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    const bool horizontal = mode == GRADIENT_FILL_RECT_H;
    for (ULONG i = 0; i < meshCount; ++i) {
        const TRIVERTEX& a = vertices[rects[i].UpperLeft];
        const TRIVERTEX& b = vertices[rects[i].LowerRight];
        const POINT pa = ToDevicePoint(*dc, a.x, a.y);
        const POINT pb = ToDevicePoint(*dc, b.x, b.y);
        // The colour of the vertex on the left (or top) starts the ramp whatever their order.
        const bool swapped = horizontal ? pb.x < pa.x : pb.y < pa.y;
        // Shading across with the vertices at x = 50 and x = 10 counts as swapped, so the ramp
        // starts at 10 with the second vertex's colour. Only the shading axis decides; the order
        // along the other axis does not matter.
        const Channels first = Of(swapped ? b : a);
        const Channels last = Of(swapped ? a : b);
        // The minimum and maximum accept the two corners in whatever order they come, including
        // after a mirroring transform.
        const qx::raster::Box box{std::min(pa.x, pb.x), std::min(pa.y, pb.y), std::max(pa.x, pb.x),
                                  std::max(pa.y, pb.y)};
        // A rectangle without width or height paints nothing and is not an error.
        if (box.Empty()) continue;
        PaintRamp(*dc, box, horizontal, first, last);
    }
    return TRUE;
}
