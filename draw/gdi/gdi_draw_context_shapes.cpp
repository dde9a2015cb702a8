// CDrawContextGdi: lines and shapes. Each operation selects its own pen and brush over whatever
// SelectPen and SelectBrush chose, and restores them before it returns; no pen means the null
// pen, a brush of kind none draws no interior.
#include "draw/gdi/context_dc.h"
#include "draw/gdi/gdi_brush.h"
#include "draw/gdi/gdi_coordinates.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/gdi_pen.h"
#include "draw/gdi/gdi_selection.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_pen.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

// Built once and shared by the outline methods, which call their filled counterparts with it. The
// static lifetime keeps its address valid for each call.
const CDrawBrush& NoFillBrush() {
    static const CDrawBrush brush = [] {
        CDrawBrush b;
        b.nKind = CDrawBrush::kNone;
        return b;
    }();
    return brush;
}

// The pen of a drawing call: null strokes nothing.
HGDIOBJ hPenFor(const CDrawPen* pen, HDC dc) {
    if (pen == nullptr) return GetStockObject(NULL_PEN);
    return hCreateGdiPen(pen, dc);
}

// A null brush is treated as one of kind none, so callers can pass null for no interior.
HGDIOBJ hBrushFor(const CDrawBrush* brush, HDC dc) {
    return hCreateGdiBrush(brush != nullptr ? brush : &NoFillBrush(), dc);
}

bool bHasPoints(const POINT* points, int32_t count) {
    return points != nullptr && count > 0;
}

}  // namespace

void CDrawContextGdi::DrawLineSegment(const CDrawPen* pen, const POINT* from, const POINT* to) {
    if (from == nullptr || to == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CGdiSelection penGuard(dc.hGet(), hPenFor(pen, dc.hGet()));
    // LineTo starts at the device context's current position, so the move must come first. LineTo
    // leaves out the end pixel itself.
    MoveToEx(dc.hGet(), from->x, from->y, nullptr);
    LineTo(dc.hGet(), to->x, to->y);
}

void CDrawContextGdi::DrawRectOutline(const CDrawPen* pen, const CIntRect* rect) {
    DrawRectFilled(&NoFillBrush(), pen, rect);
}

// Rectangle and FillRect both leave out the right and bottom edge. For corners (10, 10) and (30,
// 15), the outlined form passes 31 and 16 so that the outline can lie on column 30 and row 15,
// whereas the form without a pen fills only columns 10 to 29 and rows 10 to 14.
void CDrawContextGdi::DrawRectFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                     const CIntRect* rect) {
    if (rect == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    HBRUSH gdiBrush = static_cast<HBRUSH>(hBrushFor(brush, dc.hGet()));
    CGdiSelection brushGuard(dc.hGet(), gdiBrush);
    const RECT box = CornersOf(*rect);
    if (pen != nullptr) {
        CGdiSelection penGuard(dc.hGet(), hPenFor(pen, dc.hGet()));
        // Outlined rectangles cover their right and bottom edge; a mirrored device context
        // moves that extra column to the other side.
        const DWORD layout = GetLayout(dc.hGet());
        // GDI_ERROR has all its bits set, so without the first test a failed GetLayout would look
        // like a mirrored context.
        const bool rtl = layout != GDI_ERROR && (layout & LAYOUT_RTL) != 0;
        // The edges are widened to 64 bits before the shift and clamped afterwards, so a right
        // edge of 2147483647 stays there instead of wrapping to a negative value.
        Rectangle(dc.hGet(), nClampToInt32(int64_t{box.left} - (rtl ? 1 : 0)), box.top,
                  nClampToInt32(int64_t{box.right} + 1), nClampToInt32(int64_t{box.bottom} + 1));
    } else if (!brushGuard.bIsEmpty()) {
        FillRect(dc.hGet(), &box, gdiBrush);
    }
}

void CDrawContextGdi::DrawRoundRectOutline(const CDrawPen* pen, const CIntRect* rect,
                                           int32_t corner) {
    DrawRoundRectFilled(&NoFillBrush(), pen, rect, corner);
}

void CDrawContextGdi::DrawRoundRectFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                          const CIntRect* rect, int32_t corner) {
    if (rect == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CGdiSelection brushGuard(dc.hGet(), hBrushFor(brush, dc.hGet()));
    CGdiSelection penGuard(dc.hGet(), hPenFor(pen, dc.hGet()));
    const RECT box = CornersOf(*rect);
    // The box is passed without the extra pixel that DrawRectFilled adds, so right and bottom stay
    // outside the shape. The corner value is the full width and height of the corner ellipse: 8
    // gives a radius of 4.
    RoundRect(dc.hGet(), box.left, box.top, box.right, box.bottom, corner, corner);
}

void CDrawContextGdi::DrawPolygonOutline(const CDrawPen* pen, const POINT* points, int32_t count) {
    DrawPolygonFilled(&NoFillBrush(), pen, points, count);
}

void CDrawContextGdi::DrawPolygonFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                        const POINT* points, int32_t count) {
    if (!bHasPoints(points, count)) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CGdiSelection brushGuard(dc.hGet(), hBrushFor(brush, dc.hGet()));
    CGdiSelection penGuard(dc.hGet(), hPenFor(pen, dc.hGet()));
    // ALTERNATE fills areas enclosed an odd number of times, so a five-pointed star drawn in one
    // stroke keeps an empty centre. The mode belongs to the device context and is put back
    // afterwards; a return of 0 means the call failed and there is nothing to restore.
    const int previousMode = SetPolyFillMode(dc.hGet(), ALTERNATE);
    // Polygon joins the last point to the first by itself, so callers need not repeat the first
    // point.
    Polygon(dc.hGet(), points, count);
    if (previousMode != 0) SetPolyFillMode(dc.hGet(), previousMode);
}

void CDrawContextGdi::DrawEllipseOutline(const CDrawPen* pen, const CDblRect* box) {
    DrawEllipseFilled(&NoFillBrush(), pen, box);
}

void CDrawContextGdi::DrawEllipseFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                        const CDblRect* box) {
    if (box == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CGdiSelection brushGuard(dc.hGet(), hBrushFor(brush, dc.hGet()));
    CGdiSelection penGuard(dc.hGet(), hPenFor(pen, dc.hGet()));
    // The far edges are summed as doubles and converted once: 10.6 plus 10.6 is 21.2, whereas
    // converting the two parts first could lose a pixel. Boxes that share an edge therefore get
    // the same pixel for it.
    Ellipse(dc.hGet(), nTruncateToInt(box->x), nTruncateToInt(box->y),
            nTruncateToInt(box->x + box->width), nTruncateToInt(box->y + box->height));
}

void CDrawContextGdi::DrawArcOutline(const CDrawPen* pen, const CIntRect* box, const POINT* start,
                                     const POINT* end) {
    if (box == nullptr || start == nullptr || end == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CGdiSelection penGuard(dc.hGet(), hPenFor(pen, dc.hGet()));
    const RECT r = CornersOf(*box);
    // The start and end points need not lie on the ellipse: GDI takes the rays from the centre
    // through them and draws between their crossings in the context's current arc direction. An
    // arc has no interior, so no brush is selected.
    Arc(dc.hGet(), r.left, r.top, r.right, r.bottom, start->x, start->y, end->x, end->y);
}

// The outline includes the two straight lines to the centre as well as the curve.
void CDrawContextGdi::DrawPieOutline(const CDrawPen* pen, const CIntRect* box, const POINT* start,
                                     const POINT* end) {
    DrawPieFilled(&NoFillBrush(), pen, box, start, end);
}

void CDrawContextGdi::DrawPieFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                    const CIntRect* box, const POINT* start, const POINT* end) {
    if (box == nullptr || start == nullptr || end == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CGdiSelection brushGuard(dc.hGet(), hBrushFor(brush, dc.hGet()));
    CGdiSelection penGuard(dc.hGet(), hPenFor(pen, dc.hGet()));
    const RECT r = CornersOf(*box);
    Pie(dc.hGet(), r.left, r.top, r.right, r.bottom, start->x, start->y, end->x, end->y);
}

void CDrawContextGdi::DrawChordFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                      const CIntRect* box, const POINT* start, const POINT* end) {
    if (box == nullptr || start == nullptr || end == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CGdiSelection brushGuard(dc.hGet(), hBrushFor(brush, dc.hGet()));
    CGdiSelection penGuard(dc.hGet(), hPenFor(pen, dc.hGet()));
    const RECT r = CornersOf(*box);
    // A chord is closed by a straight line between the ends of the arc, so the interior excludes
    // the wedge towards the centre that Pie would fill for a short arc.
    Chord(dc.hGet(), r.left, r.top, r.right, r.bottom, start->x, start->y, end->x, end->y);
}

void CDrawContextGdi::DrawPolylineOutline(const CDrawPen* pen, const POINT* points, int32_t count) {
    if (!bHasPoints(points, count)) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CGdiSelection penGuard(dc.hGet(), hPenFor(pen, dc.hGet()));
    // Unlike Polygon, the last point is not joined to the first and nothing is filled. GDI needs
    // at least two points, so a single one passes the check above but draws nothing.
    Polyline(dc.hGet(), points, count);
}

void CDrawContextGdi::DrawBezierChain(const CDrawPen* pen, const POINT* points, int32_t count) {
    // A chain is a start point and three points per segment.
    if (!bHasPoints(points, count) || (count - 1) % 3 != 0) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CGdiSelection penGuard(dc.hGet(), hPenFor(pen, dc.hGet()));
    // Each segment ends where the next begins, so 4 points make one curve and 7 make two; 5 or 6
    // are refused by the check above.
    PolyBezier(dc.hGet(), points, static_cast<DWORD>(count));
}
