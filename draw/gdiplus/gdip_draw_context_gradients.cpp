// CDrawContextGdiPlus: gradient rectangles, sectors, triangles and the two-stop fills of
// polygons and Bezier areas.
#include <cmath>
#include <numbers>
#include <vector>

#include "draw/draw_surface.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdiplus/gdip_brush.h"
#include "draw/gdiplus/gdip_colour.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus/gdip_draw_scope.h"
#include "draw/gdiplus/gdip_gradient_brush.h"
#include "draw/gdiplus/gdip_handles.h"
#include "draw/gdiplus/gdiplus_session.h"
#include "draw/gdiplus/gdiplus_version.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_pen.h"
#include "draw/model/gradient_desc.h"
#include "draw/model/path_paint.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace {

// Fills areas with colour gradients: rectangles, pie sectors, triangles, polygons and areas under
// or between Bezier chains. Before it opens a CGdipDrawScope, an operation decides whether the GDI
// fall-back takes the work instead. Rectangles and sectors ask bUseGdiPlusForGradient, polygons
// and Bezier areas ask bHandToFallback, and triangles go by opacity and the GDI+ version. On the
// GDI+ side a shape is built from the points, its bounds place a two-stop line brush, and
// CFillBrush holds that brush, or the plain one, for the length of the fill.
ARGB nStopArgb(const CPathPaint& paint, int32_t index) {
    const STGradientStop* stop = paint.pGetStop(index);
    return nGdipArgb(nResolveColour(&stop->colour), stop->nAlpha);
}

// A two-colour line brush from `from` (the last stop's colour) to `to` (the first stop's).
GpBrush* pTwoStopBrush(const CPathPaint& paint, GpPoint from, GpPoint to) {
    // Only the first and the last stop reach the brush; a paint with a single stop gives the same
    // colour at both ends. No stops, or a failed creation, gives null, which callers take as
    // nothing to fill.
    const int32_t count = paint.nGetStopCount();
    if (count == 0) return nullptr;
    GpLineGradient* line = nullptr;
    if (GdipCreateLineBrushI(&from, &to, nStopArgb(paint, count - 1), nStopArgb(paint, 0),
                             WrapModeTile, &line) != Ok)
        return nullptr;
    return reinterpret_cast<GpBrush*>(line);
}

// The fill of one operation: a two-stop gradient when a paint is given, else the brush.
class CFillBrush {
public:
    // A given paint wins over the brush even when no gradient can be made from it: hGet() is then
    // null and the plain brush is not used instead.
    CFillBrush(const CDrawBrush* brush, const CPathPaint* paint, GpPoint from, GpPoint to) {
        if (paint != nullptr) {
            m_hOwn = pTwoStopBrush(*paint, from, to);
        } else if (brush != nullptr) {
            m_pDesc = brush;
            m_pBrush = pCreateGdipBrush(brush);
        }
    }
    // The two brushes go back by different ways: the gradient belongs to this object and is
    // deleted, while the plain one is released together with its description. The description must
    // therefore outlive this object.
    ~CFillBrush() {
        if (m_hOwn) GdipDeleteBrush(m_hOwn);
        if (m_pBrush) ReleaseGdipBrush(m_pDesc, m_pBrush);
    }
    CFillBrush(const CFillBrush&) = delete;
    CFillBrush& operator=(const CFillBrush&) = delete;

    GpBrush* hGet() const { return m_hOwn ? m_hOwn : (m_pBrush ? m_pBrush->hGet() : nullptr); }

private:
    GpBrush* m_hOwn = nullptr;
    const CDrawBrush* m_pDesc = nullptr;
    CGdipBrush* m_pBrush = nullptr;
};

// The Bezier segments of a chain of 1 + 3n points, each sharing its first point with the
// previous one's last.
void AddBezierChain(GpPath* path, const POINT* points, int32_t count) {
    // Fewer than four points make no segment, so nothing is added and the caller's connecting
    // lines alone form the outline.
    if (count < 4) return;
    // Points beyond a whole segment are left out: 7 points give (7 - 4) / 3 + 1 = 2 segments, and
    // 8 points also give 2, with the last point unused.
    const int32_t segments = (count - 4) / 3 + 1;
    for (int32_t s = 0; s < segments; ++s) {
        const POINT* p = points + 3 * s;
        GdipAddPathBezierI(path, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
    }
}

struct CBounds {
    POINT max;
    POINT min;
};

// Both corners start at a point of the shape, not at zero, so that widening them afterwards cannot
// take in the origin by mistake.
CBounds BoundsFrom(const POINT& first) {
    return CBounds{first, first};
}

}  // namespace

bool CDrawContextGdiPlus::bGdiPlusVersionOk() {
    // The answer is kept as 0 or 1, so the version text is read and judged on the first call only,
    // whatever the outcome.
    if (m_nVersionOk < 0) {
        if (m_versionText.empty()) m_versionText = ReadGdiPlusVersionText();
        m_nVersionOk = bGdiPlusVersionTextOk(m_versionText.c_str()) ? 1 : 0;
    }
    return m_nVersionOk == 1;
}

// The tests run from the cheapest exclusion to the alpha check, and the first one that needs GDI+
// decides. A null gradient, or a session where GDI+ is not allowed, answers false and so leads to
// the fall-back.
bool CDrawContextGdiPlus::bUseGdiPlusForGradient(const CGradientDesc* gradient) {
    if (!bGdiPlusAllowedInSession() || gradient == nullptr) return false;
    if (bHasRotationOrShear()) return true;
    const double angle = gradient->dGetAngle();
    // The comparison is exact and knows only these four angles. Three colours at 45 degrees need
    // GDI+ and at 90 they do not; an angle given as 360 or -90 counts as slanted too.
    if (gradient->nGetColourCount() >= 3 && angle != 0 && angle != 90 && angle != 180 &&
        angle != 270)
        return true;
    if (m_pSurface != nullptr) {
        // The tolerance keeps rounding noise in the scale from changing the route: 1.00005 still
        // counts as unscaled, 1.25 does not.
        if (std::fabs(m_pSurface->dGetScale() - 1.0) > 0.0001) return true;
        if (m_pSide != nullptr && (m_pSide->bIsBitmapTarget() || m_pSide->nGetKind() == 2))
            return true;
    }
    // Either end being translucent is enough, for example alphas of 255 and 128.
    return gradient->nGetFirstAlpha() != 255 || gradient->nGetSecondAlpha() != 255;
}

void CDrawContextGdiPlus::FillRectGradient(const CGradientDesc* gradient, const CIntRect* rect) {
    // The fall-back switch is not consulted here, unlike in DrawPieSector: a gradient that does
    // not need GDI+ goes to GDI even with the switch off.
    if (!bUseGdiPlusForGradient(gradient)) return pGetFallback()->FillRectGradient(gradient, rect);
    if (rect == nullptr) return;
    CGdipDrawScope scope(this, nullptr, false);
    if (scope.pGraphics() == nullptr) return;
    std::unique_ptr<CGdipBrush> brush = pCreateGdipLinearGradientBrush(gradient, rect);
    if (brush && brush->hGet()) {
        scope.Check(GdipFillRectangleI(scope.pGraphics(), brush->hGet(), rect->x, rect->y,
                                       rect->width, rect->height));
    }
}

void CDrawContextGdiPlus::DrawPieSector(const CGradientDesc* gradient, const CDrawPen* pen,
                                        const POINT* centre, int32_t radius, double startAngle,
                                        double endAngle) {
    // The fall-back takes the sector only when the switch is on and neither the gradient nor the
    // pen needs GDI+, because fill and outline have to come from the same side.
    if (m_bFallbackSwitch && !bUseGdiPlusForGradient(gradient) && !bUseGdiPlus(nullptr, pen, false))
        return pGetFallback()->DrawPieSector(gradient, pen, centre, radius, startAngle, endAngle);
    if (centre == nullptr) return;
    const CIntRect box{centre->x - radius, centre->y - radius, 2 * radius, 2 * radius};
    // A zero or negative radius ends here, before any brush is made for an empty box.
    if (box.width <= 0) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr) return;
    // The angles come in radians with zero at twelve o'clock, while GDI+ counts degrees clockwise
    // from three o'clock, hence the 90 taken off. From 0 to pi / 2 gives start -90 and sweep 90 -
    // 90 + 90 = 90, the upper right quarter.
    const auto start = static_cast<REAL>(startAngle * 180 / std::numbers::pi - 90);
    const auto sweep = static_cast<REAL>(endAngle * 180 / std::numbers::pi - 90 - start);
    std::unique_ptr<CGdipBrush> brush = pCreateGdipRadialGradientBrush(gradient, &box);
    if (brush && brush->hGet()) {
        scope.Check(GdipFillPieI(scope.pGraphics(), brush->hGet(), box.x, box.y, box.width,
                                 box.height, start, sweep));
    }
    // The outline comes after the fill, which would otherwise cover the inner half of the line.
    if (scope.bPenDraws()) {
        scope.Check(GdipDrawPieI(scope.pGraphics(), scope.pPen(), box.x, box.y, box.width,
                                 box.height, start, sweep));
    }
}

void CDrawContextGdiPlus::FillTriangleGradient(const POINT* corners, const ColourValue* colours,
                                               uint8_t alpha) {
    if (pGetGraphics() == nullptr || corners == nullptr || colours == nullptr) return;
    // The leading :: is needed: inside the class the plain name finds the member nResolveColour,
    // which hides the free function.
    const COLORREF c[3] = {::nResolveColour(&colours[0]), ::nResolveColour(&colours[1]),
                           ::nResolveColour(&colours[2])};
    // Three nearly equal colours need no gradient, so the triangle becomes a plain polygon in the
    // first corner's colour. Only a translucent one on a good enough GDI+ version stays on this
    // context.
    if (bColourNearlyEquals(&colours[1], c[0]) && bColourNearlyEquals(&colours[2], c[0])) {
        CDrawBrush brush(&colours[0]);
        brush.nAlpha = alpha;
        if (alpha != 255 && bGdiPlusVersionOk())
            return DrawPolygonFilled(&brush, nullptr, corners, 3);
        return pGetFallback()->DrawPolygonFilled(&brush, nullptr, corners, 3);
    }
    // From here on the triangle is translucent and its colours differ; an opaque one, or one on an
    // older GDI+, has gone to the fall-back whatever the switch says.
    if (alpha == 255 || !bGdiPlusVersionOk())
        return pGetFallback()->FillTriangleGradient(corners, colours, alpha);
    CGdipDrawScope scope(this, nullptr, false);
    const std::vector<GpPoint> points = CopyPoints(corners, 3);
    GpPathGradient* gradient = nullptr;
    if (GdipCreatePathGradientI(points.data(), 3, WrapModeClamp, &gradient) != Ok) return;
    // The centre of gravity in whole pixels: corners (0,0), (30,0) and (0,30) give (10,10).
    const GpPoint centre{(points[0].X + points[1].X + points[2].X) / 3,
                         (points[0].Y + points[1].Y + points[2].Y) / 3};
    GdipSetPathGradientCenterPointI(gradient, &centre);
    // Channels are averaged one by one, since averaging the packed values would carry bits from
    // one channel into the next. Pure red, green and blue give 255 / 3 = 85 in each channel, a mid
    // grey.
    auto channel = [&](int shift) {
        return (((c[0] >> shift) & 0xFF) + ((c[1] >> shift) & 0xFF) + ((c[2] >> shift) & 0xFF)) / 3;
    };
    const COLORREF average = channel(0) | (channel(8) << 8) | (channel(16) << 16);
    GdipSetPathGradientCenterColor(gradient, nGdipArgb(average, alpha));
    ARGB surround[3] = {nGdipArgb(c[0], alpha), nGdipArgb(c[1], alpha), nGdipArgb(c[2], alpha)};
    // GDI+ takes the count by pointer and writes back how many colours it used, so it needs a
    // variable. The colours must stand in the same order as the points the brush was made from.
    INT count = 3;
    GdipSetPathGradientSurroundColorsWithCount(gradient, surround, &count);
    scope.Check(GdipFillPolygonI(scope.pGraphics(), reinterpret_cast<GpBrush*>(gradient),
                                 points.data(), 3, FillModeAlternate));
    // The brush has no owning handle here, so any early return added after its creation must
    // delete it as well.
    GdipDeleteBrush(reinterpret_cast<GpBrush*>(gradient));
}

void CDrawContextGdiPlus::FillPolygonGradient(const CDrawBrush* brush, const CDrawPen* pen,
                                              const POINT* points, int32_t count,
                                              const CPathPaint* gradient) {
    // Without a gradient this is an ordinary filled polygon, and DrawPolygonFilled makes its own
    // choice of route.
    if (gradient == nullptr) return DrawPolygonFilled(brush, pen, points, count);
    if (bHandToFallback(brush, nullptr, false))
        return pGetFallback()->FillPolygonGradient(brush, pen, points, count, gradient);
    if (points == nullptr || count <= 0) return;
    CGdipDrawScope scope(this, pen, false);
    if (scope.pGraphics() == nullptr) return;
    CBounds b = BoundsFrom(points[0]);
    GetPointsBounds(&b.max, &b.min, points, count);
    const std::vector<GpPoint> copy = CopyPoints(points, count);
    {
        // The line is vertical, so its x does not matter. It starts at the greatest y, where the
        // last stop goes: with y from 10 to 110 the first stop's colour lies at 10 and the last
        // one's at 110.
        CFillBrush fill(brush, gradient, GpPoint{points[0].x, b.max.y},
                        GpPoint{points[0].x, b.min.y});
        if (fill.hGet()) {
            scope.Check(GdipFillPolygonI(scope.pGraphics(), fill.hGet(), copy.data(), count,
                                         FillModeAlternate));
        }
    }
    // The outline does not depend on the fill: it is drawn even when no brush could be made.
    if (scope.bPenDraws())
        scope.Check(GdipDrawPolygonI(scope.pGraphics(), scope.pPen(), copy.data(), count));
}

void CDrawContextGdiPlus::FillBezierArea(const CDrawBrush* brush, const POINT* start,
                                         const POINT* end, const POINT* points, int32_t count,
                                         const CPathPaint* gradient) {
    if (bHandToFallback(brush, nullptr, false))
        return pGetFallback()->FillBezierArea(brush, start, end, points, count, gradient);
    if (start == nullptr || end == nullptr || points == nullptr || count <= 0) return;
    CGdipDrawScope scope(this, nullptr, true);
    CGdipPathHandle path;
    if (scope.pGraphics() == nullptr || path.hGet() == nullptr) return;
    // The outline runs from the start point to the chain, along it, down to the end point and back
    // by the closing edge. GDI+ joins consecutive pieces with straight lines, so points the chain
    // left out do not open a gap.
    GdipAddPathLineI(path.hGet(), start->x, start->y, points[0].x, points[0].y);
    AddBezierChain(path.hGet(), points, count);
    const POINT& last = points[count - 1];
    GdipAddPathLineI(path.hGet(), last.x, last.y, end->x, end->y);
    GdipClosePathFigure(path.hGet());
    // The start and end points count towards the bounds, so the gradient spans the whole closed
    // area and not only the curve.
    CBounds b = BoundsFrom(*start);
    GetPointsBounds(&b.max, &b.min, end, 1);
    GetPointsBounds(&b.max, &b.min, points, count);
    // Here the gradient runs across: with x from 20 to 220 the first stop's colour lies at 20 and
    // the last one's at 220.
    CFillBrush fill(brush, gradient, GpPoint{b.max.x, b.min.y}, GpPoint{b.min.x, b.min.y});
    if (fill.hGet()) scope.Check(GdipFillPath(scope.pGraphics(), fill.hGet(), path.hGet()));
}

void CDrawContextGdiPlus::FillBetweenBeziers(const CDrawBrush* brush, const POINT* first,
                                             const POINT* second, int32_t count,
                                             const CPathPaint* gradient) {
    if (bHandToFallback(brush, nullptr, false))
        return pGetFallback()->FillBetweenBeziers(brush, first, second, count, gradient);
    if (first == nullptr || second == nullptr || count <= 0) return;
    CGdipDrawScope scope(this, nullptr, true);
    CGdipPathHandle path;
    if (scope.pGraphics() == nullptr || path.hGet() == nullptr) return;
    AddBezierChain(path.hGet(), first, count);
    GdipAddPathLineI(path.hGet(), first[count - 1].x, first[count - 1].y, second[count - 1].x,
                     second[count - 1].y);
    // The second chain is added forwards, so GDI+ joins its last point to its first by a straight
    // line before it and again after it. Under alternate filling the two passes cancel out and the
    // area between the curves remains.
    AddBezierChain(path.hGet(), second, count);
    GdipAddPathLineI(path.hGet(), second[0].x, second[0].y, first[0].x, first[0].y);
    GdipClosePathFigure(path.hGet());
    CBounds b = BoundsFrom(first[0]);
    GetPointsBounds(&b.max, &b.min, first, count);
    GetPointsBounds(&b.max, &b.min, second, count);
    // Both chains together set the height of the gradient, with the last stop at the greatest y
    // and the first at the least.
    CFillBrush fill(brush, gradient, GpPoint{b.min.x, b.max.y}, GpPoint{b.min.x, b.min.y});
    if (fill.hGet()) scope.Check(GdipFillPath(scope.pGraphics(), fill.hGet(), path.hGet()));
}
