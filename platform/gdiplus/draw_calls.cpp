// The drawing and filling calls of the flat interface.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/path_geometry.h"
#include "platform/gdiplus/region_tree.h"
#include "platform/gdiplus/render.h"

using namespace qx::gdip;

namespace {

// Declares g in the enclosing scope and can return from the function, so it belongs at the top of
// a body, before g is used, and not under an unbraced if. A null graphics yields InvalidParameter;
// one whose device context is held yields ObjectBusy until it is released.
#define QX_USE_GRAPHICS(graphics)                       \
    if ((graphics) == nullptr) return InvalidParameter; \
    GraphicsImpl& g = *Impl(graphics);                  \
    if (g.dcHeld) return ObjectBusy

// Widens integer points for the float calls. REAL is a float, so coordinates beyond 2^24 lose
// their low bits: 16777217 becomes 16777216. Callers must have checked points for null before
// coming here; a count of zero or less gives an empty vector.
std::vector<GpPointF> ToFloat(const GpPoint* points, INT count) {
    std::vector<GpPointF> out;
    for (INT i = 0; i < count; ++i)
        out.push_back(GpPointF{static_cast<REAL>(points[i].X), static_cast<REAL>(points[i].Y)});
    return out;
}

// Shared body of the outline calls: checks the handles, lets build put geometry into a fresh path,
// then strokes that path. The graphics is checked before the pen, so a held device context is
// reported even when the pen is null. build runs before Stroke returns, which is why the lambdas
// may capture their caller's parameters by reference.
template <typename Build>
GpStatus Stroke(GpGraphics* graphics, GpPen* pen, Build build) {
    QX_USE_GRAPHICS(graphics);
    if (pen == nullptr) return InvalidParameter;
    // An exception from building the geometry or from the renderer ends here as a status, so it
    // doesn't unwind into the caller of the flat call.
    try {
        PathImpl path;
        PathBuilder builder(path);
        build(builder);
        return StrokePath(g, *Impl(pen), path.data);
    } catch (...) {
        return OutOfMemory;
    }
}

// Counterpart of Stroke for brushes. The fill mode is checked here because some callers pass on a
// value given from outside; anything but alternate or winding is refused before geometry is built.
template <typename Build>
GpStatus Fill(GpGraphics* graphics, GpBrush* brush, GpFillMode fill, Build build) {
    QX_USE_GRAPHICS(graphics);
    if (brush == nullptr || (fill != FillModeAlternate && fill != FillModeWinding))
        return InvalidParameter;
    try {
        PathImpl path;
        // FillPath gets no separate fill mode argument: the rule travels inside the path data.
        path.data.fill = fill;
        PathBuilder builder(path);
        build(builder);
        return FillPath(g, *Impl(brush), path.data);
    } catch (...) {
        return OutOfMemory;
    }
}

// Appends one closed rectangle. For x 10, y 20, w 30, h 40 the corners are (10,20), (40,20),
// (40,60) and (10,60), and Close supplies the left side. A negative width or height isn't refused;
// it reverses the direction in which the corners run.
void Rectangle(PathBuilder& b, double x, double y, double w, double h) {
    // Several rectangles may go into one path; without a new figure this one would be joined to
    // the figure before it.
    b.StartFigure();
    b.LineTo(x, y);
    b.LineTo(x + w, y);
    b.LineTo(x + w, y + h);
    b.LineTo(x, y + h);
    b.Close();
}

// Appends the points as one closed figure. Close joins the last point to the first, so callers
// needn't repeat the first point. The count is checked by the calls that use this.
void Polygon(PathBuilder& b, const GpPointF* p, INT count) {
    b.StartFigure();
    for (INT i = 0; i < count; ++i)
        b.LineTo(p[i].X, p[i].Y);
    b.Close();
}

}  // namespace

// Needs no pen, brush or path, so it goes to the renderer right after the graphics check.
QX_GDIP GdipGraphicsClear(GpGraphics* graphics, ARGB colour) {
    QX_USE_GRAPHICS(graphics);
    return Clear(g, colour);
}

QX_GDIP GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    return Stroke(graphics, pen, [&](PathBuilder& b) {
        // The first LineTo in a fresh path gives the starting point; the second one makes the
        // segment.
        b.LineTo(x1, y1);
        b.LineTo(x2, y2);
    });
}

// Like the other integer variants that take plain coordinates, this converts and forwards, leaving
// the checks to the float call.
QX_GDIP GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2) {
    return GdipDrawLine(graphics, pen, static_cast<REAL>(x1), static_cast<REAL>(y1),
                        static_cast<REAL>(x2), static_cast<REAL>(y2));
}

QX_GDIP GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    // Checked before Stroke because the lambda reads the array. Bad points therefore give
    // InvalidParameter even when the graphics is busy. Two points are the least that make a
    // segment.
    if (points == nullptr || count < 2) return InvalidParameter;
    return Stroke(graphics, pen, [&](PathBuilder& b) {
        for (INT i = 0; i < count; ++i)
            b.LineTo(points[i].X, points[i].Y);
    });
}

QX_GDIP GdipDrawLinesI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count) {
    // Repeats the float call's check because ToFloat reads the array before that call is reached.
    if (points == nullptr || count < 2) return InvalidParameter;
    const std::vector<GpPointF> f = ToFloat(points, count);
    return GdipDrawLines(graphics, pen, f.data(), count);
}

QX_GDIP GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height,
                    REAL start, REAL sweep) {
    // An empty or negative box is refused here, before the graphics is looked at. The ellipse
    // calls have no such check.
    if (width <= 0 || height <= 0) return InvalidParameter;
    return Stroke(graphics, pen, [&](PathBuilder& b) { b.Arc(x, y, width, height, start, sweep); });
}

QX_GDIP GdipDrawArcI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height,
                     REAL start, REAL sweep) {
    return GdipDrawArc(graphics, pen, static_cast<REAL>(x), static_cast<REAL>(y),
                       static_cast<REAL>(width), static_cast<REAL>(height), start, sweep);
}

QX_GDIP GdipDrawBezier(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2,
                       REAL x3, REAL y3, REAL x4, REAL y4) {
    return Stroke(graphics, pen, [&](PathBuilder& b) {
        // The curve starts at the current point, so the first point is placed separately; Bezier
        // then takes two control points and the end point.
        b.LineTo(x1, y1);
        b.Bezier(x2, y2, x3, y3, x4, y4);
    });
}

QX_GDIP GdipDrawBezierI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2, INT x3,
                        INT y3, INT x4, INT y4) {
    return GdipDrawBezier(graphics, pen, static_cast<REAL>(x1), static_cast<REAL>(y1),
                          static_cast<REAL>(x2), static_cast<REAL>(y2), static_cast<REAL>(x3),
                          static_cast<REAL>(y3), static_cast<REAL>(x4), static_cast<REAL>(y4));
}

QX_GDIP GdipDrawBeziers(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    // One starting point plus three more for every curve: 4, 7 and 10 points are accepted, while 5
    // fails because (5 - 1) % 3 is 1.
    if (points == nullptr || count < 4 || (count - 1) % 3 != 0) return InvalidParameter;
    return Stroke(graphics, pen, [&](PathBuilder& b) {
        b.LineTo(points[0].X, points[0].Y);
        // The end of one curve is the start of the next, so the index moves by three. With 7
        // points, i = 1 uses points 1 to 3, i = 4 uses points 4 to 6, and i = 7 ends the loop.
        for (INT i = 1; i + 2 < count; i += 3) {
            b.Bezier(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X,
                     points[i + 2].Y);
        }
    });
}

QX_GDIP GdipDrawBeziersI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count) {
    // Checks just what ToFloat needs; the rule on the number of points is left to the float call.
    if (points == nullptr || count <= 0) return InvalidParameter;
    const std::vector<GpPointF> f = ToFloat(points, count);
    return GdipDrawBeziers(graphics, pen, f.data(), count);
}

QX_GDIP GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width,
                          REAL height) {
    return Stroke(graphics, pen, [&](PathBuilder& b) { Rectangle(b, x, y, width, height); });
}

QX_GDIP GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height) {
    return GdipDrawRectangle(graphics, pen, static_cast<REAL>(x), static_cast<REAL>(y),
                             static_cast<REAL>(width), static_cast<REAL>(height));
}

// Puts the whole array into one path and strokes it with a single StrokePath call. An empty array
// is an error, not a successful no-op.
QX_GDIP GdipDrawRectangles(GpGraphics* graphics, GpPen* pen, const GpRectF* rects, INT count) {
    if (rects == nullptr || count <= 0) return InvalidParameter;
    return Stroke(graphics, pen, [&](PathBuilder& b) {
        for (INT i = 0; i < count; ++i)
            Rectangle(b, rects[i].X, rects[i].Y, rects[i].Width, rects[i].Height);
    });
}

// Doesn't go through the float call: Rectangle takes doubles, which hold any INT exactly. The far
// edges are added in double too, so X 2147483640 with Width 100 doesn't overflow as an integer sum
// would.
QX_GDIP GdipDrawRectanglesI(GpGraphics* graphics, GpPen* pen, const GpRect* rects, INT count) {
    if (rects == nullptr || count <= 0) return InvalidParameter;
    return Stroke(graphics, pen, [&](PathBuilder& b) {
        for (INT i = 0; i < count; ++i)
            Rectangle(b, rects[i].X, rects[i].Y, rects[i].Width, rects[i].Height);
    });
}

// A full 360 degree arc closed into a figure, so the outline has a join where the sweep meets its
// start instead of two line ends. A zero or negative size is handed on to Arc.
QX_GDIP GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
    return Stroke(graphics, pen, [&](PathBuilder& b) {
        b.Arc(x, y, width, height, 0, 360);
        b.Close();
    });
}

QX_GDIP GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height) {
    return GdipDrawEllipse(graphics, pen, static_cast<REAL>(x), static_cast<REAL>(y),
                           static_cast<REAL>(width), static_cast<REAL>(height));
}

QX_GDIP GdipDrawPie(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height,
                    REAL start, REAL sweep) {
    if (width <= 0 || height <= 0) return InvalidParameter;
    return Stroke(graphics, pen, [&](PathBuilder& b) {
        // The centre comes first, so the arc is tied to it by one straight edge and Close draws
        // the other back to it. Moving this line after the arc would change the shape. Dividing by
        // 2.0 keeps halves: x 10 and width 5 give 12.5.
        b.LineTo(x + width / 2.0, y + height / 2.0);
        b.Arc(x, y, width, height, start, sweep);
        b.Close();
    });
}

QX_GDIP GdipDrawPieI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height,
                     REAL start, REAL sweep) {
    return GdipDrawPie(graphics, pen, static_cast<REAL>(x), static_cast<REAL>(y),
                       static_cast<REAL>(width), static_cast<REAL>(height), start, sweep);
}

QX_GDIP GdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    // An outline needs two points, whereas GdipFillPolygon accepts a single one.
    if (points == nullptr || count < 2) return InvalidParameter;
    return Stroke(graphics, pen, [&](PathBuilder& b) { Polygon(b, points, count); });
}

QX_GDIP GdipDrawPolygonI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count) {
    if (points == nullptr || count < 2) return InvalidParameter;
    const std::vector<GpPointF> f = ToFloat(points, count);
    return GdipDrawPolygon(graphics, pen, f.data(), count);
}

// Draws an open curve through the points; the false argument is what separates it from the closed
// variant. The points are copied into a vector inside the lambda, so a failed allocation there is
// caught by Stroke.
QX_GDIP GdipDrawCurve2(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count,
                       REAL tension) {
    if (points == nullptr || count < 2) return InvalidParameter;
    return Stroke(graphics, pen, [&](PathBuilder& b) {
        b.Curve(std::vector<GpPointF>(points, points + count), tension, false);
    });
}

QX_GDIP GdipDrawCurve2I(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count,
                        REAL tension) {
    if (points == nullptr || count < 2) return InvalidParameter;
    const std::vector<GpPointF> f = ToFloat(points, count);
    return GdipDrawCurve2(graphics, pen, f.data(), count, tension);
}

// The variant without a tension argument uses 0.5; the integer variant below must keep the same
// value for both to draw the same curve.
QX_GDIP GdipDrawCurve(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    return GdipDrawCurve2(graphics, pen, points, count, 0.5f);
}

QX_GDIP GdipDrawCurveI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count) {
    return GdipDrawCurve2I(graphics, pen, points, count, 0.5f);
}

QX_GDIP GdipDrawClosedCurve2(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count,
                             REAL tension) {
    // A closed curve needs three points, one more than the open curve.
    if (points == nullptr || count < 3) return InvalidParameter;
    return Stroke(graphics, pen, [&](PathBuilder& b) {
        b.Curve(std::vector<GpPointF>(points, points + count), tension, true);
    });
}

QX_GDIP GdipDrawClosedCurve2I(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count,
                              REAL tension) {
    if (points == nullptr || count < 3) return InvalidParameter;
    const std::vector<GpPointF> f = ToFloat(points, count);
    return GdipDrawClosedCurve2(graphics, pen, f.data(), count, tension);
}

// Strokes a path the caller has already built, so no builder is involved and the path's own data
// goes to the renderer. Unlike the calls that go through Stroke, an exception from StrokePath
// isn't turned into a status here.
QX_GDIP GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path) {
    QX_USE_GRAPHICS(graphics);
    if (pen == nullptr || path == nullptr) return InvalidParameter;
    return StrokePath(g, *Impl(pen), Impl(path)->data);
}

QX_GDIP GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width,
                          REAL height) {
    // A lone rectangle doesn't overlap itself, so either fill mode would cover the same area.
    return Fill(graphics, brush, FillModeAlternate,
                [&](PathBuilder& b) { Rectangle(b, x, y, width, height); });
}

QX_GDIP GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width,
                           INT height) {
    return GdipFillRectangle(graphics, brush, static_cast<REAL>(x), static_cast<REAL>(y),
                             static_cast<REAL>(width), static_cast<REAL>(height));
}

QX_GDIP GdipFillRectangles(GpGraphics* graphics, GpBrush* brush, const GpRectF* rects, INT count) {
    if (rects == nullptr || count <= 0) return InvalidParameter;
    // Winding keeps overlaps filled. For 10 by 10 rectangles at (0,0) and (5,5), the shared square
    // from 5 to 10 is inside both: its winding number is 2, so it is painted, while alternate
    // would count two crossings and leave a hole.
    return Fill(graphics, brush, FillModeWinding, [&](PathBuilder& b) {
        for (INT i = 0; i < count; ++i)
            Rectangle(b, rects[i].X, rects[i].Y, rects[i].Width, rects[i].Height);
    });
}

QX_GDIP GdipFillRectanglesI(GpGraphics* graphics, GpBrush* brush, const GpRect* rects, INT count) {
    if (rects == nullptr || count <= 0) return InvalidParameter;
    // The mode must match the float variant, or overlapping integer rectangles would come out with
    // holes.
    return Fill(graphics, brush, FillModeWinding, [&](PathBuilder& b) {
        for (INT i = 0; i < count; ++i)
            Rectangle(b, rects[i].X, rects[i].Y, rects[i].Width, rects[i].Height);
    });
}

// The caller picks the fill rule, which matters where the outline crosses itself; Fill refuses
// unknown values. Degenerate polygons of one or two points are accepted.
QX_GDIP GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count,
                        GpFillMode fill) {
    if (points == nullptr || count <= 0) return InvalidParameter;
    return Fill(graphics, brush, fill, [&](PathBuilder& b) { Polygon(b, points, count); });
}

QX_GDIP GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count,
                         GpFillMode fill) {
    if (points == nullptr || count <= 0) return InvalidParameter;
    const std::vector<GpPointF> f = ToFloat(points, count);
    return GdipFillPolygon(graphics, brush, f.data(), count, fill);
}

// Fixes the rule to alternate, so a part of a self-crossing polygon that is enclosed twice stays
// unpainted.
QX_GDIP GdipFillPolygon2(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count) {
    return GdipFillPolygon(graphics, brush, points, count, FillModeAlternate);
}

QX_GDIP GdipFillPolygon2I(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count) {
    return GdipFillPolygonI(graphics, brush, points, count, FillModeAlternate);
}

QX_GDIP GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width,
                        REAL height) {
    return Fill(graphics, brush, FillModeAlternate, [&](PathBuilder& b) {
        b.Arc(x, y, width, height, 0, 360);
        b.Close();
    });
}

QX_GDIP GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width,
                         INT height) {
    return GdipFillEllipse(graphics, brush, static_cast<REAL>(x), static_cast<REAL>(y),
                           static_cast<REAL>(width), static_cast<REAL>(height));
}

QX_GDIP GdipFillPie(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height,
                    REAL start, REAL sweep) {
    if (width <= 0 || height <= 0) return InvalidParameter;
    return Fill(graphics, brush, FillModeAlternate, [&](PathBuilder& b) {
        // Same wedge as GdipDrawPie: centre, arc, then back to the centre. Leaving out the centre
        // would fill the segment between the arc and its chord instead.
        b.LineTo(x + width / 2.0, y + height / 2.0);
        b.Arc(x, y, width, height, start, sweep);
        b.Close();
    });
}

QX_GDIP GdipFillPieI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height,
                     REAL start, REAL sweep) {
    return GdipFillPie(graphics, brush, static_cast<REAL>(x), static_cast<REAL>(y),
                       static_cast<REAL>(width), static_cast<REAL>(height), start, sweep);
}

// Builds the same closed curve as GdipDrawClosedCurve2, so outline and interior agree when points
// and tension are the same.
QX_GDIP GdipFillClosedCurve2(GpGraphics* graphics, GpBrush* brush, const GpPointF* points,
                             INT count, REAL tension, GpFillMode fill) {
    if (points == nullptr || count < 3) return InvalidParameter;
    return Fill(graphics, brush, fill, [&](PathBuilder& b) {
        b.Curve(std::vector<GpPointF>(points, points + count), tension, true);
    });
}

QX_GDIP GdipFillClosedCurve2I(GpGraphics* graphics, GpBrush* brush, const GpPoint* points,
                              INT count, REAL tension, GpFillMode fill) {
    if (points == nullptr || count < 3) return InvalidParameter;
    const std::vector<GpPointF> f = ToFloat(points, count);
    return GdipFillClosedCurve2(graphics, brush, f.data(), count, tension, fill);
}

// Uses the fill mode stored in the path's data, which is why the call has no parameter for it.
QX_GDIP GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path) {
    QX_USE_GRAPHICS(graphics);
    if (brush == nullptr || path == nullptr) return InvalidParameter;
    return FillPath(g, *Impl(brush), Impl(path)->data);
}

// A region isn't turned into a path: the root of its tree goes to the renderer's region routine.
QX_GDIP GdipFillRegion(GpGraphics* graphics, GpBrush* brush, GpRegion* region) {
    QX_USE_GRAPHICS(graphics);
    if (brush == nullptr || region == nullptr) return InvalidParameter;
    return FillRegionPixels(g, *Impl(brush), Impl(region)->root);
}

QX_GDIP GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstX, REAL dstY,
                              REAL dstWidth, REAL dstHeight, REAL srcX, REAL srcY, REAL srcWidth,
                              REAL srcHeight, GpUnit srcUnit, const GpImageAttributes* attributes,
                              DrawImageAbort callback, void* callbackData) {
    QX_USE_GRAPHICS(graphics);
    if (image == nullptr) return InvalidParameter;
    // Separates values that aren't usable units from known units that aren't supported: UnitWorld
    // or a value out of range is InvalidParameter, whereas UnitInch gets as far as NotImplemented.
    if (srcUnit == UnitWorld || srcUnit < UnitWorld || srcUnit > UnitMillimeter)
        return InvalidParameter;
    // Source rectangles are taken in pixels only.
    if (srcUnit != UnitPixel) return NotImplemented;
    // The scale below divides by these, so zero must stop here. Negative sizes pass and mirror the
    // image.
    if (srcWidth == 0 || srcHeight == 0) return InvalidParameter;
    const BitmapImpl& source = *Impl(image);
    // While a lock is active the pixels are in use through it, so the image can't serve as a
    // source until it is unlocked.
    if (source.lock.active) return WrongState;
    // The callback is asked once, before any drawing, so it can prevent the call but not interrupt
    // it halfway.
    if (callback != nullptr && callback(callbackData)) return Aborted;
    // An empty destination is a success that draws nothing. It is tested after the callback, so an
    // abort still wins.
    if (dstWidth == 0 || dstHeight == 0) return Ok;
    // Drawing a bitmap onto itself reads a copy.
    BitmapImpl copy;
    // Points at either the caller's bitmap or the local copy. The copy is declared at function
    // scope because the sampling refers to it until DrawImageArea returns.
    const BitmapImpl* from = &source;
    if (&source == g.bitmap) {
        try {
            copy.width = source.width;
            copy.height = source.height;
            copy.format = source.format;
            // A negative stride means the rows are stored bottom up. The copy is laid out top down
            // with a positive stride, so -400 becomes 400; reading through Row(y) puts the rows in
            // the right order.
            copy.stride = source.stride < 0 ? -source.stride : source.stride;
            // Widened before multiplying, so a large bitmap doesn't overflow int.
            copy.storage.resize(static_cast<size_t>(copy.stride) * copy.height);
            for (int y = 0; y < copy.height; ++y) {
                std::copy_n(source.Row(y), copy.stride,
                            copy.storage.begin() + static_cast<ptrdiff_t>(y) * copy.stride);
            }
            // Taken after the resize, which allocates the buffer; a pointer taken earlier wouldn't
            // refer to it.
            copy.scan0 = copy.storage.data();
            // Indexed pixels are meaningless without their colours, so the palette goes along with
            // them.
            copy.palette = source.palette;
        } catch (...) {
            return OutOfMemory;
        }
        from = &copy;
    }
    ImageSampling sampling;
    sampling.image = from;
    sampling.attributes = attributes != nullptr ? Impl(attributes) : nullptr;
    const double sx = dstWidth / srcWidth, sy = dstHeight / srcHeight;
    // Maps source pixels to destination coordinates. Source x 10, width 20 onto destination x 100,
    // width 40 gives scale 2 and offset 100 - 10 * 2 = 80, so 10 lands on 100 and 30 on 140. With
    // source x 30 and width -20 the scale is -2 and the offset 160: 30 lands on 100 and 10 on 140,
    // a mirror image.
    sampling.texelToWorld = Affine{sx, 0, 0, sy, dstX - srcX * sx, dstY - srcY * sy};
    // The sampled area is stored with a positive size: x 30 and width -20 become x 10 and width
    // 20. The mirroring isn't lost, as it stays in the sign of the scale above.
    sampling.source = GpRectF{std::min(srcX, srcX + srcWidth), std::min(srcY, srcY + srcHeight),
                              std::fabs(srcWidth), std::fabs(srcHeight)};
    try {
        return DrawImageArea(g, sampling, RectanglePath(GpRectF{dstX, dstY, dstWidth, dstHeight}));
    } catch (...) {
        return OutOfMemory;
    }
}

QX_GDIP GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstX, INT dstY,
                               INT dstWidth, INT dstHeight, INT srcX, INT srcY, INT srcWidth,
                               INT srcHeight, GpUnit srcUnit, const GpImageAttributes* attributes,
                               DrawImageAbort callback, void* callbackData) {
    return GdipDrawImageRectRect(graphics, image, static_cast<REAL>(dstX), static_cast<REAL>(dstY),
                                 static_cast<REAL>(dstWidth), static_cast<REAL>(dstHeight),
                                 static_cast<REAL>(srcX), static_cast<REAL>(srcY),
                                 static_cast<REAL>(srcWidth), static_cast<REAL>(srcHeight), srcUnit,
                                 attributes, callback, callbackData);
}

QX_GDIP GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width,
                          REAL height) {
    // Checked here because the bitmap's size is read before the forwarded call could check it. The
    // whole bitmap is the source, so one without width or height ends as InvalidParameter there.
    if (image == nullptr) return InvalidParameter;
    const BitmapImpl& b = *Impl(image);
    return GdipDrawImageRectRect(graphics, image, x, y, width, height, 0, 0,
                                 static_cast<REAL>(b.width), static_cast<REAL>(b.height), UnitPixel,
                                 nullptr, nullptr, nullptr);
}

QX_GDIP GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width,
                           INT height) {
    return GdipDrawImageRect(graphics, image, static_cast<REAL>(x), static_cast<REAL>(y),
                             static_cast<REAL>(width), static_cast<REAL>(height));
}

QX_GDIP GdipDrawImage(GpGraphics* graphics, GpImage* image, REAL x, REAL y) {
    // Both handles are read for their resolutions below, so both are checked here. A held device
    // context or a locked image is still detected further down the chain.
    if (graphics == nullptr || image == nullptr) return InvalidParameter;
    // The image keeps its physical size: pixels scale by the ratio of resolutions.
    const BitmapImpl& b = *Impl(image);
    const GraphicsImpl& g = *Impl(graphics);
    // An image 200 pixels wide at 192 dpi, drawn on a 96 dpi graphics, becomes 200 * 96 / 192 =
    // 100 wide. The two axes are scaled separately because their resolutions may differ.
    const double w = b.width * g.dpiX / b.dpiX, h = b.height * g.dpiY / b.dpiY;
    return GdipDrawImageRect(graphics, image, x, y, static_cast<REAL>(w), static_cast<REAL>(h));
}

QX_GDIP GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y) {
    return GdipDrawImage(graphics, image, static_cast<REAL>(x), static_cast<REAL>(y));
}
