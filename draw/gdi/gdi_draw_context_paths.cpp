// CDrawContextGdi: paths replayed into the device context, stroked and filled in device pixels.
#include <cmath>
#include <vector>

#include "draw/colour_brush.h"
#include "draw/gdi/context_dc.h"
#include "draw/gdi/gdi_coordinates.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/gdi_pen.h"
#include "draw/gdi/gdi_selection.h"
#include "draw/gdi/gdi_transform_guard.h"
#include "draw/model/draw_path.h"
#include "draw/model/path_paint.h"
#include "platform/win32/gdi.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Consecutive segments whose ends are this close (in whole pixels) stay one figure.
constexpr int32_t kJoinGap = 2;

// Replays the commands of one path while tracking the current point.
class CPathRecorder {
public:
    explicit CPathRecorder(HDC dc) : m_hDc(dc) {}

    // Joins the figure to P: a line across a gap of up to kJoinGap pixels, else a new figure.
    void JoinTo(double x, double y) {
        // The current point is kept in doubles, but the gap is measured between converted pixels.
        // From (10, 5), a segment starting at (12, 5) is 2 pixels away and gets a joining line,
        // while one at (13, 5) starts a new figure. The differences are taken in 64 bits because
        // two far-apart int32 values could overflow.
        const int32_t ix = nTruncateToInt(x);
        const int32_t iy = nTruncateToInt(y);
        if (!m_bHasCurrent) {
            // Nothing drawn yet in this figure: never start from the device context's own
            // current position.
            MoveToEx(m_hDc, ix, iy, nullptr);
        } else if (std::fabs(x - m_current.x) < 1e-6 && std::fabs(y - m_current.y) < 1e-6) {
            // Points equal within 1e-6 can still convert to different pixels when they lie on
            // either side of a whole number, so a short line closes that step. Otherwise the
            // device context already stands on the pixel and no call is needed.
            if (ix != nTruncateToInt(m_current.x) || iy != nTruncateToInt(m_current.y)) {
                LineTo(m_hDc, ix, iy);
            }
        } else if (std::abs(static_cast<int64_t>(ix) - nTruncateToInt(m_current.x)) > kJoinGap ||
                   std::abs(static_cast<int64_t>(iy) - nTruncateToInt(m_current.y)) > kJoinGap) {
            // Inside a path, MoveToEx begins a new figure and leaves the previous one open; only
            // Close joins a figure back to its start.
            MoveToEx(m_hDc, ix, iy, nullptr);
        } else {
            LineTo(m_hDc, ix, iy);
        }
        SetCurrent(x, y);
    }

    // Forgetting the current point makes the next JoinTo use MoveToEx, so a segment that starts
    // right beside the closed figure is not attached to it.
    void Close() {
        CloseFigure(m_hDc);
        m_bHasCurrent = false;
    }

    void Line(const double* n) {
        JoinTo(n[0], n[1]);
        LineTo(m_hDc, nTruncateToInt(n[2]), nTruncateToInt(n[3]));
        SetCurrent(n[2], n[3]);
    }

    // The numbers are the box's x, y, width and height, then the start angle and sweep in degrees.
    // Because y grows downwards, a positive sweep runs clockwise: box 0, 0, 100, 50 with start 0
    // and sweep 90 has its centre at (50, 25) and goes from (100, 25) to (50, 50).
    void Arc(const double* n) {
        const double x = n[0], y = n[1], width = n[2], height = n[3];
        const double start = n[4], sweep = n[5];
        const double cx = x + width / 2.0, cy = y + height / 2.0;
        const double rx = width / 2.0, ry = height / 2.0;
        const double a0 = start * kPi / 180.0, a1 = (start + sweep) * kPi / 180.0;
        const double sx = cx + std::cos(a0) * rx, sy = cy + std::sin(a0) * ry;
        const double ex = cx + std::cos(a1) * rx, ey = cy + std::sin(a1) * ry;
        // ArcTo first draws a line from the current position to the start of the arc, so the
        // position must already be there or a stray line would enter the path.
        JoinTo(sx, sy);
        const int previous =
            SetArcDirection(m_hDc, sweep >= 0.0 ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
        ArcTo(m_hDc, nTruncateToInt(x), nTruncateToInt(y), nTruncateToInt(x + width),
              nTruncateToInt(y + height), nTruncateToInt(sx), nTruncateToInt(sy),
              nTruncateToInt(ex), nTruncateToInt(ey));
        // The arc direction belongs to the device context and also steers Arc, Pie and Chord, so
        // it is put back. SetArcDirection returns 0 on failure, in which case there is nothing to
        // restore.
        if (previous != 0) SetArcDirection(m_hDc, previous);
        SetCurrent(ex, ey);
    }

    // The numbers are the start, two control points and the end. PolyBezierTo takes its start from
    // the current position, so only the last three points are passed.
    void Bezier(const double* n) {
        JoinTo(n[0], n[1]);
        const POINT points[3] = {{nTruncateToInt(n[2]), nTruncateToInt(n[3])},
                                 {nTruncateToInt(n[4]), nTruncateToInt(n[5])},
                                 {nTruncateToInt(n[6]), nTruncateToInt(n[7])}};
        PolyBezierTo(m_hDc, points, 3);
        SetCurrent(n[6], n[7]);
    }

    // n points as x, y pairs.
    void Poly(const double* n, int32_t count, bool polygon) {
        // A count of zero is accepted by RecordPath and ends here, before points[0] is read; the
        // current point is left as it was.
        if (count <= 0) return;
        std::vector<POINT> points(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            points[i] = POINT{nTruncateToInt(n[2 * i]), nTruncateToInt(n[2 * i + 1])};
        }
        if (polygon) {
            Polygon(m_hDc, points.data(), count);
            // A polygon is a closed figure of its own: it leaves no point to continue from.
            m_bHasCurrent = false;
            return;
        }
        // PolylineTo draws from the current position to the first point, so with a current point
        // the polyline continues the figure at whatever distance. Without one, the move makes the
        // first point the start.
        if (!m_bHasCurrent) MoveToEx(m_hDc, points[0].x, points[0].y, nullptr);
        PolylineTo(m_hDc, points.data(), static_cast<DWORD>(count));
        SetCurrent(n[2 * (count - 1)], n[2 * (count - 1) + 1]);
    }

private:
    void SetCurrent(double x, double y) {
        m_current = CDblPoint{x, y};
        m_bHasCurrent = true;
    }

    HDC m_hDc;
    CDblPoint m_current{0.0, 0.0};
    // While this is false, m_current is stale and must not be compared with.
    bool m_bHasCurrent = false;
};

}  // namespace

// Both callers open a path with BeginPath first, so these GDI calls are collected rather than
// drawn. Commands share one flat array of numbers and must consume it in order; when it runs
// short, replay stops and the segments already recorded stay in the path.
void CDrawContextGdi::RecordPath(HDC dc, const CDrawPath* path) {
    if (dc == nullptr || path == nullptr) return;
    CPathRecorder recorder(dc);
    const double* numbers = path->pGetCoordinates();
    const int64_t available = path->nGetCoordinateCount();
    int64_t at = 0;
    // Hands out the next count numbers and advances past them, or returns null without advancing
    // when fewer remain.
    auto take = [&](int64_t count) -> const double* {
        if (count < 0 || numbers == nullptr || at + count > available) return nullptr;
        const double* taken = numbers + at;
        at += count;
        return taken;
    };
    for (int32_t i = 0; i < path->nGetCommandCount(); ++i) {
        switch (path->nGetCommand(i)) {
            case kPathStartFigure:
                break;
            case kPathClose:
            case 7:
                recorder.Close();
                break;
            case kPathLine: {
                const double* n = take(4);
                if (!n) return;
                recorder.Line(n);
                break;
            }
            case kPathArc: {
                const double* n = take(6);
                if (!n) return;
                recorder.Arc(n);
                break;
            }
            case kPathBezier: {
                const double* n = take(8);
                if (!n) return;
                recorder.Bezier(n);
                break;
            }
            case kPathPolyline:
            case kPathPolygon: {
                const double* header = take(1);
                // The negated comparison also rejects NaN. The upper limit of 1073741823 points
                // keeps the index 2 * i + 1 in Poly within int32.
                if (!header || !(header[0] >= 0.0) || header[0] > 0x7FFFFFFF / 2) return;
                const int32_t count = static_cast<int32_t>(header[0]);
                // The header is one number and each point two, so a polyline of 3 points uses 7
                // numbers in total.
                const double* n = take(2 * static_cast<int64_t>(count));
                if (!n) return;
                recorder.Poly(n, count, path->nGetCommand(i) == kPathPolygon);
                break;
            }
            default:
                return;  // the numbers of an unknown command cannot be skipped
        }
    }
}

// On success the caller owns the returned region. PathToRegion closes open figures and uses up the
// path, so the path has to be recorded again for another region.
HRGN CDrawContextGdi::hPathToRegion(HDC dc, const CDrawPath* path, bool reset) {
    if (dc == nullptr || path == nullptr) return nullptr;
    CGdiTransformGuard transform(dc, reset);
    if (!BeginPath(dc)) return nullptr;
    RecordPath(dc, path);
    if (!EndPath(dc)) return nullptr;
    return PathToRegion(dc);
}

void CDrawContextGdi::DrawPathOutline(const CDrawPen* pen, const CDrawPath* path) {
    if (path == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CGdiTransformGuard transform(dc.hGet(), true);
    // The pen has to stay selected until StrokePath, which strokes with whatever pen is current at
    // that moment. The locals are destroyed in reverse order, so the pen guard and the transform
    // guard finish while dc still exists.
    CGdiSelection penGuard(
        dc.hGet(), pen != nullptr ? hCreateGdiPen(pen, dc.hGet()) : GetStockObject(NULL_PEN));
    if (!BeginPath(dc.hGet())) return;
    RecordPath(dc.hGet(), path);
    if (!EndPath(dc.hGet())) return;
    StrokePath(dc.hGet());
}

void CDrawContextGdi::DrawPathFilled(const CPathPaint* paint, const CDrawPath* path) {
    if (paint == nullptr || path == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    // The path is replayed into a region only when the lookup for this device context and path
    // finds none.
    HRGN region = m_filledPaths.hFind(dc.hGet(), path);
    if (region == nullptr) {
        region = hPathToRegion(dc.hGet(), path, true);
        if (region == nullptr) return;
        m_filledPaths.Store(dc.hGet(), path, region);
    }
    if (paint->nKind != CPathPaint::kSolid && paint->nGetStopCount() > 0 &&
        pfnGradientFill() != nullptr) {
        if (paint->nKind == CPathPaint::kLinear) {
            // The box grows outwards to whole pixels: ends at 10.2 and 12.1 become 10 and 13, just
            // reaching the 3 pixels required on each axis. A smaller box falls through to the
            // solid fill below.
            const RECT ends{static_cast<LONG>(std::floor(std::min(paint->dX1, paint->dX2))),
                            static_cast<LONG>(std::floor(std::min(paint->dY1, paint->dY2))),
                            static_cast<LONG>(std::ceil(std::max(paint->dX1, paint->dX2))),
                            static_cast<LONG>(std::ceil(std::max(paint->dY1, paint->dY2)))};
            if (ends.right - ends.left >= 3 && ends.bottom - ends.top >= 3) {
                FillRegionWithPaint(dc.hGet(), paint, ends, region, false);
                return;
            }
        } else {
            // GDI has no radial shading: the radial paint is left to the other contexts.
            DeleteObject(region);
            return;
        }
    }
    // A gradient paint that cannot be shaded becomes its first stop's colour.
    ColourValue colour = paint->colour;
    if (paint->nKind != CPathPaint::kSolid) {
        const STGradientStop* first = paint->nGetStopCount() > 0 ? paint->pGetStop(0) : nullptr;
        colour = first != nullptr ? first->colour : ColourValue{kColourNone};
    }
    HBRUSH brush = hCreateColourBrush(&colour);
    if (brush != nullptr) {
        FillRgn(dc.hGet(), region, brush);
        DeleteObject(brush);
    }
    DeleteObject(region);
}
