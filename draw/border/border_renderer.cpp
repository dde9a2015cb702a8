/*
 * Draws a border of four sides and four corners, clips to its outline, and fills the area it
 * encloses. Draw and ClipTo normalise the rectangle, then run SetUp, then nChooseStrategy; SetUp
 * fills the device thicknesses, radii and two paths that the later steps read, so it has to come
 * first. The simple strategy strokes whole-pixel lines, the ellipse strategy one ellipse, and the
 * general one paints the ring between outer and inner outline piece by piece under a clip. In the
 * general strategy m_stepper carries the dash pattern from one piece to the next, which makes the
 * order of the pieces matter.
 */
#include "draw/border/border_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/border/border_units.h"
#include "draw/border/round_border.h"
#include "draw/draw_context.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_pen.h"
#include "draw/model/gradient_desc.h"
#include "draw/model/path_paint.h"
#include "draw/remote_session.h"

namespace {

constexpr int32_t kClipIntersect = 0;
constexpr int32_t kEndCapSquare = 1;
constexpr int32_t kEndCapFlat = 4;
// A named object because the paths' Append takes the command by address.
constexpr int32_t kStartFigure = kPathStartFigure;

double dDegrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}
double dRadians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Checked before SetUp by the renderer's entry points: a NaN or infinite edge would otherwise
// spread into the radii, both paths and the conversions to whole pixels.
bool bFinite(const CDblRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height);
}

// Turns a negative extent round without moving the area: x 10 with width -4 becomes x 6 with width
// 4. The outlines and bands count on extents of 0 or more.
CDblRect Normalised(const CDblRect& rect) {
    CDblRect r = rect;
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

// The comparison is exact, with no tolerance: 3.0 passes, 3.2 does not.
bool bOnWholePixels(const CDblRect& r) {
    for (const double v : {r.x, r.y, r.width, r.height}) {
        if (v != std::floor(v + 0.5)) return false;
    }
    return true;
}

// Clears the lowest bit, so 7 gives 6 and 6 stays 6. It keeps corner diameters even, so that half
// of one is a whole number.
int32_t nEvenDown(int32_t v) {
    return v & ~1;
}

// Colours that paint: neither "not given" nor none.
bool bPaints(ColourValue colour) {
    return colour.nValue != kColourNotGiven && colour.nValue != kColourNone;
}

// Shared by the renderers that are constructed without units.
CIdentityBorderUnits gIdentityUnits;

}  // namespace

// Keeps plain pointers, so border and units must outlive the renderer. A null border is accepted
// here and turned away by Draw, ClipTo and nStrategyFor before SetUp would dereference it.
CBorderRenderer::CBorderRenderer(const IRoundBorder* border, IBorderUnits* units)
    : m_pBorder(border), m_pUnits(units != nullptr ? units : &gIdentityUnits) {}

// Tests the logical thickness, not the device one: a side 0.2 thick counts as visible, and SetUp
// raises its device thickness to the minimum to match. Needs the side pointers that SetUp stores.
bool CBorderRenderer::bSideVisible(int32_t side) const {
    const STBorderSide& s = *m_sides[side];
    return s.bVisible != 0 && s.dThickness > 0.0 && !bIsTransparentColour(&s.colour) &&
           s.nOpacity != 0;
}

// Compares colour and opacity alone; two sides of different style or thickness can still have the
// same paint.
bool CBorderRenderer::bSamePaint(int32_t a, int32_t b) const {
    return m_sides[a]->colour == m_sides[b]->colour && m_sides[a]->nOpacity == m_sides[b]->nOpacity;
}

// Computes the drawing state for one rectangle, replacing that of the previous one. The order is
// fixed: the radii are raised against the thicknesses, then reduced against the rectangle, then
// zeroed for square corners, and the paths are built last from the results. The side and corner
// pointers lead into the border, which must stay unchanged while they are used.
void CBorderRenderer::SetUp(const CDblRect& rect) {
    m_rect = rect;
    m_sides[kTop] = m_pBorder->pGetTopSide();
    m_sides[kLeft] = m_pBorder->pGetLeftSide();
    m_sides[kBottom] = m_pBorder->pGetBottomSide();
    m_sides[kRight] = m_pBorder->pGetRightSide();
    m_corners[kTopLeft] = m_pBorder->pGetTopLeftCorner();
    m_corners[kTopRight] = m_pBorder->pGetTopRightCorner();
    m_corners[kBottomLeft] = m_pBorder->pGetBottomLeftCorner();
    m_corners[kBottomRight] = m_pBorder->pGetBottomRightCorner();
    // One rounded corner is enough to switch on anti-aliasing for the pens and paints that read
    // this flag, straight sides included.
    m_bRounded = false;
    for (const STBorderCorner* corner : m_corners)
        m_bRounded = m_bRounded || corner->nKind != 0;

    const int32_t minX = m_pUnits->nMinDeviceX();
    const int32_t minY = m_pUnits->nMinDeviceY();
    for (const int32_t side : {kTop, kLeft, kBottom, kRight}) {
        // The thickness of the top and bottom sides is measured along y, that of the left and
        // right sides along x.
        const bool vertical = side == kTop || side == kBottom;
        const double logical = m_sides[side]->dThickness;
        int32_t device = vertical ? m_pUnits->nToDeviceY(logical) : m_pUnits->nToDeviceX(logical);
        // A thin side must not vanish by rounding: if 0.2 converts to 0 and the device minimum is
        // 1, it is drawn 1 thick. A thickness of 0 stays 0.
        if (logical > 0.0) device = std::max(device, vertical ? minY : minX);
        m_thickness[side] = device;
    }
    for (int32_t i = 0; i < 4; ++i) {
        m_radii[i].v = m_pUnits->nToDeviceY(std::fabs(m_corners[i]->dVerticalRadius));
        m_radii[i].h = m_pUnits->nToDeviceX(std::fabs(m_corners[i]->dHorizontalRadius));
    }
    // The margins by which a radius is made to exceed the side beside it, so that something is
    // left for the inner arc. With a top side of 5 and a margin of 1, a vertical radius of 3 is
    // raised to 6, and the inner arc gets the height 2 * (6 - 5) = 2.
    const double mx = std::max(minX, m_pUnits->nToDeviceX(0.1));
    const double my = std::max(minY, m_pUnits->nToDeviceY(0.1));
    const double t = m_thickness[kTop], l = m_thickness[kLeft], b = m_thickness[kBottom],
                 r = m_thickness[kRight];
    m_radii[kTopLeft].v = std::max(m_radii[kTopLeft].v, t + my);
    m_radii[kTopRight].v = std::max(m_radii[kTopRight].v, t + my);
    m_radii[kBottomLeft].v = std::max(m_radii[kBottomLeft].v, b + my);
    m_radii[kBottomRight].v = std::max(m_radii[kBottomRight].v, b + my);
    m_radii[kTopLeft].h = std::max(m_radii[kTopLeft].h, l + mx);
    m_radii[kBottomLeft].h = std::max(m_radii[kBottomLeft].h, l + mx);
    m_radii[kTopRight].h = std::max(m_radii[kTopRight].h, r + mx);
    m_radii[kBottomRight].h = std::max(m_radii[kBottomRight].h, r + mx);

    // The second radius is reduced against the first one's reduced value.
    auto reduce = [](double& first, double& second, double room) {
        if (first + second < room) return;
        first = first * room / (first + second);
        if (first + second != 0.0) second = second * room / (first + second);
    };
    reduce(m_radii[kTopLeft].v, m_radii[kBottomLeft].v, rect.height);
    reduce(m_radii[kTopRight].v, m_radii[kBottomRight].v, rect.height);
    reduce(m_radii[kTopLeft].h, m_radii[kTopRight].h, rect.width);
    reduce(m_radii[kBottomLeft].h, m_radii[kBottomRight].h, rect.width);
    for (int32_t i = 0; i < 4; ++i) {
        // A square corner, or one with either radius practically 0, loses both. Later code
        // compares with exactly 0.0 to recognise such corners, so tiny leftovers must not survive.
        if (m_corners[i]->nKind == 0 || std::fabs(m_radii[i].v) <= 1e-6 ||
            std::fabs(m_radii[i].h) <= 1e-6) {
            m_radii[i] = STRadii{};
        }
    }

    // The renderer can be given several rectangles, so both paths are emptied first. The ring
    // holds the outer and the inner outline, both clockwise: its middle stays open under an
    // alternating fill, while a winding fill would cover it.
    m_ring.commands.RemoveAll();
    m_ring.coordinates.RemoveAll();
    m_ring.commands.Append(&kStartFigure);
    AddOuterOutline(m_ring);
    AddInnerOutline(m_ring);
    m_outline.commands.RemoveAll();
    m_outline.coordinates.RemoveAll();
    m_outline.commands.Append(&kStartFigure);
    AddOuterOutline(m_outline);
}

// Walks clockwise from the top-left corner and ends where that corner's arc began. Each arc is
// given by the box of its full ellipse, a start angle and a sweep in degrees; with y pointing
// down, 180 is the left end and 270 the top. A radius of 10 gives a 20 x 20 box, and the top line
// then starts at x + 10. A corner with zero radii adds no arc, so its two lines meet in the
// rectangle's own corner.
void CBorderRenderer::AddOuterOutline(CDrawPath& path) const {
    const double x = m_rect.x, y = m_rect.y, w = m_rect.width, h = m_rect.height;
    const STRadii& tl = m_radii[kTopLeft];
    const STRadii& tr = m_radii[kTopRight];
    const STRadii& bl = m_radii[kBottomLeft];
    const STRadii& br = m_radii[kBottomRight];
    if (tl.h > 0 && tl.v > 0) path.AddArc(x, y, 2 * tl.h, 2 * tl.v, 180, 90);
    path.AddLine(x + tl.h, y, x + w - tr.h, y);
    if (tr.h > 0 && tr.v > 0) path.AddArc(x + w - 2 * tr.h, y, 2 * tr.h, 2 * tr.v, -90, 90);
    path.AddLine(x + w, y + tr.v, x + w, y + h - br.v);
    if (br.h > 0 && br.v > 0) {
        path.AddArc(x + w - 2 * br.h, y + h - 2 * br.v, 2 * br.h, 2 * br.v, 0, 90);
    }
    path.AddLine(x + w - br.h, y + h, x + bl.h, y + h);
    if (bl.h > 0 && bl.v > 0) path.AddArc(x, y + h - 2 * bl.v, 2 * bl.h, 2 * bl.v, 90, 90);
    path.AddLine(x, y + h - bl.v, x, y + tl.v);
}

// The same clockwise walk, inset by each side's thickness. The inner radii are the outer ones less
// the thickness: radii of 10 beside a left side of 3 and a top side of 4 give an arc box of 14 x
// 12.
void CBorderRenderer::AddInnerOutline(CDrawPath& path) const {
    const double x = m_rect.x, y = m_rect.y, w = m_rect.width, h = m_rect.height;
    const double t = m_thickness[kTop], l = m_thickness[kLeft], b = m_thickness[kBottom],
                 r = m_thickness[kRight];
    const STRadii& tl = m_radii[kTopLeft];
    const STRadii& tr = m_radii[kTopRight];
    const STRadii& bl = m_radii[kBottomLeft];
    const STRadii& br = m_radii[kBottomRight];
    // A corner too tight for an inner arc is cut straight between the inner edges' ends.
    if (tl.h > l && tl.v > t) {
        path.AddArc(x + l, y + t, 2 * (tl.h - l), 2 * (tl.v - t), 180, 90);
    } else {
        path.AddLine(x + l, y + std::max(tl.v, t), x + std::max(tl.h, l), y + t);
    }
    // The edge begins behind the radius or the neighbouring side, whichever reaches further. At a
    // square corner with a left side of 3 that is x + 3, and the straight cut before it shrinks to
    // a point.
    path.AddLine(x + std::max(tl.h, l), y + t, x + w - std::max(tr.h, r), y + t);
    if (tr.h > r && tr.v > t) {
        // The box's right edge lands on the inner edge: (x + w - 2h + r) + 2(h - r) = x + w - r,
        // with h for the horizontal radius. The other far-side arcs follow the same sum.
        path.AddArc(x + w - 2 * tr.h + r, y + t, 2 * (tr.h - r), 2 * (tr.v - t), -90, 90);
    } else {
        path.AddLine(x + w - std::max(tr.h, r), y + t, x + w - r, y + std::max(tr.v, t));
    }
    path.AddLine(x + w - r, y + std::max(tr.v, t), x + w - r, y + h - std::max(br.v, b));
    if (br.h > r && br.v > b) {
        path.AddArc(x + w - 2 * br.h + r, y + h - 2 * br.v + b, 2 * (br.h - r), 2 * (br.v - b), 0,
                    90);
    } else {
        path.AddLine(x + w - r, y + h - std::max(br.v, b), x + w - std::max(br.h, r), y + h - b);
    }
    path.AddLine(x + w - std::max(br.h, r), y + h - b, x + std::max(bl.h, l), y + h - b);
    if (bl.h > l && bl.v > b) {
        path.AddArc(x + l, y + h - 2 * bl.v + b, 2 * (bl.h - l), 2 * (bl.v - b), 90, 90);
    } else {
        path.AddLine(x + std::max(bl.h, l), y + h - b, x + l, y + h - std::max(bl.v, b));
    }
    path.AddLine(x + l, y + h - std::max(bl.v, b), x + l, y + std::max(tl.v, t));
}

// The first matching test decides, so the ellipse is tried before the tests that would send a
// rounded border elsewhere. It reads what SetUp stored and changes nothing.
int32_t CBorderRenderer::nChooseStrategy() const {
    const CDblRect& rect = m_rect;
    const STBorderCorner& tl = *m_corners[kTopLeft];
    // Compares the radii as the border gives them, not the raised and reduced ones in m_radii. The
    // ellipse then needs twice each radius to match the extent within one device unit: 100 x 60
    // with radii 50 and 30 qualifies.
    bool equalRadii = true;
    for (const STBorderCorner* corner : m_corners) {
        equalRadii = equalRadii && corner->dVerticalRadius == tl.dVerticalRadius &&
                     corner->dHorizontalRadius == tl.dHorizontalRadius;
    }
    // Only rounded corners make an ellipse: square ones keep their corners whatever radii
    // they carry.
    if (m_bRounded && m_pBorder->bIsUniform() && equalRadii &&
        std::fabs(2.0 * m_pUnits->nToDeviceX(tl.dHorizontalRadius) - rect.width) <= 1.0 &&
        std::fabs(2.0 * m_pUnits->nToDeviceY(tl.dVerticalRadius) - rect.height) <= 1.0) {
        return kEllipse;
    }
    if (!m_pBorder->bSameCorners()) return kGeneral;
    // The simple strategy works on a rectangle rounded to integers, which would move fractional
    // edges.
    if (!bOnWholePixels(rect)) return kGeneral;
    const int32_t minX = m_pUnits->nMinDeviceX();
    const int32_t minY = m_pUnits->nMinDeviceY();
    for (const int32_t side : {kTop, kLeft, kBottom, kRight}) {
        // A visible side that is not solid and is thicker than the device minimum needs the
        // general strategy, which steps the pattern itself instead of leaving it to a pen.
        const int32_t min = side == kTop || side == kBottom ? minY : minX;
        if (m_sides[side]->bVisible != 0 && m_sides[side]->nStyle != border_styles::kSolid &&
            m_thickness[side] > min) {
            return kGeneral;
        }
    }
    const bool squareTopLeft = m_corners[kTopLeft]->nKind == 0;
    if (squareTopLeft) {
        const STBorderBackground& bg = *m_pBorder->pGetBackground();
        const bool bgPainted = bPaints(bg.colour) && bg.nKind != 3 && bg.nOpacity > 0;
        // A side with the colour and opacity of the painted background would not stand out from
        // it, so it does not count when looking for differing colours.
        auto needsDrawing = [&](int32_t side) {
            const STBorderSide& s = *m_sides[side];
            if (s.bVisible == 0 || !bPaints(s.colour) || s.nOpacity == 0) return false;
            return !bgPainted || s.colour != bg.colour || s.nOpacity != bg.nOpacity;
        };
        // Stays true when no side needs drawing at all.
        bool oneColour = true;
        int32_t first = -1;
        for (const int32_t side : {kTop, kRight, kBottom, kLeft}) {
            if (!needsDrawing(side)) continue;
            if (first < 0) {
                first = side;
            } else if (!bSamePaint(side, first)) {
                oneColour = false;
            }
        }
        // Square corners need a blend only where two differently painted sides meet. With both
        // sides of an opposite pair hidden, the remaining two never touch, so separate lines are
        // enough.
        if (m_pBorder->bSameSideColours() ||
            (m_sides[kTop]->bVisible == 0 && m_sides[kBottom]->bVisible == 0) ||
            (m_sides[kLeft]->bVisible == 0 && m_sides[kRight]->bVisible == 0) || oneColour) {
            return kSimple;
        }
    }
    // The simple strategy passes a single corner size to the round rectangle, so corners with
    // unequal radii cannot use it.
    for (const STBorderCorner* corner : m_corners) {
        if (corner->dVerticalRadius != corner->dHorizontalRadius) return kGeneral;
    }
    if (!(m_pBorder->bSameSideColours() && m_pBorder->bSameWidths() &&
          m_pBorder->bAllSidesVisible())) {
        return kGeneral;
    }
    // A rounded border is stroked as one outline with one pen, hence equal styles on top of the
    // equal colours and widths tested above.
    return squareTopLeft || m_pBorder->bSameStyles() ? kSimple : kGeneral;
}

// Answers the strategy Draw would choose, but kSimple for a null or non-finite rectangle or
// without a border. It runs SetUp as well, so it replaces the state of the rectangle before.
int32_t CBorderRenderer::nStrategyFor(const CDblRect* rect) {
    if (rect == nullptr || m_pBorder == nullptr || !bFinite(*rect)) return kSimple;
    SetUp(Normalised(*rect));
    return nChooseStrategy();
}

// Builds the pen from one side's style, colour and opacity; a style without a match here stays
// solid. The same minimum width as in SetUp keeps thin sides from disappearing.
CDrawPen CBorderRenderer::MakePen(int32_t side, bool flag) const {
    const STBorderSide& s = *m_sides[side];
    int32_t width = m_pUnits->nToDeviceX(s.dThickness);
    if (s.dThickness > 0.0) width = std::max(width, m_pUnits->nMinDeviceX());
    int32_t style = CDrawPen::kSolid;
    if (s.nStyle == border_styles::kDashed) style = CDrawPen::kDash;
    if (s.nStyle == border_styles::kDotted) style = CDrawPen::kDot;
    if (s.nStyle == border_styles::kDashDot) style = CDrawPen::kDashDot;
    CDrawPen pen(style, width, &s.colour);
    pen.nAlpha = s.nOpacity;
    pen.nAntiAlias = m_bRounded ? 1 : 0;
    // Square caps carry an open line half a width past its ends. The polylines in DrawSimple ask
    // for them because their points lie half a thickness inside the rectangle; at the minimum
    // width there is nothing to make up.
    pen.nEndCap = flag && width > m_pUnits->nMinDeviceX() ? kEndCapSquare : kEndCapFlat;
    return pen;
}

void CBorderRenderer::Draw(IDrawContext* context, const CDblRect* rect) {
    if (context == nullptr || rect == nullptr || m_pBorder == nullptr) return;
    // Both tests come before SetUp, so a border without a visible side costs no path building.
    if (!m_pBorder->bHasVisibleSide() || !bFinite(*rect)) return;
    SetUp(Normalised(*rect));
    switch (nChooseStrategy()) {
        case kSimple:
            DrawSimple(context);
            break;
        case kEllipse:
            DrawEllipse(context);
            break;
        default:
            DrawGeneral(context);
            break;
    }
}

// A pen's width spreads to both sides of its line, so the box shrinks by half the width to keep
// the stroke inside the rectangle: a width of 4 on 100 x 60 gives a box of 96 x 56. The top side
// can speak for the others because this strategy requires a uniform border.
void CBorderRenderer::DrawEllipse(IDrawContext* context) {
    const CDrawPen pen = MakePen(kTop, false);
    const double half = pen.nWidth / 2.0;
    const CDblRect box{m_rect.x + half, m_rect.y + half, m_rect.width - 2 * half,
                       m_rect.height - 2 * half};
    context->DrawEllipseOutline(&pen, &box);
}

// Tries the fewest strokes first: one rectangle outline for a uniform border, then one polyline
// for adjoining sides that are alike, then a line or band for each visible side.
void CBorderRenderer::DrawSimple(IDrawContext* context) {
    CIntRect outer;
    outer.SetRounded(&m_rect);
    int32_t half[4] = {};
    for (const int32_t side : {kTop, kLeft, kBottom, kRight}) {
        const double t = m_thickness[side];
        // The distance from the outer edge to the line's centre: thickness 1 gives 0, 2 gives 1, 3
        // gives 2 and 4 gives 2. A hidden side gets 0 below, so its neighbours run right to the
        // outer edge.
        half[side] = t <= 1 ? 0 : static_cast<int32_t>(std::floor(t * 0.5 + 0.5));
        if (!bSideVisible(side)) half[side] = 0;
    }
    // The rectangle of the line centres, not the area inside the border. With left and right sides
    // of 4, a width of 100 becomes 96, starting at x + 2.
    CIntRect inner(outer.x + half[kLeft], outer.y + half[kTop],
                   outer.width - half[kLeft] - half[kRight],
                   outer.height - half[kTop] - half[kBottom]);

    if (m_pBorder->bIsUniform()) {
        if (!bSideVisible(kTop)) return;
        CDrawPen pen = MakePen(kTop, false);
        if (m_bRounded) {
            // A corner diameter, held to the even part of the rectangle's sides: radius 8 in a 10
            // x 20 rectangle gives min(16, 20, 10) = 10. One radius stands for both, since the
            // strategy choice let only equal ones through.
            const int32_t corner =
                std::min({2 * m_pUnits->nToDeviceX(std::fabs(m_corners[kTopLeft]->dVerticalRadius)),
                          nEvenDown(inner.height), nEvenDown(inner.width)});
            context->DrawRoundRectOutline(&pen, &inner, corner);
        } else {
            pen.nAntiAlias = 0;
            context->DrawRectOutline(&pen, &inner);
        }
        return;
    }

    const bool remote = bIsRemoteSession();
    bool visible[4] = {};
    int32_t firstVisible = -1;
    bool alike = true;
    // Compares every visible side with the first visible one; hidden sides have no say in whether
    // the rest are alike.
    for (const int32_t side : {kTop, kLeft, kBottom, kRight}) {
        visible[side] = bSideVisible(side);
        if (!visible[side]) continue;
        if (firstVisible < 0) {
            firstVisible = side;
            continue;
        }
        const STBorderSide& a = *m_sides[side];
        const STBorderSide& b = *m_sides[firstVisible];
        alike = alike && a.nStyle == b.nStyle && bSamePaint(side, firstVisible) &&
                m_thickness[side] == m_thickness[firstVisible];
    }
    if (!remote && alike && firstVisible >= 0) {
        const int32_t x = inner.x, y = inner.y, w = inner.width, h = inner.height;
        const POINT tl{x, y}, tr{x + w, y}, br{x + w, y + h}, bl{x, y + h};
        struct Run {
            int32_t sides[3];
            int32_t count;
            POINT points[4];
        };
        // The first four runs leave out one side, the last four are pairs that share a corner. A
        // run of n sides has n + 1 points, so the empty fourth point of a pair is not passed on.
        // Single sides, opposite pairs and all four sides match no run and are drawn one by one
        // below.
        const Run runs[] = {
            {{kTop, kRight, kBottom}, 3, {tl, tr, br, bl}},
            {{kRight, kBottom, kLeft}, 3, {tr, br, bl, tl}},
            {{kBottom, kLeft, kTop}, 3, {br, bl, tl, tr}},
            {{kLeft, kTop, kRight}, 3, {bl, tl, tr, br}},
            {{kTop, kRight, -1}, 2, {tl, tr, br, {}}},
            {{kRight, kBottom, -1}, 2, {tr, br, bl, {}}},
            {{kBottom, kLeft, -1}, 2, {br, bl, tl, {}}},
            {{kLeft, kTop, -1}, 2, {bl, tl, tr, {}}},
        };
        for (const Run& run : runs) {
            // The sets must be equal, not merely contained: top, right and bottom do not match the
            // run of top and right. The order of the table therefore does not matter. Indexing
            // this way relies on the side constants being 0 to 3.
            bool in[4] = {};
            for (int32_t i = 0; i < run.count; ++i)
                in[run.sides[i]] = true;
            bool matches = true;
            for (int32_t side = 0; side < 4; ++side)
                matches = matches && in[side] == visible[side];
            if (!matches) continue;
            const CDrawPen pen = MakePen(run.sides[0], true);
            context->DrawPolylineOutline(&pen, run.points, run.count + 1);
            return;
        }
    }

    // The end points run from left to right or from top to bottom for each side, so the band's
    // length below is a plain difference `to - from`.
    for (const int32_t side : {kTop, kRight, kBottom, kLeft}) {
        if (!visible[side]) continue;
        POINT from{inner.x, inner.y};
        POINT to{inner.x + inner.width, inner.y};
        if (side == kRight) {
            from = {inner.x + inner.width, inner.y};
            to = {inner.x + inner.width, inner.y + inner.height};
        } else if (side == kBottom) {
            from = {inner.x, inner.y + inner.height};
            to = {inner.x + inner.width, inner.y + inner.height};
        } else if (side == kLeft) {
            to = {inner.x, inner.y + inner.height};
        }
        if (!remote) {
            CDrawPen pen = MakePen(side, false);
            pen.nAntiAlias = 0;
            context->DrawLineSegment(&pen, &from, &to);
            continue;
        }
        // Remote sessions draw lines badly: a filled band of the line's thickness instead.
        const auto t = static_cast<int32_t>(std::floor(m_thickness[side] + 0.5));
        // The band is centred on the line and runs half a thickness past both ends, which covers
        // the corner squares. With thickness 4 and the line at y 2, it fills y 0 to 4 and is 4
        // longer than the line.
        const int32_t half_t = t / 2;
        CIntRect band;
        if (from.y == to.y) {
            band = CIntRect(from.x - half_t, from.y - half_t, to.x - from.x + 2 * half_t, t);
        } else {
            band = CIntRect(from.x - half_t, from.y - half_t, t, to.y - from.y + 2 * half_t);
        }
        CDrawBrush brush(&m_sides[side]->colour);
        brush.nAlpha = m_sides[side]->nOpacity;
        context->DrawRectFilled(&brush, nullptr, &band);
    }
}

// Offers the whole ring to the context and leaves it to the clip to decide which part shows. With
// a null `clip` the caller must have set the clip already. The save and restore around the clip
// keep it from affecting later pieces.
void CBorderRenderer::FillRing(IDrawContext* context, const CDblRect* clip, const CPathPaint& paint,
                               bool onePixel) {
    if (clip != nullptr) {
        context->SaveState();
        CDrawPath box;
        // One unit more to the right and below brings the closing row and column of pixels inside
        // the clip.
        const CDblRect grown{clip->x, clip->y, clip->width + 1, clip->height + 1};
        box.AddRectangle(&grown);
        context->ClipToPath(&box, kClipIntersect);
    }
    // A one-pixel border is stroked along the outer outline instead of being filled as a very thin
    // ring. A gradient does not fit this solid pen, so it goes through the ring even at one pixel.
    if (onePixel && paint.nKind == CPathPaint::kSolid) {
        CDrawPen pen(CDrawPen::kSolid, 1, &paint.colour);
        pen.nAlpha = paint.nAlpha;
        pen.nAntiAlias = m_bRounded ? 1 : 0;
        context->DrawPathOutline(&pen, &m_outline);
    } else {
        context->DrawPathFilled(&paint, &m_ring);
    }
    if (clip != nullptr) context->RestoreState();
}

void CBorderRenderer::DrawGeneral(IDrawContext* context) {
    // A renderer can draw more than once, so a remainder of the previous pattern is dropped first.
    m_stepper.Reset();
    bool allSolid = true;
    for (const STBorderSide* side : m_sides)
        allSolid = allSolid && side->nStyle == border_styles::kSolid;
    const double t = m_thickness[kTop];
    // With one colour, full visibility, solid styles and equal device thickness there are no seams
    // to manage, and the ring is painted in one go.
    if (m_pBorder->bSameSideColours() && m_pBorder->bAllSidesVisible() && allSolid &&
        m_thickness[kLeft] == t && m_thickness[kBottom] == t && m_thickness[kRight] == t) {
        CPathPaint paint(&m_sides[kTop]->colour, m_sides[kTop]->nOpacity);
        paint.nAntiAlias = m_bRounded ? 1 : 0;
        if (t != 1) {
            context->DrawPathFilled(&paint, &m_ring);
        } else {
            CDrawPen pen(CDrawPen::kSolid, 1, &m_sides[kTop]->colour);
            pen.nAlpha = m_sides[kTop]->nOpacity;
            pen.nAntiAlias = m_bRounded ? 1 : 0;
            context->DrawPathOutline(&pen, &m_outline);
        }
        return;
    }
    // The pieces go clockwise, and each corner takes its pattern from the side drawn just before
    // it (the top-left one from the left side). A dash cut off at the end of one piece is left
    // pending in m_stepper for the next; another order would hand it to the wrong piece.
    DrawCornerPiece(context, kTopLeft);
    DrawSidePiece(context, kTop);
    DrawCornerPiece(context, kTopRight);
    DrawSidePiece(context, kRight);
    DrawCornerPiece(context, kBottomRight);
    DrawSidePiece(context, kBottom);
    DrawCornerPiece(context, kBottomLeft);
    DrawSidePiece(context, kLeft);
}

// Paints the straight part of one side, between its two corner pieces, by clipping the ring to a
// band or to the dashes in it. A hidden side interrupts the pattern, so the stepper starts afresh
// after it.
void CBorderRenderer::DrawSidePiece(IDrawContext* context, int32_t side) {
    if (!bSideVisible(side)) {
        m_stepper.Reset();
        return;
    }
    const double x = m_rect.x, y = m_rect.y, w = m_rect.width, h = m_rect.height;
    const double t = m_thickness[side];
    const bool horizontal = side == kTop || side == kBottom;
    // The corners at the band's start and end, and the sides that meet it there.
    int32_t startCorner = kTopLeft, endCorner = kTopRight, startSide = kLeft, endSide = kRight;
    if (side == kRight) {
        startCorner = kTopRight, endCorner = kBottomRight, startSide = kTop, endSide = kBottom;
    } else if (side == kBottom) {
        startCorner = kBottomLeft, endCorner = kBottomRight, startSide = kLeft, endSide = kRight;
    } else if (side == kLeft) {
        startCorner = kTopLeft, endCorner = kBottomLeft, startSide = kTop, endSide = kBottom;
    }
    // The radius that shortens this side: the horizontal one for top and bottom, the vertical one
    // for left and right.
    auto along = [&](int32_t corner) { return horizontal ? m_radii[corner].h : m_radii[corner].v; };
    double a = along(startCorner);
    double b = along(endCorner);
    // At a square corner between differently painted sides the band stops short of the neighbour,
    // leaving the square to DrawSquareCorner. With radius 0 and a left side of 6 in another
    // colour, the top band starts at x + 6; in the same paint it starts at x and covers the corner
    // itself.
    if (bSideVisible(startSide) && !bSamePaint(startSide, side)) {
        a = std::max(a, m_thickness[startSide]);
    }
    if (bSideVisible(endSide) && !bSamePaint(endSide, side)) b = std::max(b, m_thickness[endSide]);

    CDblRect band;
    // The horizontal bands reach one unit past their end, while the vertical ones start one unit
    // late. On a height of 50 without radii, the left band runs from y + 1 to y + 50.
    if (side == kTop) band = {x + a, y, w - a - b + 1, t + 1};
    if (side == kRight) band = {x + w - t, y + a + 1, t + 1, h - b - a - 1};
    if (side == kBottom) band = {x + a, y + h - t, w - a - b + 1, t + 1};
    if (side == kLeft) band = {x, y + a + 1, t + 1, h - b - a - 1};

    // A square corner has no arc to carry a dash round, so the pattern starts again there; after a
    // rounded corner the pending remainder continues.
    if (along(startCorner) == 0.0) m_stepper.Reset();
    m_stepper.SetPattern(t, m_sides[side]->nStyle);
    // The thickness must be above 0 because the step bound below divides by it.
    const bool dashed = m_stepper.bIsDashed() && t > 0;
    CDrawPath dashes;
    // Winding keeps overlapping pieces filled, where an alternating fill would cancel them out.
    dashes.nFillMode = kFillWinding;
    if (dashed) {
        const double start = horizontal ? band.x : band.y;
        const double length = horizontal ? band.width : band.height;
        double position = 0.0;
        // Every segment is at least one unit long, apart from one pending remainder.
        const double bound = std::ceil(std::max(length, 0.0) / t) + 2;
        // The bound guarantees an end even if the segments are tiny: length 50 at thickness 3
        // allows 17 + 2 = 19 steps. The counter is a double like the bound, which can exceed the
        // range of an int32_t.
        for (double i = 0; i < bound && position < length; ++i) {
            int32_t gap = 0;
            double segment = m_stepper.dNext(&gap);
            // Written as a negation so that NaN ends the loop as well as 0 and negative lengths.
            if (!(segment > 0.0)) break;
            // Splits the segment at the end of the band: at position 48 of 50, a segment of 6 is
            // drawn for 2 and leaves 4 pending for the corner that follows in the walk.
            if (position + segment > length) {
                m_stepper.SetPending(position + segment - length);
                segment = length - position;
            }
            if (gap == 0) {
                const CDblRect piece =
                    horizontal ? CDblRect{start + position, band.y, segment, band.height}
                               : CDblRect{band.x, start + position, band.width, segment};
                dashes.AddRectangle(&piece);
            }
            position += segment;
        }
    }

    context->SaveState();
    CPathPaint paint(&m_sides[side]->colour, m_sides[side]->nOpacity);
    paint.nAntiAlias = m_bRounded ? 1 : 0;
    // The dashes lie inside the band, whole pixels included: they are the clip on their own.
    if (!dashed || dashes.nGetCommandCount() == 0) {
        CDrawPath bandPath;
        bandPath.AddRectangle(&band);
        context->ClipToPath(&bandPath, kClipIntersect);
    }
    if (dashed) context->ClipToPath(&dashes, kClipIntersect);
    // The clip set above already confines the ring to this side, hence no clip argument.
    FillRing(context, nullptr, paint, t == 1);
    context->RestoreState();
}

// Paints one corner, provided at least one of its sides is visible. A rounded corner clips the
// ring to its quarter, and a dashed one additionally to wedges round the arc's centre. Corners
// without radii go to DrawSquareCorner.
void CBorderRenderer::DrawCornerPiece(IDrawContext* context, int32_t corner) {
    // The corner's two sides in the order of its gradient, the side whose pattern runs round
    // it, and where its arc starts.
    struct CornerInfo {
        int32_t first, second, pattern;
        double arcStart;
    };
    static constexpr CornerInfo kInfo[4] = {
        {kLeft, kTop, kLeft, 180},      // top-left
        {kTop, kRight, kTop, 270},      // top-right
        {kBottom, kLeft, kBottom, 90},  // bottom-left
        {kRight, kBottom, kRight, 0},   // bottom-right
    };
    const CornerInfo& info = kInfo[corner];
    if (!bSideVisible(info.first) && !bSideVisible(info.second)) return;
    const bool onePixel = m_thickness[info.first] == 1 && m_thickness[info.second] == 1;
    const STRadii& radii = m_radii[corner];
    if (radii.h == 0.0 || radii.v == 0.0) {
        DrawSquareCorner(context, corner);
        return;
    }
    const double x = m_rect.x, y = m_rect.y, w = m_rect.width, h = m_rect.height;
    const double t = m_thickness[kTop], l = m_thickness[kLeft], b = m_thickness[kBottom],
                 r = m_thickness[kRight];
    // The box is the corner's quarter, as large as its radii, and the centre is that of its arc.
    // `from` and `to` are where the inner edges of the first and second side meet the arc, and
    // serve as the ends of the gradient.
    CDblRect box{x, y, radii.h, radii.v};
    CDblPoint centre{x + radii.h, y + radii.v};
    CDblPoint from{x + l, y + radii.v}, to{x + radii.h, y + t};
    if (corner == kTopRight) {
        box = {x + w - radii.h, y, radii.h, radii.v};
        centre = {x + w - radii.h, y + radii.v};
        from = {x + w - radii.h, y + t};
        to = {x + w - r, y + radii.v};
    } else if (corner == kBottomRight) {
        box = {x + w - radii.h, y + h - radii.v, radii.h, radii.v};
        centre = {x + w - radii.h, y + h - radii.v};
        from = {x + w - r, y + h - radii.v};
        to = {x + w - radii.h, y + h - b};
    } else if (corner == kBottomLeft) {
        box = {x, y + h - radii.v, radii.h, radii.v};
        centre = {x + radii.h, y + h - radii.v};
        from = {x + radii.h, y + h - b};
        to = {x + l, y + h - radii.v};
    }

    CPathPaint paint(&m_sides[info.second]->colour, m_sides[info.second]->nOpacity);
    paint.nAntiAlias = m_bRounded ? 1 : 0;
    // Sides of different paint blend round the arc, from the first side's colour and opacity to
    // the second's; for equal paint the solid colour set above is kept.
    if (!bSamePaint(info.first, info.second)) {
        paint.nKind = CPathPaint::kLinear;
        paint.dX1 = from.x, paint.dY1 = from.y, paint.dX2 = to.x, paint.dY2 = to.y;
        paint.AddStop(0.0, &m_sides[info.first]->colour, m_sides[info.first]->nOpacity);
        paint.AddStop(1.0, &m_sides[info.second]->colour, m_sides[info.second]->nOpacity);
    }
    const double unit = m_thickness[info.pattern];
    m_stepper.SetPattern(unit, m_sides[info.pattern]->nStyle);
    // A pattern on a side of no thickness has no length to step: the corner is solid.
    if (!m_stepper.bIsDashed() || !(unit > 0.0)) {
        // A solid corner ends the pattern, so no old remainder may reach the next side.
        m_stepper.Reset();
        FillRing(context, &box, paint, onePixel);
        return;
    }

    context->SaveState();
    CDrawPath boxPath;
    const CDblRect grown{box.x, box.y, box.width + 1, box.height + 1};
    boxPath.AddRectangle(&grown);
    context->ClipToPath(&boxPath, kClipIntersect);
    // Segment lengths are measured on the inner side of the border: a 20 x 12 box with thickness 4
    // gives the radius 16.
    const double radius = std::max(box.width, box.height) - unit;
    // No point of the box is further from the centre than its diagonal, so the wedges' outer
    // points are placed at that distance.
    const double diagonal = std::hypot(box.width, box.height);
    const double end = info.arcStart + 90.0;
    CDrawPath wedges;
    wedges.nFillMode = kFillWinding;
    auto addWedge = [&](double a0, double a1) {
        const CDblPoint points[3] = {centre,
                                     {centre.x + diagonal * std::cos(dRadians(a0)),
                                      centre.y + diagonal * std::sin(dRadians(a0))},
                                     {centre.x + diagonal * std::cos(dRadians(a1)),
                                      centre.y + diagonal * std::sin(dRadians(a1))}};
        wedges.AddPolygon(points, 3);
    };
    // The shortest segment is one unit: that bounds the steps round the quarter.
    const double minStep = dDegrees(std::atan2(unit, std::fabs(radius)));
    // At radius 16 and thickness 4 the smallest step is about 14 degrees, which allows 7 + 2 = 9
    // steps. The cap of a million holds for a tiny unit on a huge radius.
    const double bound = minStep > 0.0 ? std::min(std::ceil(90.0 / minStep) + 2, 1e6) : 2;
    double angle = info.arcStart;
    for (double i = 0; i < bound && angle < end; ++i) {
        int32_t gap = 0;
        const double segment = m_stepper.dNext(&gap);
        if (!(segment > 0.0)) break;
        // Treats the segment as a tangent at the radius: length 4 at radius 16 turns by atan(4 /
        // 16), about 14 degrees.
        const double next = angle + dDegrees(std::atan2(segment, radius));
        if (next > end) {
            if (gap == 0) addWedge(angle, end);
            const double overshoot = next - end;
            // Turns the angle beyond the quarter back into a length for the next side, the reverse
            // of the step above. At radius 16 an overshoot of 7 degrees is 1.96 long and is cut to
            // 1.
            m_stepper.SetPending(std::trunc(std::fabs(std::tan(dRadians(overshoot)) * radius)));
            angle = end;
            break;
        }
        if (gap == 0) addWedge(angle, next);
        angle = next;
    }
    // Intersects with the quarter clipped above, so wedges that reach beyond the box do no harm.
    context->ClipToPath(&wedges, kClipIntersect);
    FillRing(context, nullptr, paint, onePixel);
    context->RestoreState();
}

// Paints the square where two sides of different paint meet without a radius. With equal paint
// there is nothing to do, because the bands of the sides then run through the corner.
void CBorderRenderer::DrawSquareCorner(IDrawContext* context, int32_t corner) {
    struct SquareInfo {
        int32_t first, second;
        bool fallsLeftToRight;  // the blend runs from the left edge
    };
    static constexpr SquareInfo kInfo[4] = {
        {kLeft, kTop, true},      // top-left
        {kRight, kTop, false},    // top-right
        {kBottom, kLeft, false},  // bottom-left
        {kBottom, kRight, true},  // bottom-right
    };
    const SquareInfo& info = kInfo[corner];
    if (bSamePaint(info.first, info.second)) return;
    const double x = m_rect.x, y = m_rect.y, w = m_rect.width, h = m_rect.height;
    const double t = m_thickness[kTop], l = m_thickness[kLeft], b = m_thickness[kBottom],
                 r = m_thickness[kRight];
    CDblRect square{x, y, l, t};
    if (corner == kTopRight) square = {x + w - r, y, r, t};
    if (corner == kBottomLeft) square = {x, y + h - b, l, b};
    if (corner == kBottomRight) square = {x + w - r, y + h - b, r, b};
    const STBorderSide& first = *m_sides[info.first];
    const STBorderSide& second = *m_sides[info.second];
    CPathPaint paint(&first.colour, first.nOpacity);
    paint.nAntiAlias = m_bRounded ? 1 : 0;
    const double sw = square.width, sh = square.height;
    // Tilts the gradient so that its colour lines run parallel to the diagonal from the outer to
    // the inner corner, like a mitre. For a square 6 wide and 4 high, e = 2 + 36 / 8 = 6.5: the
    // line runs from (left, top + 6.5) to (right, top - 2.5), and its direction (6, -9) is
    // perpendicular to the diagonal (6, 4).
    const double e = sh > 0 ? sh / 2 + sw * sw / (2 * sh) : 0.0;
    // Holds only when width and height are both above 0; otherwise the first side's plain colour
    // stays.
    if (e - sh / 2 > 0 && sh / 2 > 0) {
        const double left = square.x, right = square.x + sw, top = square.y, bottom = square.y + sh;
        paint.nKind = CPathPaint::kLinear;
        paint.dX1 = info.fallsLeftToRight ? left : right;
        paint.dY1 = top + e;
        paint.dX2 = info.fallsLeftToRight ? right : left;
        paint.dY2 = bottom - e;
        paint.AddStop(0.0, &first.colour, first.nOpacity);
        // Each colour is kept pure for two fifths of the line, so the blend is confined to a
        // narrow strip along the diagonal.
        paint.AddStop(0.4, &first.colour, first.nOpacity);
        paint.AddStop(0.6, &second.colour, second.nOpacity);
        paint.AddStop(1.0, &second.colour, second.nOpacity);
    }
    FillRing(context, &square, paint,
             m_thickness[info.first] == 1 && m_thickness[info.second] == 1);
}

// Limits later drawing to the border's outer edge, sides included. The clip stays in force on
// return, so the caller has to bracket the call with SaveState and RestoreState, as
// FillInsideBorder does.
void CBorderRenderer::ClipTo(IDrawContext* context, const CDblRect* rect) {
    if (context == nullptr || rect == nullptr || m_pBorder == nullptr || !bFinite(*rect)) return;
    SetUp(Normalised(*rect));
    const int32_t strategy = nChooseStrategy();
    if (strategy != kSimple) {
        context->ClipToPath(&m_outline, kClipIntersect);
        return;
    }
    CIntRect rounded;
    rounded.SetRounded(&m_rect);
    if (m_corners[kTopLeft]->nKind != 0) {
        // DrawSimple strokes its corner half a thickness inside the edge, so the outer diameter is
        // larger by one thickness: radius 8 and a top side of 2 give 18. The even limits match the
        // ones used there.
        const int32_t corner = std::min(
            {m_pUnits->nToDeviceX(m_sides[kTop]->dThickness) +
                 2 * m_pUnits->nToDeviceX(std::fabs(m_corners[kTopLeft]->dHorizontalRadius)),
             nEvenDown(rounded.height), nEvenDown(rounded.width)});
        context->ClipToRoundRectXY(&rounded, corner, corner, kClipIntersect);
    } else {
        context->ClipToRect(&rounded, kClipIntersect);
    }
}

// Builds a renderer for this one call, so no state remains between borders; null units select the
// identity units.
void DrawBorder(IDrawContext* context, const CDblRect* rect, const IRoundBorder* border,
                IBorderUnits* units) {
    CBorderRenderer(border, units).Draw(context, rect);
}

void ClipToBorder(const IRoundBorder* border, IDrawContext* context, const CDblRect* rect,
                  IBorderUnits* units) {
    CBorderRenderer(border, units).ClipTo(context, rect);
}

CDblRect DblRectFromRect(const RECT& rect) {
    // Converting before subtracting avoids integer overflow: from -2000000000 to 2000000000 the
    // width is 4000000000, too large for a 32-bit LONG.
    return CDblRect{static_cast<double>(rect.left), static_cast<double>(rect.top),
                    static_cast<double>(rect.right) - rect.left,
                    static_cast<double>(rect.bottom) - rect.top};
}

// Fills the rectangle with the gradient or, without one, with the border's background, and returns
// before touching the context when neither would show. The clip to the border's outline applies
// only on request and only with a rounded corner.
void FillInsideBorder(IDrawContext* context, const IRoundBorder* border, const RECT* rect,
                      IBorderUnits* units, bool clip, const CGradientDesc* gradient) {
    if (context == nullptr || border == nullptr || rect == nullptr) return;
    const STBorderBackground& bg = *border->pGetBackground();
    // A gradient replaces the background entirely, so a transparent background colour does not
    // prevent the fill.
    if (gradient == nullptr) {
        if (bIsTransparentColour(&bg.colour) || bg.nOpacity == 0) return;
    } else {
        const ColourValue firstColour = gradient->GetFirstColour();
        const ColourValue secondColour = gradient->GetSecondColour();
        const bool firstPaints =
            !bIsTransparentColour(&firstColour) && gradient->nGetFirstAlpha() != 0;
        // One end that paints is enough: the fill is skipped only if both colours are transparent
        // or have alpha 0.
        if (!firstPaints &&
            (bIsTransparentColour(&secondColour) || gradient->nGetSecondAlpha() == 0)) {
            return;
        }
    }
    const CDblRect area = Normalised(DblRectFromRect(*rect));
    bool rounded = false;
    for (const int32_t code : {border_positions::kTopLeft, border_positions::kTopRight,
                               border_positions::kBottomLeft, border_positions::kBottomRight}) {
        rounded = rounded || border->pGetCorner(code)->nKind != 0;
    }
    // With square corners the filled rectangle already has the outline's shape, so the clip is
    // spared. The same flag guards the restore at the end, which keeps save and restore paired.
    const bool clipped = rounded && clip;
    if (clipped) {
        context->SaveState();
        ClipToBorder(border, context, &area, units);
    }
    CIntRect filled;
    filled.SetRounded(&area);
    if (gradient != nullptr) {
        context->FillRectGradient(gradient, &filled);
    } else {
        CDrawBrush brush(&bg.colour);
        brush.nKind = bg.nKind;
        brush.nHatch = bg.nHatch;
        brush.nAlpha = bg.nOpacity;
        context->DrawRectFilled(&brush, nullptr, &filled);
    }
    if (clipped) context->RestoreState();
}
