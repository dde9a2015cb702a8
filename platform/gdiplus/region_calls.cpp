// The region calls of the flat interface.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/region_tree.h"
#include "platform/gdiplus/render.h"
#include "platform/gdiplus/startup.h"
#include "platform/win32/gdi.h"

using namespace qx::gdip;

namespace {

// A range test is enough because the combine modes are consecutive values, from Replace to
// Complement.
bool ValidMode(CombineMode mode) {
    return mode >= CombineModeReplace && mode <= CombineModeComplement;
}

// The common end of every region constructor: it checks the output pointer and that GDI+ is
// started, then moves the tree into a new object. `region` is written just on success, and the
// caller then owns the object and frees it with GdipDeleteRegion.
GpStatus Make(RegionTree tree, GpRegion** region) {
    if (region == nullptr) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    RegionImpl* r = MakeObject<RegionImpl>();
    if (r == nullptr) return OutOfMemory;
    r->root = std::move(tree);
    *region = r;
    return Ok;
}

// Builds a new root instead of editing the old one, so other regions that share nodes with this
// one do not change. This also lets a region be combined with itself.
GpStatus CombineWith(GpRegion* region, const RegionTree& other, CombineMode mode) {
    if (region == nullptr || !ValidMode(mode)) return InvalidParameter;
    Impl(region)->root = CombineTrees(Impl(region)->root, other, mode);
    return Ok;
}

// The region's pixels in device space of `graphics` within its bounds.
qx::raster::Region Pixels(const RegionTree& tree, const GraphicsImpl& g) {
    const Affine m = WorldToDevice(g);
    // The transformed copy serves for the bounds alone. RegionPixels gets the original tree
    // together with the matrix, so the transform is not applied twice.
    const GpRectF b = TreeBounds(TransformTree(tree, m));
    // The bounds are rounded outwards and widened by one pixel on each side, which leaves room for
    // the pixel offset to shift the edges. Device x from 2.3 to 6.8 becomes the limit 1 to 8.
    const qx::raster::Box limit{static_cast<int32_t>(std::floor(b.X)) - 1,
                                static_cast<int32_t>(std::floor(b.Y)) - 1,
                                static_cast<int32_t>(std::ceil(b.X + b.Width)) + 1,
                                static_cast<int32_t>(std::ceil(b.Y + b.Height)) + 1};
    return RegionPixels(tree, m, PixelOffset(g), limit);
}

}  // namespace

QX_GDIP GdipCreateRegion(GpRegion** region) {
    return Make(InfiniteTree(), region);
}

QX_GDIP GdipCreateRegionRect(const GpRectF* rect, GpRegion** region) {
    if (rect == nullptr) return InvalidParameter;
    return Make(RectTree(*rect), region);
}

QX_GDIP GdipCreateRegionRectI(const GpRect* rect, GpRegion** region) {
    if (rect == nullptr) return InvalidParameter;
    const GpRectF r{static_cast<REAL>(rect->X), static_cast<REAL>(rect->Y),
                    static_cast<REAL>(rect->Width), static_cast<REAL>(rect->Height)};
    return Make(RectTree(r), region);
}

QX_GDIP GdipCreateRegionPath(GpPath* path, GpRegion** region) {
    if (path == nullptr) return InvalidParameter;
    return Make(PathTree(Impl(path)->data), region);
}

// Reads the rectangles of a GDI region into a tree. The handle is not kept or deleted, so it stays
// the caller's.
QX_GDIP GdipCreateRegionHrgn(HRGN hrgn, GpRegion** region) {
    if (hrgn == nullptr || region == nullptr) return InvalidParameter;
    // With no buffer, GetRegionData returns the number of bytes needed, or 0 on failure, which the
    // next test also catches.
    const DWORD size = GetRegionData(hrgn, 0, nullptr);
    if (size < sizeof(RGNDATAHEADER)) return InvalidParameter;
    std::vector<uint8_t> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (GetRegionData(hrgn, size, data) == 0) return GenericError;
    const auto* rects = reinterpret_cast<const RECT*>(buffer.data() + sizeof(RGNDATAHEADER));
    if (data->rdh.nCount == 0) return Make(EmptyTree(), region);
    PathData path;
    // All the rectangles are wound the same way, so winding fill covers each of them.
    path.fill = FillModeWinding;
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        const RECT& r = rects[i];
        const GpRectF f{static_cast<REAL>(r.left), static_cast<REAL>(r.top),
                        static_cast<REAL>(r.right - r.left), static_cast<REAL>(r.bottom - r.top)};
        // A single rectangle stays a rectangle node, which TransformTree can keep as one under
        // axis-aligned transforms. Two or more become one path with a closed four-point figure for
        // each.
        if (data->rdh.nCount == 1) return Make(RectTree(f), region);
        const GpPointF corners[4] = {{f.X, f.Y},
                                     {f.X + f.Width, f.Y},
                                     {f.X + f.Width, f.Y + f.Height},
                                     {f.X, f.Y + f.Height}};
        for (int k = 0; k < 4; ++k) {
            path.points.push_back(corners[k]);
            // The first corner starts a new figure and the last one closes it. Without these flags
            // the rectangles would be joined into one outline.
            path.types.push_back(k == 0   ? PathPointTypeStart
                                 : k == 3 ? PathPointTypeLine | PathPointTypeCloseSubpath
                                          : PathPointTypeLine);
        }
    }
    return Make(PathTree(path), region);
}

QX_GDIP GdipCloneRegion(GpRegion* region, GpRegion** clone) {
    if (region == nullptr) return InvalidParameter;
    // The clone shares the tree, not a copy of it. That works because later calls on either region
    // replace its own root and leave the shared nodes alone.
    return Make(Impl(region)->root, clone);
}

QX_GDIP GdipDeleteRegion(GpRegion* region) {
    if (region == nullptr) return InvalidParameter;
    FreeObject(Impl(region));
    return Ok;
}

QX_GDIP GdipSetInfinite(GpRegion* region) {
    if (region == nullptr) return InvalidParameter;
    // Replaces this region's root only, so a clone made earlier keeps its shape.
    Impl(region)->root = InfiniteTree();
    return Ok;
}

QX_GDIP GdipSetEmpty(GpRegion* region) {
    if (region == nullptr) return InvalidParameter;
    Impl(region)->root = EmptyTree();
    return Ok;
}

QX_GDIP GdipCombineRegionRect(GpRegion* region, const GpRectF* rect, CombineMode mode) {
    if (rect == nullptr) return InvalidParameter;
    return CombineWith(region, RectTree(*rect), mode);
}

QX_GDIP GdipCombineRegionRectI(GpRegion* region, const GpRect* rect, CombineMode mode) {
    if (rect == nullptr) return InvalidParameter;
    const GpRectF r{static_cast<REAL>(rect->X), static_cast<REAL>(rect->Y),
                    static_cast<REAL>(rect->Width), static_cast<REAL>(rect->Height)};
    return CombineWith(region, RectTree(r), mode);
}

QX_GDIP GdipCombineRegionPath(GpRegion* region, GpPath* path, CombineMode mode) {
    if (path == nullptr) return InvalidParameter;
    return CombineWith(region, PathTree(Impl(path)->data), mode);
}

QX_GDIP GdipCombineRegionRegion(GpRegion* region, GpRegion* other, CombineMode mode) {
    if (other == nullptr) return InvalidParameter;
    // The other region's tree becomes shared, and later changes to that region do not reach this
    // one.
    return CombineWith(region, Impl(other)->root, mode);
}

QX_GDIP GdipTranslateRegion(GpRegion* region, REAL dx, REAL dy) {
    if (region == nullptr) return InvalidParameter;
    // The move is worked into new nodes at once; no separate offset is stored with the region.
    Impl(region)->root = TransformTree(Impl(region)->root, Affine::Translation(dx, dy));
    return Ok;
}

QX_GDIP GdipTranslateRegionI(GpRegion* region, INT dx, INT dy) {
    return GdipTranslateRegion(region, static_cast<REAL>(dx), static_cast<REAL>(dy));
}

QX_GDIP GdipTransformRegion(GpRegion* region, GpMatrix* matrix) {
    if (region == nullptr || matrix == nullptr) return InvalidParameter;
    // The matrix is applied now, so changing it afterwards has no effect on the region.
    Impl(region)->root = TransformTree(Impl(region)->root, Impl(matrix)->value);
    return Ok;
}

// The result depends on the graphics: the region is turned into pixels under its transform, and
// the extents of those pixels are mapped back to world units. An infinite region skips this and
// returns the fixed bounds from TreeBounds.
QX_GDIP GdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, GpRectF* rect) {
    if (region == nullptr || graphics == nullptr || rect == nullptr) return InvalidParameter;
    const RegionTree& tree = Impl(region)->root;
    if (IsInfiniteTree(tree)) {
        *rect = TreeBounds(tree);
        return Ok;
    }
    // Bounds of what the region covers, to the pixel, in world units.
    const GraphicsImpl& g = *Impl(graphics);
    const qx::raster::Region pixels = Pixels(tree, g);
    // An empty result is answered before the matrix is inverted, so it succeeds even where the
    // transform has no inverse.
    if (pixels.Empty()) {
        *rect = GpRectF{0, 0, 0, 0};
        return Ok;
    }
    const qx::raster::Box e = pixels.Extents();
    const double off = PixelOffset(g);
    const Affine m = WorldToDevice(g);
    if (!m.Invertible()) return InvalidParameter;
    double x0, y0, x1, y1;
    // Pixel coordinates are device coordinates plus the offset, so the offset is taken off before
    // going back to world units. With an offset of 0.5 the two terms cancel, and extents 0 to 10
    // map from device 0 to 10. The corners may swap under a mirroring transform, hence the min and
    // fabs below.
    m.Inverse().Apply(e.left + 0.5 - off, e.top + 0.5 - off, &x0, &y0);
    m.Inverse().Apply(e.right + 0.5 - off, e.bottom + 0.5 - off, &x1, &y1);
    *rect = GpRectF{static_cast<REAL>(std::min(x0, x1)), static_cast<REAL>(std::min(y0, y1)),
                    static_cast<REAL>(std::fabs(x1 - x0)), static_cast<REAL>(std::fabs(y1 - y0))};
    return Ok;
}

QX_GDIP GdipGetRegionBoundsI(GpRegion* region, GpGraphics* graphics, GpRect* rect) {
    if (rect == nullptr) return InvalidParameter;
    // The local rectangle keeps the caller's untouched on failure. Position and size are rounded
    // separately, halves away from zero, so x 2.5 and width 3.4 become 3 and 3.
    GpRectF r{};
    const GpStatus status = GdipGetRegionBounds(region, graphics, &r);
    if (status != Ok) return status;
    *rect = GpRect{static_cast<INT>(std::lround(r.X)), static_cast<INT>(std::lround(r.Y)),
                   static_cast<INT>(std::lround(r.Width)), static_cast<INT>(std::lround(r.Height))};
    return Ok;
}

QX_GDIP GdipGetRegionHRgn(GpRegion* region, GpGraphics* graphics, HRGN* hrgn) {
    if (region == nullptr || hrgn == nullptr) return InvalidParameter;
    // An infinite region has no GDI form: the answer is a null handle.
    if (IsInfiniteTree(Impl(region)->root)) {
        *hrgn = nullptr;
        return Ok;
    }
    // Without a graphics, a default-constructed one supplies the transform and pixel offset.
    GraphicsImpl identity;
    const GraphicsImpl& g = graphics != nullptr ? *Impl(graphics) : identity;
    const qx::raster::Region pixels = Pixels(Impl(region)->root, g);
    // Starts from an empty GDI region. A region that covers no pixels therefore gives a valid
    // empty handle, which callers can tell from the null handle of an infinite one.
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    if (result == nullptr) return OutOfMemory;
    for (const pixman_box32_t& b : pixels.Boxes()) {
        HRGN part = CreateRectRgn(b.x1, b.y1, b.x2, b.y2);
        if (part == nullptr) {
            // On failure the partly built region is released and the caller's handle is left
            // unwritten.
            DeleteObject(result);
            return OutOfMemory;
        }
        CombineRgn(result, result, part, RGN_OR);
        // CombineRgn copies the shape into `result`, so each part is deleted straight away. The
        // caller owns the final handle.
        DeleteObject(part);
    }
    *hrgn = result;
    return Ok;
}

// Empty means that no pixel is covered under this graphics, so a sliver too thin to cover a pixel
// counts as empty, and the answer can change with the transform. The infinite test comes first and
// saves drawing the region.
QX_GDIP GdipIsEmptyRegion(GpRegion* region, GpGraphics* graphics, BOOL* result) {
    if (region == nullptr || graphics == nullptr || result == nullptr) return InvalidParameter;
    const RegionTree& tree = Impl(region)->root;
    *result = !IsInfiniteTree(tree) && Pixels(tree, *Impl(graphics)).Empty() ? TRUE : FALSE;
    return Ok;
}

// The answer comes from the kind of the root node; the graphics must be given but its transform is
// not used.
QX_GDIP GdipIsInfiniteRegion(GpRegion* region, GpGraphics* graphics, BOOL* result) {
    if (region == nullptr || graphics == nullptr || result == nullptr) return InvalidParameter;
    *result = IsInfiniteTree(Impl(region)->root) ? TRUE : FALSE;
    return Ok;
}

// Draws the region into a single pixel and looks whether it was covered. For the point (10, 20)
// the tree is moved by (-10, -20), and the 0.5 offset then puts that point at (0.5, 0.5). The
// graphics is not used, so the point is in the region's own units.
QX_GDIP GdipIsVisibleRegionPoint(GpRegion* region, REAL x, REAL y, GpGraphics*, BOOL* result) {
    if (region == nullptr || result == nullptr) return InvalidParameter;
    // The point becomes the centre of pixel (0, 0).
    const qx::raster::Region hit = RegionPixels(Impl(region)->root, Affine::Translation(-x, -y),
                                                0.5, qx::raster::Box{0, 0, 1, 1});
    *result = hit.Empty() ? FALSE : TRUE;
    return Ok;
}

QX_GDIP GdipIsVisibleRegionPointI(GpRegion* region, INT x, INT y, GpGraphics* graphics,
                                  BOOL* result) {
    return GdipIsVisibleRegionPoint(region, static_cast<REAL>(x), static_cast<REAL>(y), graphics,
                                    result);
}
