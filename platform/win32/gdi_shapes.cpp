// Lines, curves and filled shapes.
#include <cmath>
#include <mutex>
#include <numbers>

#include "platform/win32/gdi_draw.h"
#include "platform/win32/gdi_path_recording.h"
#include "platform/win32/gdi_shape_space.h"
#include "platform/win32/kernel.h"

using namespace qx::gdi;
using qx::raster::Figure;
using qx::raster::PointD;

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Looks the handle up but takes no lock: callers hold GdiLock already and keep it while they use
// the pointer. On null the error code is set.
DcObject* LockedDc(HDC handle) {
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// Goes through the integer POINT of ToDevicePoint, so vertices sit on whole pixels before they
// become doubles.
PointD DevicePoint(const DcObject& dc, int x, int y) {
    const POINT p = ToDevicePoint(dc, x, y);
    return PointD{static_cast<double>(p.x), static_cast<double>(p.y)};
}

// The position is stored in logical units and mapped at each call, so it follows the transform in
// force at that moment.
PointD Current(const DcObject& dc) {
    return DevicePoint(dc, dc.state.position.x, dc.state.position.y);
}

// Draws an open line figure, or adds it to the path.
void DrawOpen(DcObject& dc, Figure figure, bool continueFromCurrent) {
    // Without continueFromCurrent the first point opens a new subpath through PathMoveTo and the
    // others follow as lines; the emptiness test guards front().
    if (Recording(dc)) {
        if (continueFromCurrent) {
            PathLineTo(dc, Current(dc), figure.points);
        } else if (!figure.points.empty()) {
            PathMoveTo(dc, figure.points.front());
            PathLineTo(dc, figure.points.front(),
                       std::vector<PointD>(figure.points.begin() + 1, figure.points.end()));
        }
        return;
    }
    // The start point is inserted only for stroking, as PathLineTo receives it separately. It is
    // read from the DC here, so callers must update the position after this call, not before.
    if (continueFromCurrent) figure.points.insert(figure.points.begin(), Current(dc));
    StrokeFigures(dc, {figure});
}

// Draws closed figures filled and outlined, or adds them to the path.
void DrawClosed(DcObject& dc, std::vector<Figure> figures, qx::raster::FillRule rule) {
    // The flag is forced for both branches below; DrawArc relies on this, as it never sets it for
    // pies and chords.
    for (Figure& f : figures)
        f.closed = true;
    if (Recording(dc)) {
        for (Figure& f : figures)
            PathAddFigure(dc, std::move(f));
        return;
    }
    // The fill rule matters only here; recorded figures are added without it.
    FillFigures(dc, figures, rule, true, true);
}

// Flattens a chain of cubic curves. Each takes three controls and its end point starts the next,
// so six controls give two curves, at i = 0 and i = 3. Adding the start point to the output is
// left to the caller. A count that is not a multiple of three returns false before anything is
// appended.
bool AppendBeziers(const PointD& start, const std::vector<PointD>& controls,
                   std::vector<PointD>* out) {
    if (controls.size() % 3 != 0) return false;
    PointD from = start;
    for (size_t i = 0; i + 2 < controls.size(); i += 3) {
        qx::raster::FlattenBezier(from, controls[i], controls[i + 1], controls[i + 2], out);
        from = controls[i + 2];
    }
    return true;
}

std::vector<PointD> DevicePoints(const DcObject& dc, const POINT* points, size_t count) {
    std::vector<PointD> mapped;
    mapped.reserve(count);
    for (size_t i = 0; i < count; ++i)
        mapped.push_back(DevicePoint(dc, points[i].x, points[i].y));
    return mapped;
}

// An inside-frame pen keeps its whole width inside the shape's box.
ShapeSpace FramedSpace(const DcObject& dc, int left, int top, int right, int bottom) {
    ShapeSpace space = BoxSpace(dc, left, top, right, bottom);
    const PenDraw pen = ResolvePen(dc);
    // A wide pen centred on the box edge would spill out by half its width. In device pixels, a
    // width of 5 gives an inset of 2, so a box of pixels 10 to 19 is traced from 12 to 17 and the
    // stroke still ends at 10 and 19.
    if (!pen.null && pen.insideFrame && pen.wide) {
        const double inset = (pen.width - 1) / 2;
        space.x0 += inset;
        space.y0 += inset;
        space.x1 -= inset;
        space.y1 -= inset;
        // A box too small for the pen turns inside out: pixels 0 to 3 with an inset of 2 give 2
        // and 1. Marking it empty makes callers draw nothing.
        if (space.x1 < space.x0 || space.y1 < space.y0) space.empty = true;
    }
    return space;
}

qx::raster::Ellipse SpaceEllipse(const ShapeSpace& s) {
    return qx::raster::Ellipse{(s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2, (s.x1 - s.x0) / 2,
                               (s.y1 - s.y0) / 2};
}

// Tells DrawArc how to finish: an open arc, one joined to the current position, one closed through
// the centre, or one closed by a straight line.
enum class ArcKind { Arc, ArcTo, Pie, Chord };

// Shared body of Arc, ArcTo, Pie and Chord. It builds the ellipse in the space of the box, turns
// the two radial points into angles, samples the arc between them and only then maps the samples
// to device pixels. The radial points need not lie on the ellipse, as only the angle towards them
// is used.
BOOL DrawArc(HDC handle, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
             int yEnd, ArcKind kind) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    const ShapeSpace space = FramedSpace(*dc, left, top, right, bottom);
    // An empty box counts as success; nothing is drawn and ArcTo leaves the position alone.
    if (space.empty) return TRUE;
    const qx::raster::Ellipse ellipse = SpaceEllipse(space);
    // Both points must be in the ellipse's own space, or the angles would be taken from the wrong
    // centre.
    const double start = ellipse.AngleTowards(InSpace(*dc, space, xStart, yStart));
    const double end = ellipse.AngleTowards(InSpace(*dc, space, xEnd, yEnd));
    // Counter-clockwise as seen on the screen unless the DC says otherwise; a mirrored
    // mapping turns the direction around with the picture.
    bool counterClockwise = dc->state.arcDirection == AD_COUNTERCLOCKWISE;
    if (LogicalToDevice(*dc).Determinant() < 0) counterClockwise = !counterClockwise;
    double sweep = counterClockwise ? end - start : start - end;
    // Brings the turn into the range above 0 and up to kTwoPi. From 270 to 90 degrees
    // counter-clockwise the difference is -180, which becomes 180. Equal angles give 0, which
    // becomes a full turn, so the whole ellipse is drawn.
    while (sweep <= 0)
        sweep += kTwoPi;
    while (sweep > kTwoPi)
        sweep -= kTwoPi;
    if (!counterClockwise) sweep = -sweep;
    Figure arc;
    ellipse.AppendArc(start, sweep, &arc.points);
    arc = space.MapFigure(std::move(arc));
    switch (kind) {
        case ArcKind::Arc:
            DrawOpen(*dc, std::move(arc), false);
            break;
        case ArcKind::ArcTo: {
            // Passed as a copy, because the last point is still read below.
            DrawOpen(*dc, arc, true);
            const PointD last = arc.points.back();
            Matrix inverse;
            // The arc is in device pixels by now while the position is logical, so its end goes
            // back through the inverse and is rounded to whole units. If the transform has no
            // inverse, the position stays as it was.
            if (LogicalToDevice(*dc).Invert(&inverse)) {
                const PointD logical = inverse.Apply(last.x, last.y);
                dc->state.position = POINT{static_cast<LONG>(std::lround(logical.x)),
                                           static_cast<LONG>(std::lround(logical.y))};
            }
            break;
        }
        case ArcKind::Pie:
            // The centre is mapped too, to match the points already in device pixels; closing the
            // figure then gives both straight sides.
            arc.points.push_back(space.Map(PointD{ellipse.cx, ellipse.cy}));
            DrawClosed(*dc, {std::move(arc)}, qx::raster::FillRule::Winding);
            break;
        case ArcKind::Chord:
            DrawClosed(*dc, {std::move(arc)}, qx::raster::FillRule::Winding);
            break;
    }
    return TRUE;
}

}  // namespace

// ---- Pixels ----

QX_PLATFORM_API COLORREF WINAPI SetPixel(HDC handle, int x, int y, COLORREF colour) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return CLR_INVALID;
    const POINT p = ToDevicePoint(*dc, x, y);
    const qx::raster::PixelSurface surface = dc->Surface();
    // Visibility is tested in the DC's own coordinates; the DC origin is added only to address the
    // surface.
    if (!surface.Valid() || !VisibleRegion(*dc).Contains(p.x, p.y)) return CLR_INVALID;
    const uint32_t value = ColourValue(*dc, colour);
    // SetPixel writes the colour whatever the raster mode.
    qx::raster::PlotPixel(surface, p.x + dc->origin.x, p.y + dc->origin.y,
                          qx::raster::Paint::Solid(value), R2_COPYPEN);
    // Answers the colour as converted for the surface, not the argument as passed.
    return surface.ToColour(value);
}

// A pixel outside the visible region gives FALSE just as a bad handle does, since both come back
// as CLR_INVALID.
QX_PLATFORM_API BOOL WINAPI SetPixelV(HDC dc, int x, int y, COLORREF colour) {
    return SetPixel(dc, x, y, colour) == CLR_INVALID ? FALSE : TRUE;
}

QX_PLATFORM_API COLORREF WINAPI GetPixel(HDC handle, int x, int y) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return CLR_INVALID;
    const POINT p = ToDevicePoint(*dc, x, y);
    const qx::raster::PixelSurface surface = dc->Surface();
    if (!surface.Valid() || !VisibleRegion(*dc).Contains(p.x, p.y)) return CLR_INVALID;
    return surface.ToColour(surface.Get(p.x + dc->origin.x, p.y + dc->origin.y));
}

// ---- Lines ----

QX_PLATFORM_API BOOL WINAPI MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    if (previous != nullptr) *previous = dc->state.position;
    dc->state.position = POINT{x, y};
    // Must follow the assignment, as Current reads the new position from the DC.
    if (Recording(*dc)) PathMoveTo(*dc, Current(*dc));
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI GetCurrentPositionEx(HDC handle, LPPOINT position) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || position == nullptr) return FALSE;
    *position = dc->state.position;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI LineTo(HDC handle, int x, int y) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    // The figure holds just the end point; DrawOpen supplies the start from the old position.
    // Moving the position first would leave a line of no length.
    DrawOpen(*dc, Figure{{DevicePoint(*dc, x, y)}, false}, true);
    dc->state.position = POINT{x, y};
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI Polyline(HDC handle, const POINT* points, int count) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || points == nullptr || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Leaves the current position unread and unmoved, unlike PolylineTo.
    DrawOpen(*dc, Figure{DevicePoints(*dc, points, static_cast<size_t>(count)), false}, false);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI PolylineTo(HDC handle, const POINT* points, DWORD count) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || (points == nullptr && count > 0)) return FALSE;
    // Returning here also keeps the unsigned count - 1 below from wrapping round.
    if (count == 0) return TRUE;
    DrawOpen(*dc, Figure{DevicePoints(*dc, points, count), false}, true);
    dc->state.position = points[count - 1];
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI PolyPolyline(HDC handle, const POINT* points, const DWORD* counts,
                                         DWORD polylines) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || points == nullptr || counts == nullptr) return FALSE;
    // Every count is checked before the first line is drawn, so a bad one leaves the surface and
    // the path untouched.
    for (DWORD i = 0; i < polylines; ++i) {
        if (counts[i] < 2) return FALSE;
    }
    // The points lie in one flat array: counts of 3 and 2 use entries 0 to 2, then 3 and 4.
    size_t offset = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        DrawOpen(*dc, Figure{DevicePoints(*dc, points + offset, counts[i]), false}, false);
        offset += counts[i];
    }
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI PolyBezier(HDC handle, const POINT* points, DWORD count) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    // One start point plus three per curve: 4 points make one curve, 7 make two. The lower limit
    // is needed as well, because count is unsigned: for 0, count - 1 wraps to 4294967295, which is
    // a multiple of three.
    if (dc == nullptr || points == nullptr || count < 4 || (count - 1) % 3 != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<PointD> mapped = DevicePoints(*dc, points, count);
    Figure figure;
    figure.points.push_back(mapped.front());
    AppendBeziers(mapped.front(), std::vector<PointD>(mapped.begin() + 1, mapped.end()),
                  &figure.points);
    DrawOpen(*dc, std::move(figure), false);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI PolyBezierTo(HDC handle, const POINT* points, DWORD count) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || points == nullptr || count == 0 || count % 3 != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Figure figure;
    // The current position starts the first curve but is not put in the figure; DrawOpen joins it
    // on.
    AppendBeziers(Current(*dc), DevicePoints(*dc, points, count), &figure.points);
    DrawOpen(*dc, std::move(figure), true);
    // Taken from the caller's logical points rather than the mapped ones, so no rounding enters
    // the position.
    dc->state.position = points[count - 1];
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI Arc(HDC dc, int left, int top, int right, int bottom, int xStart,
                                int yStart, int xEnd, int yEnd) {
    return DrawArc(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, ArcKind::Arc);
}

QX_PLATFORM_API BOOL WINAPI ArcTo(HDC dc, int left, int top, int right, int bottom, int xStart,
                                  int yStart, int xEnd, int yEnd) {
    return DrawArc(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, ArcKind::ArcTo);
}

QX_PLATFORM_API BOOL WINAPI Pie(HDC dc, int left, int top, int right, int bottom, int xStart,
                                int yStart, int xEnd, int yEnd) {
    return DrawArc(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, ArcKind::Pie);
}

QX_PLATFORM_API BOOL WINAPI Chord(HDC dc, int left, int top, int right, int bottom, int xStart,
                                  int yStart, int xEnd, int yEnd) {
    return DrawArc(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, ArcKind::Chord);
}

// ---- Filled shapes ----

QX_PLATFORM_API BOOL WINAPI Rectangle(HDC handle, int left, int top, int right, int bottom) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    const ShapeSpace s = FramedSpace(*dc, left, top, right, bottom);
    if (s.empty) return TRUE;
    // The outline runs along the last column and row inside the box: at unit scale, edges 0 and 10
    // are traced from 0 to 9.
    Figure box{{{s.x0, s.y0}, {s.x1, s.y0}, {s.x1, s.y1}, {s.x0, s.y1}}, true};
    DrawClosed(*dc, {s.MapFigure(std::move(box))}, qx::raster::FillRule::EvenOdd);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI RoundRect(HDC handle, int left, int top, int right, int bottom,
                                      int width, int height) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    const ShapeSpace s = FramedSpace(*dc, left, top, right, bottom);
    if (s.empty) return TRUE;
    // The corner ellipse's size is in logical units; scale it into the shape's space.
    const Matrix m = LogicalToDevice(*dc);
    // True when toDevice is the identity, so the radii need the DC's scale here. Otherwise they
    // stay in logical units and MapFigure scales them with the rest.
    const bool device = s.toDevice.m11 == 1 && s.toDevice.m22 == 1 && s.toDevice.AxisAligned() &&
                        s.toDevice.dx == 0 && s.toDevice.dy == 0;
    // In device space a width of 20 at a scale of 2 gives a radius of 20. The absolute value
    // allows for negative sizes and mirrored axes. The limits below keep opposite corners from
    // overlapping: pixels 0 to 9 allow at most 4.5.
    double rx = std::abs(width * (device ? m.m11 : 1.0)) / 2;
    double ry = std::abs(height * (device ? m.m22 : 1.0)) / 2;
    rx = std::min(rx, (s.x1 - s.x0) / 2);
    ry = std::min(ry, (s.y1 - s.y0) / 2);
    Figure figure;
    figure.closed = true;
    const double pi = std::numbers::pi;
    // Quarter turns run counter-clockwise: top right, top left, bottom left, bottom right. The
    // order matters, as the straight sides come from joining the end of one arc to the start of
    // the next.
    qx::raster::Ellipse{s.x1 - rx, s.y0 + ry, rx, ry}.AppendArc(0, pi / 2, &figure.points);
    qx::raster::Ellipse{s.x0 + rx, s.y0 + ry, rx, ry}.AppendArc(pi / 2, pi / 2, &figure.points);
    qx::raster::Ellipse{s.x0 + rx, s.y1 - ry, rx, ry}.AppendArc(pi, pi / 2, &figure.points);
    qx::raster::Ellipse{s.x1 - rx, s.y1 - ry, rx, ry}.AppendArc(3 * pi / 2, pi / 2, &figure.points);
    DrawClosed(*dc, {s.MapFigure(std::move(figure))}, qx::raster::FillRule::Winding);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI Ellipse(HDC handle, int left, int top, int right, int bottom) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    const ShapeSpace s = FramedSpace(*dc, left, top, right, bottom);
    if (s.empty) return TRUE;
    Figure figure;
    figure.closed = true;
    SpaceEllipse(s).AppendArc(0, kTwoPi, &figure.points);
    // A full turn ends where it began, so the repeated point is dropped; the closed figure joins
    // back to the first one itself.
    figure.points.pop_back();
    DrawClosed(*dc, {s.MapFigure(std::move(figure))}, qx::raster::FillRule::Winding);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI Polygon(HDC handle, const POINT* points, int count) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || points == nullptr || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The fill rule comes from the DC, unlike for the fixed shapes above: a polygon's edges may
    // cross, and the rule then decides what is inside.
    DrawClosed(*dc, {Figure{DevicePoints(*dc, points, static_cast<size_t>(count)), true}},
               DcFillRule(*dc));
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI PolyPolygon(HDC handle, const POINT* points, const INT* counts,
                                        int polygons) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || points == nullptr || counts == nullptr || polygons <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Collecting the figures first means a bad count returns before anything is drawn. It also
    // lets one fill cover them together, so a polygon inside another can leave a hole.
    std::vector<Figure> figures;
    size_t offset = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        figures.push_back(
            Figure{DevicePoints(*dc, points + offset, static_cast<size_t>(counts[i])), true});
        offset += static_cast<size_t>(counts[i]);
    }
    DrawClosed(*dc, std::move(figures), DcFillRule(*dc));
    return TRUE;
}

// ---- Flood fill ----

QX_PLATFORM_API BOOL WINAPI ExtFloodFill(HDC handle, int x, int y, COLORREF colour, UINT type) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE)) return FALSE;
    const qx::raster::PixelSurface surface = dc->Surface();
    const POINT seed = ToDevicePoint(*dc, x, y);
    const qx::raster::Region visible = VisibleRegion(*dc);
    if (!surface.Valid() || !visible.Contains(seed.x, seed.y)) return FALSE;
    const qx::raster::Box box = visible.Extents();
    // Colours compare as the surface stores them.
    const COLORREF target = surface.ToColour(ColourValue(*dc, colour));
    auto at = [&](int px, int py) {
        return surface.ToColour(surface.Get(px + dc->origin.x, py + dc->origin.y));
    };
    auto fillable = [&](int px, int py) {
        // Pixels within the extents can still be clipped away, so the region itself is asked as
        // well.
        if (!visible.Contains(px, py)) return false;
        const bool same = at(px, py) == target;
        return type == FLOODFILLSURFACE ? same : !same;
    };
    if (!fillable(seed.x, seed.y)) return FALSE;
    const int width = box.Width();
    // One byte per pixel of the extents, counted from their corner: in a box 10 wide that starts
    // at (5, 5), pixel (7, 6) is byte 12.
    std::vector<uint8_t> seen(static_cast<size_t>(width) * box.Height(), 0);
    auto mark = [&](int px, int py) -> uint8_t& {
        return seen[static_cast<size_t>(py - box.top) * width + (px - box.left)];
    };
    std::vector<qx::raster::Box> runs;
    std::vector<POINT> stack{seed};
    while (!stack.empty()) {
        const POINT p = stack.back();
        stack.pop_back();
        // A pixel can be pushed from more than one run before it is marked, so it is checked again
        // when taken off.
        if (mark(p.x, p.y) || !fillable(p.x, p.y)) continue;
        int l = p.x, r = p.x;
        // The bounds test must stay first, since mark turns its arguments straight into an index.
        while (l - 1 >= box.left && !mark(l - 1, p.y) && fillable(l - 1, p.y))
            --l;
        while (r + 1 < box.right && !mark(r + 1, p.y) && fillable(r + 1, p.y))
            ++r;
        for (int i = l; i <= r; ++i)
            mark(i, p.y) = 1;
        // The box excludes its right and bottom edge: pixels 3 to 6 on row 2 become {3, 2, 7, 3}.
        runs.push_back(qx::raster::Box{l, p.y, r + 1, p.y + 1});
        for (int ny : {p.y - 1, p.y + 1}) {
            if (ny < box.top || ny >= box.bottom) continue;
            for (int i = l; i <= r; ++i) {
                if (!mark(i, ny) && fillable(i, ny)) stack.push_back(POINT{i, ny});
            }
        }
    }
    FillWithBrush(*dc, qx::raster::Region(runs), dc->state.brush);
    return TRUE;
}

// Here the colour is the boundary to stop at, not the colour to be replaced.
QX_PLATFORM_API BOOL WINAPI FloodFill(HDC dc, int x, int y, COLORREF colour) {
    return ExtFloodFill(dc, x, y, colour, FLOODFILLBORDER);
}
