// Region handles: creation from rectangles, round rectangles, ellipses and polygons,
// combination, queries, and painting them on a DC.
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

#include "platform/raster/shape_raster.h"
#include "platform/win32/gdi_draw.h"
#include "platform/win32/gdi_regions.h"
#include "platform/win32/kernel.h"

namespace qx::gdi {

// The region-creating calls end here: the region is moved into a new object that the handle table
// owns. An empty region gets a handle like any other.
HRGN MakeRegion(raster::Region region) {
    auto object = std::make_unique<RegionObject>();
    object->region = std::move(region);
    return static_cast<HRGN>(AddObject(std::move(object)));
}

// Null for an unknown handle and for a handle of another kind of object. The pointer is to be used
// under GdiLock.
RegionObject* FindRegion(HRGN handle) {
    return FindAs<RegionObject>(static_cast<HGDIOBJ>(handle), ObjectKind::Region);
}

int RegionKind(const raster::Region& region) {
    switch (region.GetKind()) {
        case raster::Region::Kind::Null:
            return NULLREGION;
        case raster::Region::Kind::Simple:
            return SIMPLEREGION;
        case raster::Region::Kind::Complex:
            return COMPLEXREGION;
    }
    return ERROR;
}

// Works on a copy, so the region object keeps its logical coordinates and can be painted again
// under another mapping.
raster::Region RegionToDevice(const DcObject& dc, const raster::Region& region) {
    const Matrix m = LogicalToDevice(dc);
    // A pure shift by whole pixels moves the region exactly. A shift such as 0.5 must not come
    // this way, as the integer casts below would drop the fraction.
    if (m.m11 == 1 && m.m22 == 1 && m.m12 == 0 && m.m21 == 0 && m.dx == std::floor(m.dx) &&
        m.dy == std::floor(m.dy)) {
        raster::Region moved(region);
        moved.Offset(static_cast<int32_t>(m.dx), static_cast<int32_t>(m.dy));
        return moved;
    }
    // Scaled (or turned) mappings take each band's mapped bounding box.
    std::vector<raster::Box> boxes;
    for (const pixman_box32_t& b : region.Boxes()) {
        const raster::PointD p = m.Apply(b.x1, b.y1);
        const raster::PointD q = m.Apply(b.x2, b.y2);
        // Min and max are needed because a mirrored axis swaps the corners: with y scaled by -1, a
        // band from 10 to 20 maps to -10 and -20 and is stored as -20 to -10. Edges are rounded
        // one by one, so under plain scaling bands that share an edge still share it: at scale
        // 1.5, 1 to 3 becomes 1.5 to 4.5 and then 2 to 5.
        boxes.push_back(raster::Box{static_cast<int32_t>(std::lround(std::min(p.x, q.x))),
                                    static_cast<int32_t>(std::lround(std::min(p.y, q.y))),
                                    static_cast<int32_t>(std::lround(std::max(p.x, q.x))),
                                    static_cast<int32_t>(std::lround(std::max(p.y, q.y)))});
    }
    return raster::Region(boxes);
}

}  // namespace qx::gdi

using namespace qx::gdi;
using qx::raster::Box;
using qx::raster::Figure;
using qx::raster::Region;

namespace {

// Accepts the corners in any order, so left <= right and top <= bottom hold for the result.
Box NormalBox(int left, int top, int right, int bottom) {
    return Box{std::min(left, right), std::min(top, bottom), std::max(left, right),
               std::max(top, bottom)};
}

// A region of a filled outline whose corner-to-corner box is `box` (continuous coordinates,
// so the right and bottom edge are left out like a rectangle's).
HRGN RoundedRegion(const Box& box, double rx, double ry) {
    // A box without area gives a valid handle to an empty region, not a failure.
    if (box.Empty()) return MakeRegion(Region());
    // Radii stop at half the box, so opposite corners meet but never overlap: in a box 40 wide, a
    // radius of 30 becomes 20.
    rx = std::min(rx, box.Width() / 2.0);
    ry = std::min(ry, box.Height() / 2.0);
    const double pi = std::numbers::pi;
    Figure figure;
    figure.closed = true;
    const double l = box.left, t = box.top, r = box.right, b = box.bottom;
    // Four quarter arcs go round the corners: top right, top left, bottom left, bottom right.
    // Their order matters, because the straight sides are just the joins between the end of one
    // arc and the start of the next, and the closed flag joins the last to the first.
    qx::raster::Ellipse{r - rx, t + ry, rx, ry}.AppendArc(0, pi / 2, &figure.points);
    qx::raster::Ellipse{l + rx, t + ry, rx, ry}.AppendArc(pi / 2, pi / 2, &figure.points);
    qx::raster::Ellipse{l + rx, b - ry, rx, ry}.AppendArc(pi, pi / 2, &figure.points);
    qx::raster::Ellipse{r - rx, b - ry, rx, ry}.AppendArc(3 * pi / 2, pi / 2, &figure.points);
    return MakeRegion(qx::raster::RasterizeFill({figure}, qx::raster::FillRule::Winding, box));
}

DcObject* LockedDc(HDC handle) {
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

}  // namespace

QX_PLATFORM_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
    std::lock_guard lock(GdiLock());
    return MakeRegion(Region(NormalBox(left, top, right, bottom)));
}

QX_PLATFORM_API HRGN WINAPI CreateRectRgnIndirect(const RECT* rect) {
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

QX_PLATFORM_API HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int width,
                                               int height) {
    std::lock_guard lock(GdiLock());
    // Width and height are those of the whole corner ellipse, hence the halving: 20 gives a radius
    // of 10. The sign is ignored.
    return RoundedRegion(NormalBox(left, top, right, bottom), std::abs(width) / 2.0,
                         std::abs(height) / 2.0);
}

QX_PLATFORM_API HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom) {
    std::lock_guard lock(GdiLock());
    const Box box = NormalBox(left, top, right, bottom);
    // With radii of half the box the four arc centres coincide, so the arcs form one ellipse with
    // no straight sides.
    return RoundedRegion(box, box.Width() / 2.0, box.Height() / 2.0);
}

QX_PLATFORM_API HRGN WINAPI CreateEllipticRgnIndirect(const RECT* rect) {
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// `points` is one flat array that `counts` cuts into polygons: with counts 3 and 4, the second
// polygon uses points 3 to 6. The coordinates are taken as they are, with no DC mapping.
QX_PLATFORM_API HRGN WINAPI CreatePolyPolygonRgn(const POINT* points, const INT* counts,
                                                 int polygons, int fillMode) {
    std::lock_guard lock(GdiLock());
    if (points == nullptr || counts == nullptr || polygons <= 0 ||
        (fillMode != ALTERNATE && fillMode != WINDING)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<Figure> figures;
    size_t offset = 0;
    for (int i = 0; i < polygons; ++i) {
        // Checked before the count is cast to size_t, where a negative value would become huge.
        // The figures gathered so far are dropped and no handle is made.
        if (counts[i] < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        Figure figure;
        figure.closed = true;
        for (int j = 0; j < counts[i]; ++j) {
            figure.points.push_back({static_cast<double>(points[offset + j].x),
                                     static_cast<double>(points[offset + j].y)});
        }
        // Advances for skipped polygons as well; otherwise the polygons after one with fewer than
        // three points would read the wrong points.
        offset += static_cast<size_t>(counts[i]);
        if (figure.points.size() >= 3) figures.push_back(std::move(figure));
    }
    // The polygons are filled in one call, so the fill rule works across them: under ALTERNATE, a
    // square inside a larger square leaves a hole.
    return MakeRegion(qx::raster::RasterizeFill(
        figures,
        fillMode == WINDING ? qx::raster::FillRule::Winding : qx::raster::FillRule::EvenOdd,
        PathLimit()));
}

QX_PLATFORM_API HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // The address of the single count serves as a one-element array.
    return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

QX_PLATFORM_API int WINAPI CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode) {
    std::lock_guard lock(GdiLock());
    RegionObject* target = FindRegion(dest);
    RegionObject* first = FindRegion(source1);
    // RGN_COPY never looks at source2, so it may be null or stale in that mode.
    RegionObject* second = mode == RGN_COPY ? nullptr : FindRegion(source2);
    if (target == nullptr || first == nullptr || (mode != RGN_COPY && second == nullptr) ||
        mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // The result is built in a copy because dest may also be a source. In CombineRgn(a, b, a,
    // RGN_DIFF), writing b into a first would destroy the region still to be subtracted.
    Region result(first->region);
    switch (mode) {
        case RGN_AND:
            result.Intersect(second->region);
            break;
        case RGN_OR:
            result.Unite(second->region);
            break;
        case RGN_XOR:
            result.Xor(second->region);
            break;
        case RGN_DIFF:
            result.Subtract(second->region);
            break;
        default:
            break;
    }
    target->region = std::move(result);
    // Tells an empty result (NULLREGION) apart from a failure (ERROR).
    return RegionKind(target->region);
}

QX_PLATFORM_API int WINAPI OffsetRgn(HRGN handle, int dx, int dy) {
    std::lock_guard lock(GdiLock());
    RegionObject* region = FindRegion(handle);
    if (region == nullptr) return ERROR;
    region->region.Offset(dx, dy);
    return RegionKind(region->region);
}

QX_PLATFORM_API int WINAPI GetRgnBox(HRGN handle, LPRECT box) {
    std::lock_guard lock(GdiLock());
    RegionObject* region = FindRegion(handle);
    if (region == nullptr || box == nullptr) return ERROR;
    const Box extents = region->region.Extents();
    *box = RECT{extents.left, extents.top, extents.right, extents.bottom};
    return RegionKind(region->region);
}

QX_PLATFORM_API BOOL WINAPI SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
    std::lock_guard lock(GdiLock());
    RegionObject* region = FindRegion(handle);
    if (region == nullptr) return FALSE;
    // Replaces the contents in place, so the handle stays the same.
    region->region.SetBox(NormalBox(left, top, right, bottom));
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI PtInRegion(HRGN handle, int x, int y) {
    std::lock_guard lock(GdiLock());
    RegionObject* region = FindRegion(handle);
    // An unknown handle gives the same answer as a point outside the region.
    return region != nullptr && region->region.Contains(x, y) ? TRUE : FALSE;
}

QX_PLATFORM_API BOOL WINAPI RectInRegion(HRGN handle, const RECT* rect) {
    std::lock_guard lock(GdiLock());
    RegionObject* region = FindRegion(handle);
    if (region == nullptr || rect == nullptr) return FALSE;
    // Normalised first, so a rectangle with swapped edges tests the same area.
    return region->region.Overlaps(NormalBox(rect->left, rect->top, rect->right, rect->bottom))
               ? TRUE
               : FALSE;
}

QX_PLATFORM_API BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
    std::lock_guard lock(GdiLock());
    RegionObject* first = FindRegion(a);
    RegionObject* second = FindRegion(b);
    // ERROR is 0, so callers see the same value as for two regions that differ.
    if (first == nullptr || second == nullptr) return ERROR;
    return first->region == second->region ? TRUE : FALSE;
}

QX_PLATFORM_API DWORD WINAPI GetRegionData(HRGN handle, DWORD size, LPRGNDATA data) {
    std::lock_guard lock(GdiLock());
    RegionObject* region = FindRegion(handle);
    if (region == nullptr) return 0;
    const auto boxes = region->region.Boxes();
    // The header is followed by one RECT per box: with a 32-byte header and 16-byte RECTs, three
    // boxes need 80 bytes.
    const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + boxes.size() * sizeof(RECT));
    // A null buffer asks for the size, so it is answered before `size` is compared.
    if (data == nullptr) return needed;
    if (size < needed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Box extents = region->region.Extents();
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(boxes.size());
    data->rdh.nRgnSize = static_cast<DWORD>(boxes.size() * sizeof(RECT));
    data->rdh.rcBound = RECT{extents.left, extents.top, extents.right, extents.bottom};
    auto* out = reinterpret_cast<uint8_t*>(data) + sizeof(RGNDATAHEADER);
    for (const pixman_box32_t& b : boxes) {
        // Built member by member, so the output does not depend on pixman's box having the layout
        // of RECT.
        const RECT r{b.x1, b.y1, b.x2, b.y2};
        std::memcpy(out, &r, sizeof(r));
        out += sizeof(r);
    }
    return needed;
}

QX_PLATFORM_API BOOL WINAPI FillRgn(HDC handle, HRGN regionHandle, HBRUSH brushHandle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    RegionObject* region = FindRegion(regionHandle);
    BrushObject* brush = FindAs<BrushObject>(static_cast<HGDIOBJ>(brushHandle), ObjectKind::Brush);
    if (dc == nullptr || region == nullptr || brush == nullptr) return FALSE;
    // The region is in logical coordinates and is mapped with the DC's mapping at the time of the
    // call.
    FillWithBrush(*dc, RegionToDevice(*dc, region->region), brush);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI PaintRgn(HDC handle, HRGN regionHandle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    RegionObject* region = FindRegion(regionHandle);
    if (dc == nullptr || region == nullptr) return FALSE;
    // Same as FillRgn, but with the brush selected in the DC.
    FillWithBrush(*dc, RegionToDevice(*dc, region->region), dc->state.brush);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI FrameRgn(HDC handle, HRGN regionHandle, HBRUSH brushHandle, int width,
                                     int height) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    RegionObject* region = FindRegion(regionHandle);
    BrushObject* brush = FindAs<BrushObject>(static_cast<HGDIOBJ>(brushHandle), ObjectKind::Brush);
    if (dc == nullptr || region == nullptr || brush == nullptr || width <= 0 || height <= 0)
        return FALSE;
    const Region device = RegionToDevice(*dc, region->region);
    // The frame is what the region loses when shrunk by width across and height down.
    Region inner(device);
    // A pixel stays in `inner` only if its neighbours up to `width` away on both sides are in the
    // region: a box from 0 to 10 with width 2 leaves 2 to 8. Every distance is tried, since a
    // single shift by the full width could jump over a narrow gap. The cap of 4096 bounds the work
    // for huge widths.
    for (int dx = 1; dx <= std::min(width, 4096); ++dx) {
        for (int sign : {-1, 1}) {
            // Shifted from `device`, not from `inner`, so the steps do not add up.
            Region moved(device);
            moved.Offset(sign * dx, 0);
            inner.Intersect(moved);
        }
    }
    // Narrows the same `inner`, so a pixel has to pass both the horizontal and the vertical test.
    for (int dy = 1; dy <= std::min(height, 4096); ++dy) {
        for (int sign : {-1, 1}) {
            Region moved(device);
            moved.Offset(0, sign * dy);
            inner.Intersect(moved);
        }
    }
    Region frame(device);
    // Where the shape is too thin for anything to remain inside, it is painted whole: a box 3 wide
    // with width 2 has an empty inner part.
    frame.Subtract(inner);
    FillWithBrush(*dc, frame, brush);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI InvertRgn(HDC handle, HRGN regionHandle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    RegionObject* region = FindRegion(regionHandle);
    if (dc == nullptr || region == nullptr) return FALSE;
    // R2_NOT inverts what is already on the surface, so the colour of the solid paint does not
    // matter.
    PaintArea(*dc, RegionToDevice(*dc, region->region), qx::raster::Paint::Solid(0), R2_NOT);
    return TRUE;
}
