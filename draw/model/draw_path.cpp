/*
 * Builds a path as two growing arrays, command codes and the doubles they take, which a reader
 * walks in step. Polygons, rectangles and rounded rectangles are reduced to a few basic commands.
 * Room is reserved in both arrays before either is appended to, so a code does not end up without
 * its numbers. A separate function turns an elliptical arc into cubic Beziers, worked out on the
 * unit circle and then fitted to the box.
 */
#include "draw/model/draw_path.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "draw/model/dbl_point_list.h"

namespace {

// Replaces dst's elements by src's; false (dst empty) when memory runs out.
bool bCopyArray(CXGrowArray& dst, const CXGrowArray& src) {
    // Emptying dst first means src must be a different array; Assign returns early for itself.
    dst.RemoveAll();
    const int32_t n = src.nGetCount();
    if (n == 0) return true;
    if (!dst.ReserveMore(n)) return false;
    for (int32_t i = 0; i < n; ++i)
        dst.Append(src.pGetAt(i));
    return true;
}

}  // namespace

CDrawPath::CDrawPath() {
    transform.Assign(*CMatrix::pIdentity());
}

bool CDrawPath::Assign(const CDrawPath& other) {
    if (&other == this) return true;
    nFillMode = other.nFillMode;
    transform.Assign(other.transform);
    if (bCopyArray(commands, other.commands) && bCopyArray(coordinates, other.coordinates))
        return true;
    // Either copy may have failed, so both lists are emptied to keep codes and numbers matched.
    // The fill mode and transform are already the other path's.
    commands.RemoveAll();
    coordinates.RemoveAll();
    return false;
}

int32_t CDrawPath::nGetCommand(int32_t index) const {
    const int32_t* code = commands.pAt<int32_t>(index);
    return code ? *code : -1;
}

bool CDrawPath::bAppend(int32_t command, const double* numbers, int32_t count) {
    // Both reservations come before the first append. The builders drop the result, so a failure
    // shows only in the unchanged counts.
    if (!coordinates.ReserveMore(count) || !commands.ReserveMore(1)) return false;
    commands.Append(&command);
    for (int32_t i = 0; i < count; ++i)
        coordinates.Append(&numbers[i]);
    return true;
}

void CDrawPath::AddClose() {
    bAppend(kPathClose, nullptr, 0);
}

void CDrawPath::AddLine(double x1, double y1, double x2, double y2) {
    const double numbers[] = {x1, y1, x2, y2};
    bAppend(kPathLine, numbers, 4);
}

void CDrawPath::AddArc(double x, double y, double width, double height, double start,
                       double sweep) {
    const double numbers[] = {x, y, width, height, start, sweep};
    bAppend(kPathArc, numbers, 6);
}

void CDrawPath::AddBezier(double x0, double y0, double x1, double y1, double x2, double y2,
                          double x3, double y3) {
    const double numbers[] = {x0, y0, x1, y1, x2, y2, x3, y3};
    bAppend(kPathBezier, numbers, 8);
}

void CDrawPath::AddPoints(int32_t command, const CDblPoint* points, int32_t n) {
    // The limit keeps 1 + 2n within int32: n = 1073741823 gives exactly 2147483647.
    if (n < 0 || (n > 0 && !points) || n > (INT32_MAX - 1) / 2) return;
    const int32_t count = 1 + 2 * n;
    if (!coordinates.ReserveMore(count) || !commands.ReserveMore(1)) return;
    commands.Append(&command);
    // The list holds doubles, so the point count is stored as one too; three points append seven
    // numbers, the first being 3.
    const double nAsDouble = n;
    coordinates.Append(&nAsDouble);
    for (int32_t i = 0; i < n; ++i) {
        coordinates.Append(&points[i].x);
        coordinates.Append(&points[i].y);
    }
}

void CDrawPath::AddPolyline(const CDblPoint* points, int32_t n) {
    AddPoints(kPathPolyline, points, n);
}

void CDrawPath::AddPolygon(const CDblPoint* points, int32_t n) {
    AddPoints(kPathPolygon, points, n);
}

void CDrawPath::AddRectangle(const CDblRect* rect) {
    const double right = rect->x + rect->width;
    const double bottom = rect->y + rect->height;
    const CDblPoint corners[] = {
        {rect->x, rect->y}, {right, rect->y}, {right, bottom}, {rect->x, bottom}};
    AddPolygon(corners, 4);
}

void CDrawPath::AddRectangleInt(const CIntRect* rect) {
    // Widened before AddRectangle adds position and size, so the sum cannot overflow an int.
    const CDblRect r{static_cast<double>(rect->x), static_cast<double>(rect->y),
                     static_cast<double>(rect->width), static_cast<double>(rect->height)};
    AddRectangle(&r);
}

// rx and ry are the full size of each corner's ellipse box, so a corner takes up rx/2 by ry/2:
// with x = 0, width 100 and rx 20 the top line runs from 10 to 90.
void CDrawPath::AddRoundRect(const CIntRect* rect, double rx, double ry) {
    const double x = rect->x;
    const double y = rect->y;
    const double right = x + rect->width;
    const double bottom = y + rect->height;
    // The tolerance leaves out sides that are empty but for rounding, as when rx equals the width.
    const bool horizontalSides = (right - rx / 2) - (x + rx / 2) > 1e-5;
    const bool verticalSides = (bottom - ry / 2) - (y + ry / 2) > 1e-5;
    if (horizontalSides) AddLine(x + rx / 2, y, right - rx / 2, y);
    // With y pointing down, 270 degrees is the top of the ellipse and the sweep ends at its right,
    // where the next side starts.
    AddArc(right - rx, y, rx, ry, 270, 90);
    if (verticalSides) AddLine(right, y + ry / 2, right, bottom - ry / 2);
    AddArc(right - rx, bottom - ry, rx, ry, 0, 90);
    if (horizontalSides) AddLine(right - rx / 2, bottom, x + rx / 2, bottom);
    AddArc(x, bottom - ry, rx, ry, 90, 90);
    if (verticalSides) AddLine(x, bottom - ry / 2, x, y + ry / 2);
    AddArc(x, y, rx, ry, 180, 90);
    AddClose();
}

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * kPi;

// Into [0, 2pi): a whole turn is no turn, so that a sweep of 720 degrees gives no curve.
double BringIntoTurn(double a) {
    // One turn per step; AddArcAsBeziers limits its angles to 1e9 degrees, about 2.8 million
    // turns, before calling.
    while (a < 0)
        a += kTwoPi;
    while (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

// The ellipse's parameter t of the polar angle `degrees` (x = rx cos t, y = ry sin t).
double EllipseParameter(double degrees, double rx, double ry) {
    const double theta = BringIntoTurn(degrees * kPi / 180.0);
    if (theta == kPi / 2 || theta == 3 * kPi / 2) return theta;
    // A flat ellipse has no axis ratio: its parameter is the angle itself.
    if (rx == 0 || ry == 0) return theta;
    // atan answers only for the right half, so angles in the left half get pi added. With rx 2 and
    // ry 1, 45 degrees gives about 63.4, and 135 gives -63.4 + 180 = 116.6.
    double t = std::atan(std::tan(theta) * rx / ry);
    if (theta > kPi / 2 && theta < 3 * kPi / 2) t += kPi;
    return BringIntoTurn(t);
}

}  // namespace

void AddArcAsBeziers(double left, double top, double right, double bottom, CDblPointList* list,
                     double start, double sweep) {
    if (!list) return;
    // Turns of more than a few million degrees are not arcs; the reductions below would
    // not end for infinities.
    constexpr double kLimit = 1e9;
    // Written as a negated test so that NaN is rejected too.
    for (const double v : {left, top, right, bottom, start, sweep})
        if (!(std::fabs(v) < kLimit)) return;
    if (!(std::fabs(start + sweep) < kLimit)) return;

    const double rx = (right - left) / 2;
    const double ry = (bottom - top) / 2;
    const double cx = left + rx;
    const double cy = top + ry;

    const double t0 = EllipseParameter(start, rx, ry);
    const double t1 = EllipseParameter(start + sweep, rx, ry);
    // The difference loses sign and whole turns, so the sweep restores them: from 0, a sweep of
    // -90 gives 270 - 360 = -90, and 360 gives 0, made a full turn.
    double d = BringIntoTurn(t1 - t0);
    if (sweep < 0)
        d = d - kTwoPi;
    else if (sweep == 360)
        d = kTwoPi;
    if (d == 0) return;

    // At most a quarter turn per segment: 270 degrees takes three, 100 takes two of 50.
    const int n = static_cast<int>(std::ceil(std::fabs(d) / (kPi / 2)));
    const double step = d / n;
    // Handle length on the unit circle, equal to 4/3 tan(step/4): about 0.5523 for a quarter turn.
    // It takes the sign of step, so backward arcs get reversed handles.
    const double k = 4.0 / 3 * std::sin(step / 2) / (1 + std::cos(step / 2));
    const int32_t first = list->nGetCount();
    for (int i = 0; i < n; ++i) {
        const double a = t0 + i * step;
        const double b = a + step;
        const double ca = std::cos(a), sa = std::sin(a);
        const double cb = std::cos(b), sb = std::sin(b);
        // The inner points lie on the tangents at both ends. From 0 to 90 degrees: (1, 0), (1,
        // 0.5523), (0.5523, 1), (0, 1).
        const CDblPoint points[] = {
            {ca, sa}, {ca - k * sa, sa + k * ca}, {cb + k * sb, sb - k * cb}, {cb, sb}};
        for (const CDblPoint& p : points)
            if (list->nAdd(p) < 0) return;
    }
    // Translation to the centre after scaling to the radii.
    for (int32_t i = first; i < list->nGetCount(); ++i) {
        // Scaling and moving the control points does the same to the curve: in a box from (0, 0)
        // to (200, 100), (0, 1) becomes (100, 100). Starting at first spares points already in the
        // list.
        CDblPoint& p = (*list)[i];
        p.x = cx + rx * p.x;
        p.y = cy + ry * p.y;
    }
}
