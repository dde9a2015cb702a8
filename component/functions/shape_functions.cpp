// Lines and shapes (language functions 10, 11, 14 to 18 and 48): each runs the drawing frame
// around one drawing-context operation and invalidates what it may have changed.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "component/draw_attributes.h"
#include "component/drawing_composante.h"
#include "component/functions/brush_resolution.h"
#include "component/functions/cadre_accessors.h"
#include "component/functions/drawing_frame.h"
#include "component/functions/framed_rectangle.h"
#include "component/functions/pen_resolution.h"
#include "draw/border/border_renderer.h"
#include "draw/border/border_units.h"
#include "draw/border/round_border.h"
#include "draw/draw_context.h"
#include "foundation/counted_ref.h"

namespace {

// Saturates instead of wrapping: a right edge of 2147483647 with a margin of 3 is 2147483650 in 64
// bits and comes back as 2147483647. Plain narrowing would turn it negative and put the right edge
// left of the left one.
LONG nClampToLong(int64_t value) {
    return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// {min x, min y, max x, max y} widened by `margin` on every side, kept in the 32-bit range.
RECT WidenedBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t margin) {
    // The corners may come in any order, and the sums are made in 64 bits before clamping. Corners
    // (10, 5) and (2, 8) with margin 3 give {-1, 2, 13, 11}.
    return {nClampToLong(int64_t{std::min(x1, x2)} - margin),
            nClampToLong(int64_t{std::min(y1, y2)} - margin),
            nClampToLong(int64_t{std::max(x1, x2)} + margin),
            nClampToLong(int64_t{std::max(y1, y2)} + margin)};
}

// The width of the destination's current pen (1 without attributes).
int32_t nCurrentPenWidth(const CDrawFrame& frame) {
    IDrawAttributes* attributes = frame.pAttributes();
    return attributes != nullptr ? attributes->pGetPen()->nGetWidth() : 1;
}

// The outline width w of a shape: 1 with a line colour, else the current pen's.
int32_t nOutlineWidth(const CDrawFrame& frame, const PackedColour* line) {
    return line != nullptr ? 1 : nCurrentPenWidth(frame);
}

// The margin of a filled shape's box: w + 2, or the resolved pen's width + 2 when a frame made
// that pen wider, so that the whole stroke is repainted.
int64_t nShapeMargin(int32_t w, const CDrawPen& pen) {
    // A line colour gives w = 1, but a frame may resolve to a pen 6 wide; the margin is then 8,
    // not 3. Callers therefore have to resolve the pen before they compute the box.
    return int64_t{std::max(w, pen.nGetWidth())} + 2;
}

// Passes the corners on in the order received. CBoxShape sorts them beforehand, while chord, pie
// and arc hand over the caller's own order.
CIntRect CornersRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    CIntRect rect;
    rect.SetFromCorners(left, top, right, bottom);
    return rect;
}

// What a rectangle and a round rectangle resolve alike: the pen of the line colour or the
// frame, the brush of the fill or the background, the box between the corners (or those of
// `rect`) and the part that the stroke may change around it.
struct CBoxShape {
    // Gathers everything that depends on the arguments before anything is drawn, so that the
    // drawing call and the invalidation work from the same corners and the same pen. The frame
    // must be ready, since the pen and the brush are resolved from its attributes.
    CBoxShape(const CDrawFrame& frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              const PackedColour* fill, const PackedColour* line, const STCadre* frameValue,
              CZEPFond* fond, const STVMRect* rect)
        : w(nOutlineWidth(frame, line)),
          pen(ResolvePen(frame.pAttributes(), line, w, frameValue, frame.pState())),
          brush(ResolveBrush(fill, fond, frame.pAttributes())) {
        // The rectangle value replaces all four coordinates before `box` and `changed` are
        // computed; done later, the shape would be drawn in one place and invalidated in another.
        if (rect != nullptr) {
            x1 = rect->x1;
            y1 = rect->y1;
            x2 = rect->x2;
            y2 = rect->y2;
        }
        box = CornersRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        // Computed in the body because it needs both the final corners and the resolved pen's
        // width.
        changed = WidenedBox(x1, y1, x2, y2, nShapeMargin(w, pen));
    }

    // Must stay declared before `pen`: members are initialised in declaration order, and the pen's
    // initialiser reads w.
    int32_t w;
    CDrawPen pen;
    CDrawBrush brush;
    CIntRect box;
    RECT changed;
};

// 2 x the corner radius a frame gives, or `corner` when it gives none.
int32_t nCornerFromFrame(const STCadre& frame, int32_t corner) {
    // A radius of -1 stands for "none given" throughout this function and leads back to the
    // caller's `corner`.
    double radius = frame.dCornerWidth;
    // With four separate corners, one radius can be used only if width and height agree: 8 by 8
    // gives 16, while 8 by 6 falls back to `corner`.
    if (cadre::bHasFourCorners(frame)) {
        radius = cadre::GetCornerWidth(frame);
        if (radius != cadre::GetCornerHeight(frame)) radius = -1.0;
    }
    // NaN has to be caught here: std::clamp would let it through, and converting it to an integer
    // is undefined.
    if (radius == -1.0 || std::isnan(radius)) return corner;
    // The limit is 2^30 - 1, so that the doubled result, at most 2147483646, still fits in 32
    // bits. The fraction is dropped before doubling: a radius of 7.9 gives 14, not 15.
    const double whole = std::trunc(std::clamp(radius, -1073741823.0, 1073741823.0));
    return 2 * static_cast<int32_t>(whole);
}

}  // namespace

void CDrawingComposante::PaintLine(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2,
                                   int32_t y2, const PackedColour* line, int32_t width) {
    CDrawFrame frame(*this, destination, true);
    if (!frame.bReady()) return;
    const CDrawPen pen = ResolvePen(frame.pAttributes(), line, width, nullptr, frame.pState());
    const POINT from{x1, y1};
    const POINT to{x2, y2};
    frame.pContext()->DrawLineSegment(&pen, &from, &to);
    // The margin is the full requested width, more than the half of the stroke that lies on each
    // side of the line. From (10, 10) to (50, 10) with width 4 the box is {6, 6, 54, 14}.
    const RECT box = WidenedBox(x1, y1, x2, y2, width);
    frame.Invalidate(&box);
}

void CDrawingComposante::PaintPoint(IZEPImage* destination, int32_t x, int32_t y,
                                    const PackedColour* colour, int32_t alpha,
                                    const STVMPoint* point) {
    CDrawFrame frame(*this, destination, true);
    if (!frame.bReady()) return;
    CDrawPen pen = ResolvePen(frame.pAttributes(), colour, 1, nullptr, frame.pState());
    // `alpha` counts only together with a colour; without one the resolved pen keeps its own
    // alpha. The clamp comes before the cast, which would otherwise turn 300 into 44 instead of
    // 255.
    if (colour != nullptr) pen.nAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    // Replaces both coordinates before the plot and the box, so that the two stay at the same
    // place.
    if (point != nullptr) {
        x = point->x;
        y = point->y;
    }
    const POINT at{x, y};
    frame.pContext()->PlotPixel(&pen, &at);
    // A point has no extent of its own, so the fixed margin makes the whole box: (20, 30) gives
    // {17, 27, 23, 33}.
    const RECT box = WidenedBox(x, y, x, y, 3);
    frame.Invalidate(&box);
}

void CDrawingComposante::PaintRectangle(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2,
                                        int32_t y2, const PackedColour* fill,
                                        const PackedColour* line, const STCadre* frameValue,
                                        CZEPFond* fond, const STVMRect* rect) {
    CDrawFrame frame(*this, destination, true);
    if (!frame.bReady()) return;
    // `fond` and `rect` are settled inside the shape; from here on x1 to y2 must not be used,
    // since `rect` may have replaced them.
    const CBoxShape shape(frame, x1, y1, x2, y2, fill, line, frameValue, fond, rect);
    frame.pContext()->DrawRectFilled(&shape.brush, &shape.pen, &shape.box);
    frame.Invalidate(&shape.changed);
}

void CDrawingComposante::PaintRoundRectangle(IZEPImage* destination, int32_t x1, int32_t y1,
                                             int32_t x2, int32_t y2, int32_t corner,
                                             const PackedColour* fill, const PackedColour* line,
                                             const STCadre* frameValue, CZEPFond* fond,
                                             const STVMRect* rect) {
    CDrawFrame frame(*this, destination, true);
    if (!frame.bReady()) return;
    const CBoxShape shape(frame, x1, y1, x2, y2, fill, line, frameValue, fond, rect);
    // The frame value can override the caller's corner as well as the pen. Both candidates are on
    // the same scale, twice the radius, so the context call needs no further conversion.
    if (frameValue != nullptr) corner = nCornerFromFrame(*frameValue, corner);
    frame.pContext()->DrawRoundRectFilled(&shape.brush, &shape.pen, &shape.box, corner);
    frame.Invalidate(&shape.changed);
}

void CDrawingComposante::PaintEllipse(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2,
                                      int32_t y2, const PackedColour* fill,
                                      const PackedColour* line) {
    CDrawFrame frame(*this, destination, true);
    if (!frame.bReady()) return;
    const int32_t w = nOutlineWidth(frame, line);
    // With a line colour w is 1 as well. Without one, w is the current pen's width and still
    // counts in nShapeMargin, even if the resolved pen is thinner.
    const CDrawPen pen = ResolvePen(frame.pAttributes(), line, 1, nullptr, frame.pState());
    const CDrawBrush brush = ResolveBrush(fill, nullptr, frame.pAttributes());
    // Not reordered: corners given right to left make a negative width or height.
    const CDblRect box{static_cast<double>(x1), static_cast<double>(y1),
                       static_cast<double>(x2) - x1, static_cast<double>(y2) - y1};
    frame.pContext()->DrawEllipseFilled(&brush, &pen, &box);
    // WidenedBox sorts the corners itself, so a negative width in the ellipse's box does not reach
    // the invalidated part: (100, 20) and (40, 60) with margin 3 give {37, 17, 103, 63}.
    const RECT changed = WidenedBox(x1, y1, x2, y2, nShapeMargin(w, pen));
    frame.Invalidate(&changed);
}

namespace {

using RadialShapeOperation = void (IDrawContext::*)(const CDrawBrush*, const CDrawPen*,
                                                    const CIntRect*, const POINT*, const POINT*);

// Chord and pie: the same frame, pen and brush around their own context operation.
void PaintRadialShape(CDrawingComposante& drawing, IZEPImage* destination, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2, int32_t xStart, int32_t yStart, int32_t xEnd,
                      int32_t yEnd, const PackedColour* fill, const PackedColour* line,
                      RadialShapeOperation operation) {
    // Being a free function, it receives the drawing object as a parameter and opens the frame on
    // it exactly as the member functions do. Both context operations must keep the parameter order
    // of RadialShapeOperation: brush, pen, box, start, end.
    CDrawFrame frame(drawing, destination, true);
    if (!frame.bReady()) return;
    const int32_t w = nOutlineWidth(frame, line);
    const CDrawPen pen = ResolvePen(frame.pAttributes(), line, w, nullptr, frame.pState());
    const CDrawBrush brush = ResolveBrush(fill, nullptr, frame.pAttributes());
    const CIntRect box = CornersRect(x1, y1, x2, y2);
    const POINT start{xStart, yStart};
    const POINT end{xEnd, yEnd};
    (frame.pContext()->*operation)(&brush, &pen, &box, &start, &end);
    // No box is worked out here, so w serves only to resolve the pen.
    frame.Invalidate(nullptr);
}

}  // namespace

void CDrawingComposante::PaintChord(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2,
                                    int32_t y2, int32_t xStart, int32_t yStart, int32_t xEnd,
                                    int32_t yEnd, const PackedColour* fill,
                                    const PackedColour* line) {
    PaintRadialShape(*this, destination, x1, y1, x2, y2, xStart, yStart, xEnd, yEnd, fill, line,
                     &IDrawContext::DrawChordFilled);
}

void CDrawingComposante::PaintPie(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2,
                                  int32_t y2, int32_t xStart, int32_t yStart, int32_t xEnd,
                                  int32_t yEnd, const PackedColour* fill,
                                  const PackedColour* line) {
    PaintRadialShape(*this, destination, x1, y1, x2, y2, xStart, yStart, xEnd, yEnd, fill, line,
                     &IDrawContext::DrawPieFilled);
}

void CDrawingComposante::PaintArc(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2,
                                  int32_t y2, int32_t xStart, int32_t yStart, int32_t xEnd,
                                  int32_t yEnd, const PackedColour* line, int32_t width) {
    CDrawFrame frame(*this, destination, true);
    if (!frame.bReady()) return;
    // -1 asks for the current pen's width. It is replaced before ResolvePen sees it, and only
    // after bReady, because the width comes from the frame's attributes.
    if (width == -1) width = nCurrentPenWidth(frame);
    const CDrawPen pen = ResolvePen(frame.pAttributes(), line, width, nullptr, frame.pState());
    const CIntRect box = CornersRect(x1, y1, x2, y2);
    const POINT start{xStart, yStart};
    const POINT end{xEnd, yEnd};
    frame.pContext()->DrawArcOutline(&pen, &box, &start, &end);
    frame.Invalidate(nullptr);
}

// Builds a border description first, from the frame value or from the current pen, then sets its
// background from `fond` or the current brush, and finally draws fill and border from that one
// object. Unlike the plain rectangle, it does not go through CBoxShape.
void CDrawingComposante::PaintFramedRectangle(IZEPImage* destination, int32_t x1, int32_t y1,
                                              int32_t x2, int32_t y2, const STCadre* frameValue,
                                              CZEPFond* fond) {
    CDrawFrame frame(*this, destination, true);
    if (!frame.bReady()) return;
    auto border = CXCountedRef<IRoundBorder>::Adopt(new CRoundBorder());
    const uint32_t common = framed_rectangle::nReadCadre(border.pGet(), frameValue);
    // Without a colour common to the frame, w is the current pen's width, otherwise 1. It is the
    // width asked of the pen below and the base of the invalidated margin.
    const int32_t w = common == kColourNotGiven ? nCurrentPenWidth(frame) : 1;
    if (frameValue == nullptr) {
        const CDrawPen pen = ResolvePen(frame.pAttributes(), nullptr, w, nullptr, frame.pState());
        framed_rectangle::SetBorderSidesFromPen(border.pGet(), pen);
    }
    // Points into the border itself, so what is written here reaches FillInsideBorder through
    // `border`; the background must be complete before that call.
    STBorderBackground* background = border->pGetBackground();
    const ColourValue none(kColourNone);
    CGradientDesc gradient(&none, &none);
    bool hasGradient = false;
    // `fond` wins over the current brush. With neither `fond` nor attributes, the background keeps
    // what the border already holds.
    if (fond != nullptr) {
        hasGradient = framed_rectangle::bReadFondBrush(background, fond, &gradient);
    } else if (IDrawAttributes* attributes = frame.pAttributes()) {
        const CDrawBrush* brush = attributes->pGetBrush();
        background->colour = brush->GetColour();
        background->nOpacity = brush->nGetAlpha();
        background->nKind = brush->nGetKind();
        background->nHatch = brush->nGetHatch();
    }
    CIdentityBorderUnits units;
    const RECT inside{x1, y1, x2, y2};
    // The inside is filled before the border is drawn, so that the border's strokes lie over the
    // edge of the fill.
    FillInsideBorder(frame.pContext(), border.pGet(), &inside, &units, true,
                     hasGradient ? &gradient : nullptr);
    const CDblRect rect{static_cast<double>(x1), static_cast<double>(y1),
                        static_cast<double>(x2) - x1, static_cast<double>(y2) - y1};
    DrawBorder(frame.pContext(), &rect, border.pGet(), &units);
    // Corners (10, 10) and (110, 60) with w = 1 give {7, 7, 113, 63}. The sum is made in 64 bits
    // so that a huge width cannot overflow it.
    const RECT changed = WidenedBox(x1, y1, x2, y2, int64_t{w} + 2);
    frame.Invalidate(&changed);
}
