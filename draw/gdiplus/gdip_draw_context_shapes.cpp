// CDrawContextGdiPlus: lines, shapes and their fills.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdiplus/gdip_brush.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus/gdip_draw_scope.h"
#include "draw/gdiplus/gdip_handles.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_path.h"
#include "draw/model/draw_pen.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace {

// A brush of one operation, released with it.
class CScopedBrush {
public:
    // The descriptor is borrowed and handed back on release, so it must outlive this object. A
    // null descriptor creates no brush, and creation may also yield null; hGet covers both cases.
    explicit CScopedBrush(const CDrawBrush* brush)
        : m_pDesc(brush), m_pBrush(brush ? pCreateGdipBrush(brush) : nullptr) {}
    ~CScopedBrush() { ReleaseGdipBrush(m_pDesc, m_pBrush); }
    // A copy would release the same brush a second time.
    CScopedBrush(const CScopedBrush&) = delete;
    CScopedBrush& operator=(const CScopedBrush&) = delete;

    GpBrush* hGet() const { return m_pBrush ? m_pBrush->hGet() : nullptr; }

private:
    const CDrawBrush* m_pDesc;
    CGdipBrush* m_pBrush;
};

// Guarantees one point at least, which makes points[0] and points[count - 1] valid; a method that
// needs more checks that itself.
bool bHasPoints(const POINT* points, int32_t count) {
    return points != nullptr && count > 0;
}

// The pen's width as GDI+ takes it, 1 when it is 0 or less.
double dInset(const CDrawPen* pen) {
    if (pen == nullptr) return 1.0;
    const double width = pen->dGetWidth();
    return width <= 0 ? 1.0 : width;
}

// Runs clockwise from the left end of the top-left corner. Each corner is a quarter of a circle in
// a square of side 2 * radius, with GDI+ angles counted clockwise from the positive x axis: 180 is
// the left point and a sweep of 90 leads to the top.
void AddRoundRectToGdipPath(GpPath* path, const CIntRect& r, int32_t radius) {
    const INT x = r.x, y = r.y, w = r.width, h = r.height, d = 2 * radius;
    GdipAddPathArcI(path, x, y, d, d, 180, 90);
    // GDI+ joins consecutive pieces of a figure with straight lines, so an edge that is left out
    // or falls short is still bridged. With w 100 and radius 10 this line runs from x + 10 to x +
    // 80, and the next arc starts at x + 90.
    if (radius < w / 4) GdipAddPathLineI(path, x + radius, y, x + w - d, y);
    GdipAddPathArcI(path, x + w - d, y, d, d, 270, 90);
    if (radius < h / 4) GdipAddPathLineI(path, x + w, y + d, x + w, y + h - d);
    GdipAddPathArcI(path, x + w - d, y + h - d, d, d, 0, 90);
    if (radius < w / 4) GdipAddPathLineI(path, x + w - d, y + h, x + d, y + h);
    GdipAddPathArcI(path, x, y + h - d, d, d, 90, 90);
    if (radius < h / 4) GdipAddPathLineI(path, x, y + h - d, x, y + d);
    GdipClosePathFigure(path);
}

}  // namespace

// Turns two points into the start angle and sweep that GDI+ expects. The points need not lie on
// the ellipse, since just their direction from the centre counts. The arc runs counter-clockwise
// from start to end, while GDI+ counts clockwise, hence the negated results. In a box of 100 x 100
// at the origin, start (100, 50) and end (50, 0) give angle 0 and sweep -90. A sweep of 0 tells
// the caller that there is no arc.
void CDrawContextGdiPlus::ArcAnglesFromPoints(const CIntRect& box, const POINT& start,
                                              const POINT& end, float* startAngle, float* sweep) {
    *startAngle = 0;
    *sweep = 0;
    // An empty box has no ellipse to measure angles on.
    if (box.width == 0 || box.height == 0) return;
    // The halves are whole numbers: a box at 0 with width 5 has its centre at 2, not 2.5.
    const double cx = box.x + box.width / 2;
    const double cy = box.y + box.height / 2;
    const double w = std::fabs(static_cast<double>(box.width));
    const double h = std::fabs(static_cast<double>(box.height));
    // Scaling both axes to the shorter side turns the ellipse into a circle before angles are
    // taken. In a box of 200 x 100, horizontal offsets are halved and vertical ones are kept.
    const double f = std::min(w, h);
    auto angle = [&](const POINT& p, double* theta) {
        const double u = (p.x - cx) * f / w;
        const double v = (p.y - cy) * f / h;
        const double length = std::hypot(u, v);
        // A point on the centre has no direction, and dividing by its length would fail.
        if (length == 0) return false;
        *theta = std::acos(std::clamp(u / length, -1.0, 1.0));
        // acos covers just the half turn above the centre. As y grows downwards, a positive v lies
        // below it and is mirrored: a point straight below gives pi / 2 from acos and becomes 3 *
        // pi / 2.
        if (v > 0) *theta = 2 * std::numbers::pi - *theta;
        return true;
    };
    double t1 = 0, t2 = 0;
    // Both outputs are still 0 here, which callers take as nothing to draw.
    if (!angle(start, &t1) || !angle(end, &t2)) return;
    double d = t2 - t1;
    // Keeps the sweep above 0 and at most a full turn. From 270 to 0 degrees the difference of
    // -270 becomes 90, and two points in the same direction give the whole ellipse.
    if (d <= 0) d += 2 * std::numbers::pi;
    *startAngle = static_cast<float>(-t1 * 180 / std::numbers::pi);
    *sweep = static_cast<float>(-d * 180 / std::numbers::pi);
}

void CDrawContextGdiPlus::DrawLineSegment(const CDrawPen* pen, const POINT* from, const POINT* to) {
    // The hand-over comes before the pointer checks, so the fall-back receives the arguments as
    // they came, nulls included. The other shape methods that hand over keep this order too.
    if (bHandToFallback(nullptr, pen, true)) return pGetFallback()->DrawLineSegment(pen, from, to);
    if (from == nullptr || to == nullptr) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr || !scope.bPenDraws()) return;
    scope.Check(GdipDrawLineI(scope.pGraphics(), scope.pPen(), from->x, from->y, to->x, to->y));
}

// Has no fall-back route. A curve needs two points, so a single one is dropped before a scope is
// opened.
void CDrawContextGdiPlus::DrawSmoothCurve(const CDrawPen* pen, const POINT* points, int32_t count) {
    if (!bHasPoints(points, count) || count < 2) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr || !scope.bPenDraws()) return;
    const std::vector<GpPoint> copy = CopyPoints(points, count);
    // 0.5 is the tension GDI+ uses by default; 0 would give straight segments.
    scope.Check(GdipDrawCurve2I(scope.pGraphics(), scope.pPen(), copy.data(), count, 0.5f));
}

void CDrawContextGdiPlus::DrawRectOutline(const CDrawPen* pen, const CIntRect* rect) {
    if (bHandToFallback(nullptr, pen, false)) return pGetFallback()->DrawRectOutline(pen, rect);
    if (rect == nullptr) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr || !scope.bPenDraws()) return;
    // GDI+ puts the right and bottom lines at x + width and y + height, so a pen one pixel wide
    // covers width + 1 by height + 1 pixels.
    scope.Check(GdipDrawRectangleI(scope.pGraphics(), scope.pPen(), rect->x, rect->y, rect->width,
                                   rect->height));
}

// Fills first and outlines second, so that the pen lies on top of the fill's edge. Either part may
// be missing: a null brush leaves the outline, a pen that does not draw leaves the fill.
void CDrawContextGdiPlus::DrawRectFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                         const CIntRect* rect) {
    if (bHandToFallback(brush, pen, false)) return pGetFallback()->DrawRectFilled(brush, pen, rect);
    if (rect == nullptr) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr) return;
    // The pen straddles the edge, so the fill shrinks by the half that lies inside. In whole
    // numbers a pen of width 5 gives 2, and a rectangle 100 wide is filled 96 wide from x + 2;
    // width 1 gives no inset.
    const INT a = scope.bPenDraws() && bUseGdiPlus(brush, pen, false) ? pen->nGetWidth() / 2 : 0;
    CScopedBrush fill(brush);
    if (fill.hGet()) {
        scope.Check(GdipFillRectangleI(scope.pGraphics(), fill.hGet(), rect->x + a, rect->y + a,
                                       rect->width - 2 * a, rect->height - 2 * a));
    }
    if (scope.bPenDraws()) {
        scope.Check(GdipDrawRectangleI(scope.pGraphics(), scope.pPen(), rect->x, rect->y,
                                       rect->width, rect->height));
    }
}

void CDrawContextGdiPlus::DrawPolygonOutline(const CDrawPen* pen, const POINT* points,
                                             int32_t count) {
    if (bHandToFallback(nullptr, pen, false))
        return pGetFallback()->DrawPolygonOutline(pen, points, count);
    if (!bHasPoints(points, count)) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr || !scope.bPenDraws()) return;
    const std::vector<GpPoint> copy = CopyPoints(points, count);
    // GDI+ closes the polygon itself, so the first point need not be repeated at the end.
    scope.Check(GdipDrawPolygonI(scope.pGraphics(), scope.pPen(), copy.data(), count));
}

void CDrawContextGdiPlus::DrawPolygonFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                            const POINT* points, int32_t count) {
    if (bHandToFallback(brush, pen, false))
        return pGetFallback()->DrawPolygonFilled(brush, pen, points, count);
    if (!bHasPoints(points, count)) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr) return;
    const std::vector<GpPoint> copy = CopyPoints(points, count);
    CScopedBrush fill(brush);
    if (fill.hGet()) {
        // Alternate mode leaves areas enclosed an even number of times empty, such as the middle
        // of a five-pointed star drawn in one stroke.
        scope.Check(GdipFillPolygonI(scope.pGraphics(), fill.hGet(), copy.data(), count,
                                     FillModeAlternate));
    }
    if (scope.bPenDraws())
        scope.Check(GdipDrawPolygonI(scope.pGraphics(), scope.pPen(), copy.data(), count));
}

// Also serves DrawRoundRectOutline once the corners take up the whole rectangle, which is one
// source of boxes with fractional edges.
void CDrawContextGdiPlus::DrawEllipseOutline(const CDrawPen* pen, const CDblRect* box) {
    if (bHandToFallback(nullptr, pen, false)) return pGetFallback()->DrawEllipseOutline(pen, box);
    if (box == nullptr) return;
    CGdipDrawScope scope(this, pen, false, true);
    if (scope.pGraphics() == nullptr || !scope.bPenDraws()) return;
    scope.Check(GdipDrawEllipse(scope.pGraphics(), scope.pPen(), static_cast<REAL>(box->x),
                                static_cast<REAL>(box->y), static_cast<REAL>(box->width),
                                static_cast<REAL>(box->height)));
}

void CDrawContextGdiPlus::DrawEllipseFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                            const CDblRect* box) {
    if (bHandToFallback(brush, pen, false))
        return pGetFallback()->DrawEllipseFilled(brush, pen, box);
    if (box == nullptr) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr) return;
    // Unlike the rectangle's inset this one keeps fractions: a pen of width 3 gives 1.5, so an
    // ellipse 100 wide is filled 97 wide.
    const double a =
        scope.bPenDraws() && bUseGdiPlus(brush, pen, false) ? pen->dGetWidth() * 0.5 : 0.0;
    CScopedBrush fill(brush);
    if (fill.hGet()) {
        scope.Check(GdipFillEllipse(scope.pGraphics(), fill.hGet(), static_cast<REAL>(box->x + a),
                                    static_cast<REAL>(box->y + a),
                                    static_cast<REAL>(box->width - 2 * a),
                                    static_cast<REAL>(box->height - 2 * a)));
    }
    if (scope.bPenDraws()) {
        scope.Check(GdipDrawEllipse(scope.pGraphics(), scope.pPen(), static_cast<REAL>(box->x),
                                    static_cast<REAL>(box->y), static_cast<REAL>(box->width),
                                    static_cast<REAL>(box->height)));
    }
}

void CDrawContextGdiPlus::DrawArcOutline(const CDrawPen* pen, const CIntRect* box,
                                         const POINT* start, const POINT* end) {
    if (bHandToFallback(nullptr, pen, false))
        return pGetFallback()->DrawArcOutline(pen, box, start, end);
    if (box == nullptr || start == nullptr || end == nullptr) return;
    float from = 0, sweep = 0;
    ArcAnglesFromPoints(*box, *start, *end, &from, &sweep);
    // Covers an empty box and a point on the centre. Two points in the same direction do not end
    // up here, as they come back with a sweep of -360.
    if (sweep == 0) return;
    CGdipDrawScope scope(this, pen, false, true);
    if (scope.pGraphics() == nullptr || !scope.bPenDraws()) return;
    scope.Check(GdipDrawArcI(scope.pGraphics(), scope.pPen(), box->x, box->y, box->width,
                             box->height, from, sweep));
}

// Differs from DrawArcOutline in the two straight lines that GDI+ adds from the ends of the arc to
// the centre.
void CDrawContextGdiPlus::DrawPieOutline(const CDrawPen* pen, const CIntRect* box,
                                         const POINT* start, const POINT* end) {
    if (bHandToFallback(nullptr, pen, false))
        return pGetFallback()->DrawPieOutline(pen, box, start, end);
    if (box == nullptr || start == nullptr || end == nullptr) return;
    float from = 0, sweep = 0;
    ArcAnglesFromPoints(*box, *start, *end, &from, &sweep);
    if (sweep == 0) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr || !scope.bPenDraws()) return;
    scope.Check(GdipDrawPieI(scope.pGraphics(), scope.pPen(), box->x, box->y, box->width,
                             box->height, from, sweep));
}

// Fill and outline share one pair of angles, so their edges agree. The fill is not inset here; the
// pen is drawn over its rim.
void CDrawContextGdiPlus::DrawPieFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                        const CIntRect* box, const POINT* start, const POINT* end) {
    if (bHandToFallback(brush, pen, false))
        return pGetFallback()->DrawPieFilled(brush, pen, box, start, end);
    if (box == nullptr || start == nullptr || end == nullptr) return;
    float from = 0, sweep = 0;
    ArcAnglesFromPoints(*box, *start, *end, &from, &sweep);
    if (sweep == 0) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr) return;
    CScopedBrush fill(brush);
    if (fill.hGet()) {
        scope.Check(GdipFillPieI(scope.pGraphics(), fill.hGet(), box->x, box->y, box->width,
                                 box->height, from, sweep));
    }
    if (scope.bPenDraws()) {
        scope.Check(GdipDrawPieI(scope.pGraphics(), scope.pPen(), box->x, box->y, box->width,
                                 box->height, from, sweep));
    }
}

// GDI+ has no call for a chord, so the shape is built as a path from the arc alone.
void CDrawContextGdiPlus::DrawChordFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                          const CIntRect* box, const POINT* start,
                                          const POINT* end) {
    if (bHandToFallback(brush, pen, false))
        return pGetFallback()->DrawChordFilled(brush, pen, box, start, end);
    if (box == nullptr || start == nullptr || end == nullptr) return;
    float from = 0, sweep = 0;
    ArcAnglesFromPoints(*box, *start, *end, &from, &sweep);
    if (sweep == 0) return;
    CGdipDrawScope scope(this, pen, false);
    CGdipPathHandle path;
    if (scope.pGraphics() == nullptr || path.hGet() == nullptr) return;
    GdipAddPathArcI(path.hGet(), box->x, box->y, box->width, box->height, from, sweep);
    // Closing adds the straight line from the arc's end back to its start. Without it the outline
    // would stay open along the chord.
    GdipClosePathFigure(path.hGet());
    CScopedBrush fill(brush);
    if (fill.hGet()) scope.Check(GdipFillPath(scope.pGraphics(), fill.hGet(), path.hGet()));
    if (scope.bPenDraws()) scope.Check(GdipDrawPath(scope.pGraphics(), scope.pPen(), path.hGet()));
}

// Chooses among three shapes: a rounded path while the corner is smaller than at least one side, a
// plain rectangle when the corner shrinks below 1, and an ellipse when the corner reaches both
// sides.
void CDrawContextGdiPlus::DrawRoundRectOutline(const CDrawPen* pen, const CIntRect* rect,
                                               int32_t corner) {
    if (bHandToFallback(nullptr, pen, false))
        return pGetFallback()->DrawRoundRectOutline(pen, rect, corner);
    if (rect == nullptr) return;
    const CIntRect r = *rect;
    if (corner < r.width || corner < r.height) {
        const int32_t m = std::min(r.width, r.height);
        // Keeps the corner within the shorter side. For 100 x 20 a corner of 30 becomes 19, while
        // 20 stays; with a shorter side of 1, a corner of 5 becomes 0 and the plain rectangle is
        // drawn.
        if (m < corner) corner = m - 1;
        if (corner < 1) return DrawRectOutline(pen, rect);
        CDrawPath path;
        path.AddRoundRect(rect, corner, corner);
        return DrawPathOutline(pen, &path);
    }
    // Pulls the ellipse in by the full pen width on each side: 50 x 40 with a pen of width 2
    // becomes 46 x 36, starting 2 further in.
    const double p = dInset(pen);
    const CDblRect box{r.x + p, r.y + p, r.width - 2 * p, r.height - 2 * p};
    DrawEllipseOutline(pen, &box);
}

// Makes the same choice between rounded shape and ellipse as DrawRoundRectOutline, but builds the
// GDI+ path directly so that one path serves both fill and outline.
void CDrawContextGdiPlus::DrawRoundRectFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                              const CIntRect* rect, int32_t corner) {
    if (bHandToFallback(brush, pen, false))
        return pGetFallback()->DrawRoundRectFilled(brush, pen, rect, corner);
    if (rect == nullptr) return;
    const CIntRect r = *rect;
    if (corner < r.width || corner < r.height) {
        // The corner is a diameter, so it is halved for the arcs: 100 x 40 with a corner of 20
        // gets a radius of 10.
        const int32_t radius = (std::min(r.width, r.height) < corner ? corner - 1 : corner) / 2;
        CGdipDrawScope scope(this, pen, false);
        CGdipPathHandle path;
        if (scope.pGraphics() == nullptr || path.hGet() == nullptr) return;
        AddRoundRectToGdipPath(path.hGet(), r, radius);
        CScopedBrush fill(brush);
        if (fill.hGet()) scope.Check(GdipFillPath(scope.pGraphics(), fill.hGet(), path.hGet()));
        if (scope.bPenDraws())
            scope.Check(GdipDrawPath(scope.pGraphics(), scope.pPen(), path.hGet()));
        return;
    }
    const double p = dInset(pen);
    const CDblRect box{r.x + p, r.y + p, r.width - 2 * p, r.height - 2 * p};
    // DrawEllipseFilled may inset the fill by another half pen: 50 x 40 with a pen of width 2 is
    // outlined at 46 x 36 and then filled at 44 x 34.
    DrawEllipseFilled(brush, pen, &box);
}

void CDrawContextGdiPlus::DrawPolylineOutline(const CDrawPen* pen, const POINT* points,
                                              int32_t count) {
    // Without graphics not even the fall-back draws.
    if (pGetGraphics() == nullptr) return;
    if (bHandToFallback(nullptr, pen, true))
        return pGetFallback()->DrawPolylineOutline(pen, points, count);
    if (!bHasPoints(points, count)) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr || !scope.bPenDraws()) return;
    const std::vector<GpPoint> copy = CopyPoints(points, count);
    // The line stays open: unlike the polygon call, this one does not join the last point to the
    // first.
    scope.Check(GdipDrawLinesI(scope.pGraphics(), scope.pPen(), copy.data(), count));
}

void CDrawContextGdiPlus::DrawBezierChain(const CDrawPen* pen, const POINT* points, int32_t count) {
    if (bHandToFallback(nullptr, pen, false))
        return pGetFallback()->DrawBezierChain(pen, points, count);
    if (!bHasPoints(points, count)) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr || !scope.bPenDraws()) return;
    const std::vector<GpPoint> copy = CopyPoints(points, count);
    // GDI+ wants one starting point plus three for each segment, so 4, 7 or 10 points. With other
    // counts it draws nothing and returns an error status, which goes to Check.
    scope.Check(GdipDrawBeziersI(scope.pGraphics(), scope.pPen(), copy.data(), count));
}

// Fills the area between a smooth curve and a base line through the base point. There is no
// outline and no fall-back route.
void CDrawContextGdiPlus::FillCurveArea(const CDrawBrush* brush, const POINT* base, bool toLastX,
                                        const POINT* points, int32_t count) {
    if (base == nullptr || !bHasPoints(points, count)) return;
    CGdipDrawScope scope(this, nullptr, true);
    CGdipPathHandle path;
    if (scope.pGraphics() == nullptr || path.hGet() == nullptr) return;
    const std::vector<GpPoint> copy = CopyPoints(points, count);
    const POINT& last = points[count - 1];
    GdipAddPathLineI(path.hGet(), base->x, base->y, points[0].x, points[0].y);
    GdipAddPathCurveI(path.hGet(), copy.data(), count);
    // Picks the axis the area rests on. With base (0, 100) and last point (90, 60), true leads
    // down to (90, 100) and the closing line runs along y = 100; false leads across to (0, 60) and
    // the closing line runs along x = 0.
    if (toLastX)
        GdipAddPathLineI(path.hGet(), last.x, last.y, last.x, base->y);
    else
        GdipAddPathLineI(path.hGet(), last.x, last.y, base->x, last.y);
    GdipClosePathFigure(path.hGet());
    CScopedBrush fill(brush);
    if (fill.hGet()) scope.Check(GdipFillPath(scope.pGraphics(), fill.hGet(), path.hGet()));
}
