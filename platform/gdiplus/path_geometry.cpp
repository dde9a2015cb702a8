/*
 * Stores lines, Bezier curves, elliptical arcs and cardinal splines as two parallel arrays, points
 * and type bytes, and reads such arrays back as polylines and bounds. The builder methods share
 * the path's startFigure flag: Close sets it, and LineTo reads it to choose between a start point
 * and a line point, then clears it. Arc and Curve place their first point through LineTo and add
 * the rest as Bezier triples. FlattenPath and PathBounds both read a path through FlattenFigures,
 * so they see the same polylines for the same matrix.
 */
#include "platform/gdiplus/path_geometry.h"

#include <algorithm>
#include <cmath>

namespace qx::gdip {

void PathBuilder::Point(double x, double y, BYTE type) {
    path_.data.points.push_back(GpPointF{static_cast<REAL>(x), static_cast<REAL>(y)});
    path_.data.types.push_back(type);
}

void PathBuilder::LineTo(double x, double y) {
    if (path_.startFigure || path_.data.points.empty()) {
        Point(x, y, PathPointTypeStart);
        path_.startFigure = false;
        return;
    }
    Point(x, y, PathPointTypeLine);
}

// Stores three points only: the curve starts at the point stored before them. startFigure is not
// consulted here, so the start has to be placed first, as Arc and Curve do with LineTo.
void PathBuilder::Bezier(double x1, double y1, double x2, double y2, double x3, double y3) {
    Point(x1, y1, PathPointTypeBezier);
    Point(x2, y2, PathPointTypeBezier);
    Point(x3, y3, PathPointTypeBezier);
}

void PathBuilder::Arc(double x, double y, double w, double h, double start, double sweep) {
    const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
    sweep = std::clamp(sweep, -360.0, 360.0);
    // Angles name points on the ellipse; the curve is parametric.
    // The parameter lies within a quarter turn of the angle: it is taken in the angle's own
    // turn, also where rounding puts the angle (such as 360) just across a turn's end.
    auto param = [rx, ry](double degrees) {
        const double a = degrees * M_PI / 180;
        // With rx = 20, ry = 10 and 45 degrees, t is about 63.4 degrees; the point there is (8.94,
        // 8.94) from the centre, which does lie at 45 degrees.
        const double t = std::atan2(rx * std::sin(a), ry * std::cos(a));
        // atan2 stays within half a turn of 0, so whole turns are added back: on a circle 270
        // degrees gives t = -90, and one turn makes it 270 again.
        return t + 2 * M_PI * std::round((a - t) / (2 * M_PI));
    };
    const double t0 = param(start);
    double t1 = param(start + sweep);
    // A full turn would end on its own start angle, so its length is set directly instead of being
    // taken from two rounded angles.
    if (std::fabs(sweep) >= 360) t1 = t0 + (sweep > 0 ? 2 * M_PI : -2 * M_PI);
    if (sweep > 0 && t1 < t0) t1 += 2 * M_PI;
    if (sweep < 0 && t1 > t0) t1 -= 2 * M_PI;
    LineTo(cx + rx * std::cos(t0), cy + ry * std::sin(t0));
    // At most a quarter turn for each curve: 100 degrees of a circle takes 2, a full turn 4. The
    // 1e-9 keeps rounding from adding a fifth, and the minimum of 1 keeps a zero sweep from
    // dividing by zero below.
    const int segments =
        std::max(1, static_cast<int>(std::ceil(std::fabs(t1 - t0) / (M_PI / 2) - 1e-9)));
    const double step = (t1 - t0) / segments;
    // Handle length on the unit circle, about 0.5523 for a quarter turn. A negative sweep makes
    // step and k negative, which turns the handles round as well.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < segments; ++i) {
        const double a = t0 + step * i, b = a + step;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        Bezier(cx + rx * (ca - k * sa), cy + ry * (sa + k * ca), cx + rx * (cb + k * sb),
               cy + ry * (sb - k * cb), cx + rx * cb, cy + ry * sb);
    }
}

// Needs at least one point: p[0] is read unchecked and n - 1 would wrap for an empty list.
void PathBuilder::Curve(const std::vector<GpPointF>& p, double tension, bool closed) {
    const size_t n = p.size();
    const double k = tension / 3;
    auto at = [&](ptrdiff_t i) -> const GpPointF& {
        // Closed curves wrap round: with 4 points, index -1 gives 3 and 5 gives 1. Open ones
        // repeat their end points instead.
        if (closed) return p[static_cast<size_t>((i % static_cast<ptrdiff_t>(n) + n) % n)];
        return p[static_cast<size_t>(std::clamp<ptrdiff_t>(i, 0, static_cast<ptrdiff_t>(n) - 1))];
    };
    if (closed) StartFigure();
    LineTo(p[0].X, p[0].Y);
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const auto s = static_cast<ptrdiff_t>(i);
        const GpPointF &p0 = at(s - 1), &p1 = at(s), &p2 = at(s + 1), &p3 = at(s + 2);
        // Each handle follows the chord between the neighbours. With tension 0.5, k is 1/6: for p0
        // (0,0), p1 (6,0) and p2 (12,6) the first handle is (8,1).
        Bezier(p1.X + k * (p2.X - p0.X), p1.Y + k * (p2.Y - p0.Y), p2.X - k * (p3.X - p1.X),
               p2.Y - k * (p3.Y - p1.Y), p2.X, p2.Y);
    }
    if (closed) Close();
}

void PathBuilder::Close() {
    if (!path_.data.types.empty()) path_.data.types.back() |= PathPointTypeCloseSubpath;
    path_.startFigure = true;
}

PathData RectanglePath(const GpRectF& r) {
    PathData d;
    d.points = {
        {r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width, r.Y + r.Height}, {r.X, r.Y + r.Height}};
    d.types = {PathPointTypeStart, PathPointTypeLine, PathPointTypeLine,
               static_cast<BYTE>(PathPointTypeLine | PathPointTypeCloseSubpath)};
    return d;
}

std::vector<raster::Figure> FlattenFigures(const PathData& path, const Affine& m, double offset) {
    std::vector<raster::Figure> figures;
    auto at = [&](size_t i) {
        raster::PointD q;
        m.Apply(path.points[i].X, path.points[i].Y, &q.x, &q.y);
        // Added after the matrix, so the offset is in output units whatever the scale of `m`.
        q.x += offset;
        q.y += offset;
        return q;
    };
    for (size_t i = 0; i < path.points.size(); ++i) {
        const BYTE type = path.types[i] & PathPointTypePathTypeMask;
        // A path whose first point is not marked as a start still opens a figure, so back() below
        // has one to return.
        if (type == PathPointTypeStart || figures.empty()) {
            figures.emplace_back();
            figures.back().points.push_back(at(i));
        } else if (type == PathPointTypeBezier && i + 2 < path.points.size()) {
            raster::FlattenBezier(figures.back().points.back(), at(i), at(i + 1), at(i + 2),
                                  &figures.back().points);
            // Together with the loop's own step this passes the triple, and the close flag below
            // is read from its last point.
            i += 2;
        } else {
            figures.back().points.push_back(at(i));
        }
        if (path.types[i] & PathPointTypeCloseSubpath) figures.back().closed = true;
    }
    return figures;
}

PathData FlattenPath(const PathData& path, const Affine& m) {
    PathData out;
    out.fill = path.fill;
    for (const raster::Figure& f : FlattenFigures(path, m, 0)) {
        for (size_t i = 0; i < f.points.size(); ++i) {
            out.points.push_back(
                GpPointF{static_cast<REAL>(f.points[i].x), static_cast<REAL>(f.points[i].y)});
            out.types.push_back(i == 0 ? PathPointTypeStart : PathPointTypeLine);
        }
        if (f.closed) out.types.back() |= PathPointTypeCloseSubpath;
    }
    return out;
}

std::vector<REAL> DashPattern(const PenImpl& pen) {
    switch (pen.dash) {
        case DashStyleDash:
            return {3, 1};
        case DashStyleDot:
            return {1, 1};
        case DashStyleDashDot:
            return {3, 1, 1, 1};
        case DashStyleDashDotDot:
            return {3, 1, 1, 1, 1, 1};
        case DashStyleCustom:
            return pen.dashArray.empty() ? std::vector<REAL>{1} : pen.dashArray;
        default:
            return {};
    }
}

GpRectF PathBounds(const PathData& path, const Affine& m) {
    // Without points the limits would stay infinite and give an infinite negative size.
    if (path.points.empty()) return GpRectF{0, 0, 0, 0};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const raster::Figure& f : FlattenFigures(path, m, 0)) {
        for (const raster::PointD& p : f.points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    return GpRectF{static_cast<REAL>(minX), static_cast<REAL>(minY), static_cast<REAL>(maxX - minX),
                   static_cast<REAL>(maxY - minY)};
}

}  // namespace qx::gdip
