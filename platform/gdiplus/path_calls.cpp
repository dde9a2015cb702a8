// The path calls of the flat interface.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/path_geometry.h"
#include "platform/gdiplus/path_outline.h"
#include "platform/gdiplus/startup.h"

using namespace qx::gdip;

namespace {

bool ValidFill(GpFillMode fill) {
    return fill == FillModeAlternate || fill == FillModeWinding;
}

// Lets the integer calls reuse the floating-point ones. A negative count gives an empty vector,
// but `points` must be valid for a positive one. INT values beyond 24 bits can lose their low
// digits in a REAL.
std::vector<GpPointF> ToFloat(const GpPoint* points, INT count) {
    std::vector<GpPointF> out(static_cast<size_t>(std::max(count, 0)));
    for (INT i = 0; i < count; ++i) {
        out[i] = GpPointF{static_cast<REAL>(points[i].X), static_cast<REAL>(points[i].Y)};
    }
    return out;
}

// Runs `add` on the path, keeping it unchanged when memory runs out.
template <typename Add>
GpStatus Edit(GpPath* path, Add add) {
    if (path == nullptr) return InvalidParameter;
    PathImpl& p = *Impl(path);
    const PathImpl before = p;
    try {
        PathBuilder builder(p);
        return add(builder);
    } catch (...) {
        // Some points may have been appended before the exception came, so points, types and the
        // start-of-figure state are put back together.
        p = before;
        return OutOfMemory;
    }
}

}  // namespace

QX_GDIP GdipCreatePath(GpFillMode fill, GpPath** path) {
    if (path == nullptr || !ValidFill(fill)) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    PathImpl* p = MakeObject<PathImpl>();
    if (p == nullptr) return OutOfMemory;
    p->data.fill = fill;
    *path = p;
    return Ok;
}

// The type bytes are copied without a check that they form a valid sequence. A null `path` or a
// bad fill mode is caught by GdipCreatePath, before `*path` is read.
QX_GDIP GdipCreatePath2(const GpPointF* points, const BYTE* types, INT count, GpFillMode fill,
                        GpPath** path) {
    if (points == nullptr || types == nullptr || count < 0) return InvalidParameter;
    const GpStatus status = GdipCreatePath(fill, path);
    if (status != Ok) return status;
    PathImpl* p = Impl(*path);
    try {
        p->data.points.assign(points, points + count);
        p->data.types.assign(types, types + count);
    } catch (...) {
        // The empty path was already handed to the caller, so it is freed and the pointer cleared;
        // otherwise the caller would be left with a pointer to freed memory.
        GdipDeletePath(*path);
        *path = nullptr;
        return OutOfMemory;
    }
    // An empty path, or one whose last point closes its figure, makes the next segment begin a new
    // figure. With an open end the next segment continues from the last point.
    p->startFigure = count == 0 || (types[count - 1] & PathPointTypeCloseSubpath) != 0;
    return Ok;
}

// The copy takes the start-of-figure state too, so adding a segment to the clone has the same
// effect as adding it to the original.
QX_GDIP GdipClonePath(GpPath* path, GpPath** clone) {
    if (path == nullptr || clone == nullptr) return InvalidParameter;
    PathImpl* p = MakeObject<PathImpl>(*Impl(path));
    if (p == nullptr) return OutOfMemory;
    *clone = p;
    return Ok;
}

QX_GDIP GdipDeletePath(GpPath* path) {
    if (path == nullptr) return InvalidParameter;
    FreeObject(Impl(path));
    return Ok;
}

QX_GDIP GdipResetPath(GpPath* path) {
    if (path == nullptr) return InvalidParameter;
    PathImpl& p = *Impl(path);
    p.data.points.clear();
    p.data.types.clear();
    // A reset also drops the fill mode chosen at creation and goes back to alternate.
    p.data.fill = FillModeAlternate;
    p.startFigure = true;
    return Ok;
}

QX_GDIP GdipGetPointCount(GpPath* path, INT* count) {
    if (path == nullptr || count == nullptr) return InvalidParameter;
    *count = static_cast<INT>(Impl(path)->data.points.size());
    return Ok;
}

QX_GDIP GdipGetPathTypes(GpPath* path, BYTE* types, INT count) {
    if (path == nullptr || types == nullptr || count <= 0) return InvalidParameter;
    const auto& t = Impl(path)->data.types;
    // A larger buffer is accepted, and entries past the path's size are left untouched. A count of
    // zero was refused above even for an empty path, so callers should ask GdipGetPointCount
    // first.
    if (static_cast<size_t>(count) < t.size()) return InsufficientBuffer;
    std::copy(t.begin(), t.end(), types);
    return Ok;
}

QX_GDIP GdipGetPathPoints(GpPath* path, GpPointF* points, INT count) {
    if (path == nullptr || points == nullptr || count <= 0) return InvalidParameter;
    const auto& p = Impl(path)->data.points;
    if (static_cast<size_t>(count) < p.size()) return InsufficientBuffer;
    std::copy(p.begin(), p.end(), points);
    return Ok;
}

QX_GDIP GdipGetPathFillMode(GpPath* path, GpFillMode* fill) {
    if (path == nullptr || fill == nullptr) return InvalidParameter;
    *fill = Impl(path)->data.fill;
    return Ok;
}

QX_GDIP GdipSetPathFillMode(GpPath* path, GpFillMode fill) {
    if (path == nullptr || !ValidFill(fill)) return InvalidParameter;
    Impl(path)->data.fill = fill;
    return Ok;
}

QX_GDIP GdipGetPathLastPoint(GpPath* path, GpPointF* point) {
    if (path == nullptr || point == nullptr) return InvalidParameter;
    const auto& p = Impl(path)->data.points;
    if (p.empty()) return InvalidParameter;
    *point = p.back();
    return Ok;
}

QX_GDIP GdipStartPathFigure(GpPath* path) {
    if (path == nullptr) return InvalidParameter;
    // The current figure stays open and no point is added; only the next segment is affected.
    Impl(path)->startFigure = true;
    return Ok;
}

QX_GDIP GdipClosePathFigure(GpPath* path) {
    if (path == nullptr) return InvalidParameter;
    PathBuilder(*Impl(path)).Close();
    return Ok;
}

// Closes each figure in the path, not only the current one, by setting the close flag on the last
// point of every figure.
QX_GDIP GdipClosePathFigures(GpPath* path) {
    if (path == nullptr) return InvalidParameter;
    PathData& d = Impl(path)->data;
    for (size_t i = 0; i < d.types.size(); ++i) {
        // A figure ends at the end of the path or just before a start point. The types 0, 1, 1, 0,
        // 1 become 0, 1, 0x81, 0, 0x81. The mask is needed because flag bits share the byte with
        // the type.
        const bool last = i + 1 == d.types.size() ||
                          (d.types[i + 1] & PathPointTypePathTypeMask) == PathPointTypeStart;
        if (last) d.types[i] |= PathPointTypeCloseSubpath;
    }
    Impl(path)->startFigure = true;
    return Ok;
}

QX_GDIP GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2) {
    return Edit(path, [&](PathBuilder& b) {
        // The first point is a LineTo as well, with no separate move: the builder decides from the
        // path's state whether it begins a figure or is joined to the open one.
        b.LineTo(x1, y1);
        b.LineTo(x2, y2);
        return Ok;
    });
}

QX_GDIP GdipAddPathLineI(GpPath* path, INT x1, INT y1, INT x2, INT y2) {
    return GdipAddPathLine(path, static_cast<REAL>(x1), static_cast<REAL>(y1),
                           static_cast<REAL>(x2), static_cast<REAL>(y2));
}

QX_GDIP GdipAddPathLine2(GpPath* path, const GpPointF* points, INT count) {
    if (points == nullptr || count <= 0) return InvalidParameter;
    return Edit(path, [&](PathBuilder& b) {
        for (INT i = 0; i < count; ++i)
            b.LineTo(points[i].X, points[i].Y);
        return Ok;
    });
}

QX_GDIP GdipAddPathLine2I(GpPath* path, const GpPoint* points, INT count) {
    if (points == nullptr || count <= 0) return InvalidParameter;
    // The null test must come first, as the conversion reads the points.
    const std::vector<GpPointF> f = ToFloat(points, count);
    return GdipAddPathLine2(path, f.data(), count);
}

QX_GDIP GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL start,
                       REAL sweep) {
    // An arc needs a box with a real extent; a zero or negative size is refused before the path is
    // touched.
    if (width <= 0 || height <= 0) return InvalidParameter;
    return Edit(path, [&](PathBuilder& b) {
        b.Arc(x, y, width, height, start, sweep);
        return Ok;
    });
}

QX_GDIP GdipAddPathArcI(GpPath* path, INT x, INT y, INT width, INT height, REAL start, REAL sweep) {
    return GdipAddPathArc(path, static_cast<REAL>(x), static_cast<REAL>(y),
                          static_cast<REAL>(width), static_cast<REAL>(height), start, sweep);
}

QX_GDIP GdipAddPathBezier(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3,
                          REAL x4, REAL y4) {
    return Edit(path, [&](PathBuilder& b) {
        b.LineTo(x1, y1);
        b.Bezier(x2, y2, x3, y3, x4, y4);
        return Ok;
    });
}

QX_GDIP GdipAddPathBezierI(GpPath* path, INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4,
                           INT y4) {
    return GdipAddPathBezier(path, static_cast<REAL>(x1), static_cast<REAL>(y1),
                             static_cast<REAL>(x2), static_cast<REAL>(y2), static_cast<REAL>(x3),
                             static_cast<REAL>(y3), static_cast<REAL>(x4), static_cast<REAL>(y4));
}

QX_GDIP GdipAddPathBeziers(GpPath* path, const GpPointF* points, INT count) {
    // One start point and then three points for each curve, so 4, 7 and 10 are accepted while 5
    // and 6 are not.
    if (points == nullptr || count < 4 || (count - 1) % 3 != 0) return InvalidParameter;
    return Edit(path, [&](PathBuilder& b) {
        b.LineTo(points[0].X, points[0].Y);
        // Each round takes two control points and an end point, which is also the start of the
        // next curve. With 7 points the rounds begin at 1 and 4.
        for (INT i = 1; i + 2 < count; i += 3) {
            b.Bezier(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X,
                     points[i + 2].Y);
        }
        return Ok;
    });
}

QX_GDIP GdipAddPathBeziersI(GpPath* path, const GpPoint* points, INT count) {
    if (points == nullptr || count <= 0) return InvalidParameter;
    const std::vector<GpPointF> f = ToFloat(points, count);
    // Only an empty or negative count was refused here; the rule of one plus a multiple of three
    // is applied by the floating-point call.
    return GdipAddPathBeziers(path, f.data(), count);
}

// Adds an open curve through the points, for which two are enough. The last argument of Curve is
// what separates it from the closed variant, which needs three.
QX_GDIP GdipAddPathCurve2(GpPath* path, const GpPointF* points, INT count, REAL tension) {
    if (points == nullptr || count < 2) return InvalidParameter;
    return Edit(path, [&](PathBuilder& b) {
        b.Curve(std::vector<GpPointF>(points, points + count), tension, false);
        return Ok;
    });
}

QX_GDIP GdipAddPathCurve2I(GpPath* path, const GpPoint* points, INT count, REAL tension) {
    if (points == nullptr || count <= 0) return InvalidParameter;
    const std::vector<GpPointF> f = ToFloat(points, count);
    return GdipAddPathCurve2(path, f.data(), count, tension);
}

QX_GDIP GdipAddPathCurve(GpPath* path, const GpPointF* points, INT count) {
    // The calls without a tension argument use 0.5, here and in the closed and integer variants,
    // so the four constants have to stay equal.
    return GdipAddPathCurve2(path, points, count, 0.5f);
}

QX_GDIP GdipAddPathCurveI(GpPath* path, const GpPoint* points, INT count) {
    return GdipAddPathCurve2I(path, points, count, 0.5f);
}

QX_GDIP GdipAddPathClosedCurve2(GpPath* path, const GpPointF* points, INT count, REAL tension) {
    if (points == nullptr || count < 3) return InvalidParameter;
    return Edit(path, [&](PathBuilder& b) {
        // The points are copied into a vector of their own, so the caller's array is not changed.
        // That allocation lies inside Edit, which turns a failure into OutOfMemory.
        b.Curve(std::vector<GpPointF>(points, points + count), tension, true);
        return Ok;
    });
}

QX_GDIP GdipAddPathClosedCurve2I(GpPath* path, const GpPoint* points, INT count, REAL tension) {
    if (points == nullptr || count <= 0) return InvalidParameter;
    const std::vector<GpPointF> f = ToFloat(points, count);
    return GdipAddPathClosedCurve2(path, f.data(), count, tension);
}

QX_GDIP GdipAddPathClosedCurve(GpPath* path, const GpPointF* points, INT count) {
    return GdipAddPathClosedCurve2(path, points, count, 0.5f);
}

QX_GDIP GdipAddPathClosedCurveI(GpPath* path, const GpPoint* points, INT count) {
    return GdipAddPathClosedCurve2I(path, points, count, 0.5f);
}

QX_GDIP GdipAddPathRectangles(GpPath* path, const GpRectF* rects, INT count) {
    if (rects == nullptr || count <= 0) return InvalidParameter;
    return Edit(path, [&](PathBuilder& b) {
        for (INT i = 0; i < count; ++i) {
            const GpRectF& r = rects[i];
            // A rectangle without area adds nothing and is no error, so a call with only such
            // rectangles succeeds and leaves the path as it was.
            if (r.Width == 0 || r.Height == 0) continue;
            // Without this the first corner would be joined by a line to a figure that is still
            // open.
            b.StartFigure();
            b.LineTo(r.X, r.Y);
            b.LineTo(r.X + r.Width, r.Y);
            b.LineTo(r.X + r.Width, r.Y + r.Height);
            b.LineTo(r.X, r.Y + r.Height);
            // Four corners give three edges, and closing the figure supplies the fourth. A
            // rectangle at (0, 0) sized 10 by 5 adds (0, 0), (10, 0), (10, 5), (0, 5).
            b.Close();
        }
        return Ok;
    });
}

QX_GDIP GdipAddPathRectanglesI(GpPath* path, const GpRect* rects, INT count) {
    if (rects == nullptr || count <= 0) return InvalidParameter;
    std::vector<GpRectF> f(static_cast<size_t>(count));
    for (INT i = 0; i < count; ++i) {
        f[i] = GpRectF{static_cast<REAL>(rects[i].X), static_cast<REAL>(rects[i].Y),
                       static_cast<REAL>(rects[i].Width), static_cast<REAL>(rects[i].Height)};
    }
    return GdipAddPathRectangles(path, f.data(), count);
}

QX_GDIP GdipAddPathRectangle(GpPath* path, REAL x, REAL y, REAL width, REAL height) {
    const GpRectF r{x, y, width, height};
    // Passed on as an array of one, so an empty rectangle is skipped here too.
    return GdipAddPathRectangles(path, &r, 1);
}

QX_GDIP GdipAddPathRectangleI(GpPath* path, INT x, INT y, INT width, INT height) {
    const GpRect r{x, y, width, height};
    return GdipAddPathRectanglesI(path, &r, 1);
}

QX_GDIP GdipAddPathPolygon(GpPath* path, const GpPointF* points, INT count) {
    if (points == nullptr || count < 3) return InvalidParameter;
    return Edit(path, [&](PathBuilder& b) {
        // A polygon is always a figure of its own: it does not continue an open figure, and Close
        // leaves nothing for later segments to continue.
        b.StartFigure();
        for (INT i = 0; i < count; ++i)
            b.LineTo(points[i].X, points[i].Y);
        b.Close();
        return Ok;
    });
}

QX_GDIP GdipAddPathPolygonI(GpPath* path, const GpPoint* points, INT count) {
    if (points == nullptr || count <= 0) return InvalidParameter;
    const std::vector<GpPointF> f = ToFloat(points, count);
    return GdipAddPathPolygon(path, f.data(), count);
}

QX_GDIP GdipAddPathEllipse(GpPath* path, REAL x, REAL y, REAL width, REAL height) {
    return Edit(path, [&](PathBuilder& b) {
        b.StartFigure();
        // A full turn from angle 0, set between StartFigure and Close so that the ellipse does not
        // connect to its neighbours.
        b.Arc(x, y, width, height, 0, 360);
        b.Close();
        return Ok;
    });
}

QX_GDIP GdipAddPathEllipseI(GpPath* path, INT x, INT y, INT width, INT height) {
    return GdipAddPathEllipse(path, static_cast<REAL>(x), static_cast<REAL>(y),
                              static_cast<REAL>(width), static_cast<REAL>(height));
}

QX_GDIP GdipAddPathPie(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL start,
                       REAL sweep) {
    if (width <= 0 || height <= 0) return InvalidParameter;
    return Edit(path, [&](PathBuilder& b) {
        b.StartFigure();
        // Begins at the centre of the box. The arc is then reached by one radius, and Close draws
        // the other one back to the centre.
        b.LineTo(x + width / 2.0, y + height / 2.0);
        b.Arc(x, y, width, height, start, sweep);
        b.Close();
        return Ok;
    });
}

QX_GDIP GdipAddPathPieI(GpPath* path, INT x, INT y, INT width, INT height, REAL start, REAL sweep) {
    return GdipAddPathPie(path, static_cast<REAL>(x), static_cast<REAL>(y),
                          static_cast<REAL>(width), static_cast<REAL>(height), start, sweep);
}

QX_GDIP GdipAddPathPath(GpPath* path, const GpPath* added, BOOL connect) {
    if (path == nullptr || added == nullptr) return InvalidParameter;
    const PathData other = Impl(added)->data;  // the path may be added to itself
    // Works on the arrays directly instead of through the builder, so that the added types and
    // their flags are kept as they are. Edit still provides the way back if an insert fails.
    return Edit(path, [&](PathBuilder&) {
        PathImpl& p = *Impl(path);
        if (other.points.empty()) return Ok;
        // Joining needs an open figure to join to. After a closed figure, or in an empty path, the
        // added part keeps its start point even when `connect` is set.
        const bool join = connect && !p.startFigure && !p.data.points.empty();
        const size_t first = p.data.points.size();
        p.data.points.insert(p.data.points.end(), other.points.begin(), other.points.end());
        p.data.types.insert(p.data.types.end(), other.types.begin(), other.types.end());
        // Turning the first added point from a start into a line point is what makes the
        // connection. Types 0, 1 joined with 0, 1 become 0, 1, 1, 1. Flag bits of that point are
        // preserved.
        if (join)
            p.data.types[first] = static_cast<BYTE>(
                (p.data.types[first] & ~PathPointTypePathTypeMask) | PathPointTypeLine);
        // The path now ends where the added one ends, so that last point decides whether the next
        // segment continues the figure.
        p.startFigure = (p.data.types.back() & PathPointTypeCloseSubpath) != 0;
        return Ok;
    });
}

QX_GDIP GdipTransformPath(GpPath* path, GpMatrix* matrix) {
    if (path == nullptr) return InvalidParameter;
    // No matrix means nothing to do, and the call still succeeds.
    if (matrix == nullptr) return Ok;
    // Only the coordinates change. The types and the start-of-figure state still hold, because an
    // affine map turns lines into lines and Bezier curves into Bezier curves.
    for (GpPointF& p : Impl(path)->data.points) {
        double x, y;
        Impl(matrix)->value.Apply(p.X, p.Y, &x, &y);
        p = GpPointF{static_cast<REAL>(x), static_cast<REAL>(y)};
    }
    return Ok;
}

QX_GDIP GdipFlattenPath(GpPath* path, GpMatrix* matrix, REAL) {
    if (path == nullptr) return InvalidParameter;
    try {
        PathImpl& p = *Impl(path);
        // The flattened path is complete before it is assigned, so an exception while it is being
        // built leaves the old one in place. A missing matrix counts as the identity.
        p.data = FlattenPath(p.data, matrix == nullptr ? Affine{} : Impl(matrix)->value);
    } catch (...) {
        return OutOfMemory;
    }
    return Ok;
}

QX_GDIP GdipWidenPath(GpPath* path, GpPen* pen, GpMatrix* matrix, REAL) {
    if (path == nullptr || pen == nullptr) return InvalidParameter;
    // Dashed and inset strokes are not outlined.
    if (Impl(pen)->dash != DashStyleSolid || Impl(pen)->alignment != PenAlignmentCenter)
        return NotImplemented;
    try {
        PathImpl& p = *Impl(path);
        p.data =
            WidenOutline(p.data, *Impl(pen), matrix == nullptr ? Affine{} : Impl(matrix)->value);
        // The old last point is gone, and a segment added later must not be attached to the end of
        // the outline.
        p.startFigure = true;
    } catch (...) {
        return OutOfMemory;
    }
    return Ok;
}

QX_GDIP GdipWindingModeOutline(GpPath* path, GpMatrix* matrix, REAL) {
    if (path == nullptr) return InvalidParameter;
    try {
        PathImpl& p = *Impl(path);
        p.data = WindingOutline(p.data, matrix == nullptr ? Affine{} : Impl(matrix)->value);
        // As after widening, the next segment starts a figure of its own instead of extending the
        // new outline.
        p.startFigure = true;
    } catch (...) {
        return OutOfMemory;
    }
    return Ok;
}

QX_GDIP GdipGetPathWorldBounds(GpPath* path, GpRectF* bounds, const GpMatrix* matrix,
                               const GpPen* pen) {
    if (path == nullptr || bounds == nullptr) return InvalidParameter;
    GpRectF r = PathBounds(Impl(path)->data, matrix == nullptr ? Affine{} : Impl(matrix)->value);
    // An empty path has no stroke, so a pen does not enlarge its bounds.
    if (pen != nullptr && !Impl(path)->data.points.empty()) {
        // A pen thinner than 1 counts as 1 wide. Half the width is added on each side: bounds at
        // (10, 10) sized 20 by 20 with a pen of width 4 become (8, 8) sized 24 by 24.
        const REAL half = std::max(Impl(pen)->width, 1.0f) / 2;
        r = GpRectF{r.X - half, r.Y - half, r.Width + 2 * half, r.Height + 2 * half};
    }
    *bounds = r;
    return Ok;
}

QX_GDIP GdipGetPathWorldBoundsI(GpPath* path, GpRect* bounds, const GpMatrix* matrix,
                                const GpPen* pen) {
    if (bounds == nullptr) return InvalidParameter;
    GpRectF r{};
    const GpStatus status = GdipGetPathWorldBounds(path, &r, matrix, pen);
    if (status != Ok) return status;
    // Rounds outward so that the integer rectangle covers the exact one. The size comes from the
    // rounded edges, not from the rounded width: X 1.5 with width 2 runs from 1 to 4 and gives 3,
    // where rounding the width alone would give 2 and cut off the right edge.
    const INT x = static_cast<INT>(std::floor(r.X)), y = static_cast<INT>(std::floor(r.Y));
    *bounds = GpRect{x, y, static_cast<INT>(std::ceil(r.X + r.Width)) - x,
                     static_cast<INT>(std::ceil(r.Y + r.Height)) - y};
    return Ok;
}

// Casts a ray from the point towards larger x and looks at the edges it meets. It counts the
// crossings and, separately, sums their directions; the fill mode picks which of the two decides.
// Inside two nested figures running the same way the sum is 2 and the count is 2, so the point is
// visible in winding mode but not in alternate mode.
QX_GDIP GdipIsVisiblePathPoint(GpPath* path, REAL x, REAL y, GpGraphics*, BOOL* result) {
    if (path == nullptr || result == nullptr) return InvalidParameter;
    const PathData& d = Impl(path)->data;
    int winding = 0, crossings = 0;
    for (const qx::raster::Figure& f : FlattenFigures(d, Affine{}, 0)) {
        const size_t n = f.points.size();
        for (size_t i = 0; i < n; ++i) {
            const auto& a = f.points[i];
            // The index wraps round, so an open figure is tested as if it were closed.
            const auto& b = f.points[(i + 1) % n];
            // Skips edges that do not pass the height of the point. Testing with <= at both ends
            // lets a corner exactly on the ray count for one of two edges going the same way, not
            // both, and it rejects horizontal edges, so the division below never has a zero
            // divisor.
            if ((a.y <= y) == (b.y <= y)) continue;
            // Where the edge meets the ray. For the triangle (0, 0), (10, 0), (0, 10) and the
            // point (2, 5), the slanted edge gives 10 + 5 * -10 / 10 = 5, which lies to the right
            // and counts. The left edge gives 0 and does not, so one crossing remains and the
            // point is inside.
            const double cx = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            // The comparison is strict: a point exactly on a left edge counts as inside, one on a
            // right edge as outside, so shapes that share an edge do not both claim it.
            if (cx > x) {
                ++crossings;
                winding += b.y > a.y ? 1 : -1;
            }
        }
    }
    *result = (d.fill == FillModeWinding ? winding != 0 : (crossings & 1) != 0) ? TRUE : FALSE;
    return Ok;
}

QX_GDIP GdipIsVisiblePathPointI(GpPath* path, INT x, INT y, GpGraphics* graphics, BOOL* result) {
    return GdipIsVisiblePathPoint(path, static_cast<REAL>(x), static_cast<REAL>(y), graphics,
                                  result);
}
