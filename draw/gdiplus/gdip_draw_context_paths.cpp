// CDrawContextGdiPlus: paths, path paints and the gradient fills.
#include <cmath>
#include <vector>

#include "draw/draw_surface.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdiplus/gdip_brush.h"
#include "draw/gdiplus/gdip_colour.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus/gdip_draw_scope.h"
#include "draw/gdiplus/gdip_gradient_brush.h"
#include "draw/gdiplus/gdip_handles.h"
#include "draw/gdiplus/gdip_preset_blend.h"
#include "draw/gdiplus/gdiplus_session.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_path.h"
#include "draw/model/draw_pen.h"
#include "draw/model/gradient_desc.h"
#include "draw/model/matrix.h"
#include "draw/model/path_paint.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace {

// Replays stored path commands into GDI+ paths and outlines, fills or measures them. BuildGdipPath
// is the common first step of the three public operations. For a fill, DrawPathFilled joins the
// paint's units and transform into one matrix and passes it with the path to the solid, linear or
// radial filler. The gradient fillers fall back to a solid end colour when the geometry gives no
// usable gradient, and leave their brush to a CBrushHandle so that it is deleted on leaving.
class CBrushHandle {
public:
    CBrushHandle() = default;
    ~CBrushHandle() {
        if (m_hBrush) GdipDeleteBrush(m_hBrush);
    }
    CBrushHandle(const CBrushHandle&) = delete;
    CBrushHandle& operator=(const CBrushHandle&) = delete;

    GpBrush* hGet() const { return m_hBrush; }
    // Takes over the brush without deleting one held before, so a handle is to be set once.
    void Set(GpBrush* brush) { m_hBrush = brush; }

private:
    GpBrush* m_hBrush = nullptr;
};

ARGB nStopColour(const STGradientStop* stop) {
    return nGdipArgb(nResolveColour(&stop->colour), stop->nAlpha);
}

// The paint's end colour: its last stop, or its own colour without stops.
ARGB nEndColour(const CPathPaint& paint) {
    const int32_t count = paint.nGetStopCount();
    if (count == 0) return nGdipFillColour(paint.colour, paint.nAlpha);
    return nStopColour(paint.pGetStop(count - 1));
}

// When no brush can be created the path is left unpainted; the brush lives only for this one fill.
void FillSolid(GpGraphics* graphics, GpPath* path, ARGB colour) {
    GpSolidFill* brush = nullptr;
    if (GdipCreateSolidFill(colour, &brush) != Ok) return;
    GdipFillPath(graphics, reinterpret_cast<GpBrush*>(brush), path);
    GdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
}

bool bFinite(double v) {
    return std::isfinite(v);
}

// Both the call's status and its answer must be good, so a failed query counts as not invertible.
bool bInvertible(GpMatrix* m) {
    BOOL ok = FALSE;
    return GdipIsMatrixInvertible(m, &ok) == Ok && ok;
}

void FillPathLinear(GpGraphics* graphics, const CPathPaint& paint, GpPath* path, GpMatrix* m) {
    const double x1 = paint.dX1, y1 = paint.dY1, x2 = paint.dX2, y2 = paint.dY2;
    // A line without length or a matrix that flattens it has no direction: the end colour.
    if (!bFinite(x1) || !bFinite(y1) || !bFinite(x2) || !bFinite(y2) || (x1 == x2 && y1 == y2) ||
        !bInvertible(m) || paint.nGetStopCount() == 0)
        return FillSolid(graphics, path, nEndColour(paint));
    // Pad is the brush's mirrored tiling over a line ten times longer on each side, whatever
    // the first stop's offset: without the extension the ends would mirror instead of pad.
    const double e = paint.nReserved == 0 ? 10.0 : 0.0;
    // With e = 10 a line from x 0 to 100 becomes -1000 to 1100, which is 21 times as long. The
    // paint's own stretch then lies between 10/21 and 11/21 of it, which is why the same e goes to
    // BuildPresetBlend.
    const GpPointF from{static_cast<REAL>(x1 - (x2 - x1) * e),
                        static_cast<REAL>(y1 - (y2 - y1) * e)};
    const GpPointF to{static_cast<REAL>(x2 + (x2 - x1) * e), static_cast<REAL>(y2 + (y2 - y1) * e)};
    GpLineGradient* line = nullptr;
    // The two blacks are only there because creation asks for colours; the preset blend set below
    // replaces them.
    if (GdipCreateLineBrush(&from, &to, 0xFF000000, 0xFF000000, WrapModeTile, &line) != Ok) return;
    CBrushHandle brush;
    brush.Set(reinterpret_cast<GpBrush*>(line));
    const CPresetBlend blend = BuildPresetBlend(paint, false, e);
    GdipSetLinePresetBlend(line, blend.colours.data(), blend.positions.data(),
                           static_cast<INT>(blend.colours.size()));
    // Appended, so that the matrix acts after the brush's own placement and carries the finished
    // gradient from the paint's coordinates to the path's.
    GdipMultiplyLineTransform(line, m, MatrixOrderAppend);
    // Modes 0 and 2 both mirror. For 0 the lengthened line keeps the mirrored copies far from the
    // shape; for 2, with e at 0, they begin right at the line's ends.
    GdipSetLineWrapMode(
        line, paint.nReserved == 0 || paint.nReserved == 2 ? WrapModeTileFlipX : WrapModeTile);
    GdipFillPath(graphics, brush.hGet(), path);
}

void FillPathRadial(GpGraphics* graphics, const CPathPaint& paint, GpPath* path, GpMatrix* m) {
    const double cx = paint.dX1, cy = paint.dY1, r = paint.dRadius;
    const CPresetBlend blend = BuildPresetBlend(paint, true, 0);
    // A circle without area has no inside: its outermost colour everywhere.
    if (!bFinite(cx) || !bFinite(cy) || !bFinite(r) || r <= 0 || !bInvertible(m) ||
        blend.colours.empty())
        return FillSolid(graphics, path, nEndColour(paint));
    CGdipPathHandle circle;
    if (circle.hGet() == nullptr) return;
    // The circle is given by its box: centre (50,40) and radius 30 make a box at (20,10), 60 wide
    // and 60 high.
    GdipAddPathEllipse(circle.hGet(), static_cast<REAL>(cx - r), static_cast<REAL>(cy - r),
                       static_cast<REAL>(2 * r), static_cast<REAL>(2 * r));
    // The matrix is applied to the circle itself and not to the brush, so the centre has to go
    // through the same matrix below. An uneven scale turns the circle into an ellipse with the
    // centre still in its place.
    GdipTransformPath(circle.hGet(), m);
    GpPointF centre{static_cast<REAL>(cx), static_cast<REAL>(cy)};
    GdipTransformMatrixPoints(m, &centre, 1);
    GpPathGradient* gradient = nullptr;
    if (GdipCreatePathGradientFromPath(circle.hGet(), &gradient) != Ok) return;
    CBrushHandle brush;
    brush.Set(reinterpret_cast<GpBrush*>(gradient));
    GdipSetPathGradientCenterPoint(gradient, &centre);
    GdipSetPathGradientPresetBlend(gradient, blend.colours.data(), blend.positions.data(),
                                   static_cast<INT>(blend.colours.size()));
    // The reserved word carries the spread mode: 0 pad, 1 repeat, 2 reflect.
    const int32_t spread = paint.nReserved;
    // A clamped path gradient paints nothing outside its circle, so padding takes two fills: the
    // edge colour over the part of the path outside, then the gradient inside.
    if (spread == 0) {
        GdipSetPathGradientWrapMode(gradient, WrapModeClamp);
        GpRegion* saved = nullptr;
        if (GdipCreateRegion(&saved) == Ok) {
            // The clip in force is kept first, because excluding the circle changes it.
            GdipGetClip(graphics, saved);
            GdipSetClipPath(graphics, circle.hGet(), CombineModeExclude);
            // A path gradient's blend runs from the edge to the centre, so its first colour is the
            // one at the rim.
            FillSolid(graphics, path, blend.colours.front());
            // The clip must be back before the gradient is filled below, as the circle is exactly
            // what it was excluding.
            GdipSetClipRegion(graphics, saved, CombineModeReplace);
            GdipDeleteRegion(saved);
        }
    } else {
        GdipSetPathGradientWrapMode(gradient, spread == 1 ? WrapModeTile : WrapModeTileFlipX);
    }
    GdipFillPath(graphics, brush.hGet(), path);
}

}  // namespace

// Commands and numbers are two separate lists: `at` marks the next unread number, and a command
// moves it on by as many as it used. A command that finds too few ends the replay, and the pieces
// added before it stay in `out`.
void CDrawContextGdiPlus::BuildGdipPath(const CDrawPath* path, GpPath* out) {
    if (path == nullptr || out == nullptr) return;
    // A fill mode that is neither of the two constants leaves the mode `out` came with.
    if (path->nFillMode == kFillAlternate) GdipSetPathFillMode(out, FillModeAlternate);
    if (path->nFillMode == kFillWinding) GdipSetPathFillMode(out, FillModeWinding);
    const double* numbers = path->pGetCoordinates();
    const int64_t available = path->nGetCoordinateCount();
    int64_t at = 0;
    // Compares with what is left instead of adding n to `at`, so a large n cannot overflow the
    // sum.
    auto has = [&](int64_t n) { return n >= 0 && available - at >= n; };
    // The index counts from `at`, so the numbers must be read before `at` moves on.
    auto f = [&](int64_t i) { return static_cast<REAL>(numbers[at + i]); };
    std::vector<GpPointF> points;
    for (int32_t i = 0; i < path->nGetCommandCount(); ++i) {
        const int32_t command = path->nGetCommand(i);
        switch (command) {
            case kPathStartFigure:
                GdipStartPathFigure(out);
                break;
            case kPathClose:
                GdipClosePathFigure(out);
                break;
            case kPathLine:
                if (!has(4)) return;
                GdipAddPathLine(out, f(0), f(1), f(2), f(3));
                at += 4;
                break;
            case kPathArc:
                if (!has(6)) return;
                // Six numbers: the x, y, width and height of the ellipse's box, then the start
                // angle and the sweep in degrees.
                GdipAddPathArc(out, f(0), f(1), f(2), f(3), f(4), f(5));
                at += 6;
                break;
            case kPathBezier:
                if (!has(8)) return;
                GdipAddPathBezier(out, f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7));
                at += 8;
                break;
            case kPathPolyline:
            case kPathPolygon: {
                if (!has(1)) return;
                // The count is checked while still a double, as converting a huge value or a NaN
                // to an integer is undefined. With 8 numbers left, the count takes one and 7 / 2 =
                // 3.5 allows up to 3 points.
                const double n = numbers[at];
                // A count that is no count, or more points than numbers left, ends the replay.
                if (!(n >= 0) || n > static_cast<double>(available - at - 1) / 2) return;
                const int64_t count = static_cast<int64_t>(n);
                ++at;
                points.resize(static_cast<size_t>(count));
                for (int64_t k = 0; k < count; ++k)
                    points[k] = GpPointF{f(2 * k), f(2 * k + 1)};
                at += 2 * count;
                // A count of zero is valid: it uses up its own number and adds nothing.
                if (count > 0) {
                    if (command == kPathPolyline)
                        GdipAddPathLine2(out, points.data(), static_cast<INT>(count));
                    else
                        GdipAddPathPolygon(out, points.data(), static_cast<INT>(count));
                }
                break;
            }
            case 7:
                GdipClosePathFigure(out);
                // This works on the whole path gathered so far, not only on the last figure: GDI+
                // flattens it and replaces it with its outline. Commands that follow add to that
                // result.
                GdipWindingModeOutline(out, nullptr, 0.25f);
                break;
            // An unknown command is skipped without using up numbers, so the commands after it
            // read from the same place.
            default:
                break;
        }
    }
    // A dimension of 0 marks a matrix that was not set. The transform comes last so that it covers
    // the figures of all commands.
    if (path->transform.nDimension != 0 && !path->transform.bIsIdentity()) {
        CGdipMatrixHandle m(path->transform);
        if (m.hGet()) GdipTransformPath(out, m.hGet());
    }
}

void CDrawContextGdiPlus::DrawPathOutline(const CDrawPen* pen, const CDrawPath* path) {
    if (path == nullptr) return;
    CGdipDrawScope scope(this, pen, false);
    CGdipPathHandle gdipPath;
    // The path is replayed only once there is a graphics and a pen that draws.
    if (scope.pGraphics() == nullptr || !scope.bPenDraws() || gdipPath.hGet() == nullptr) return;
    BuildGdipPath(path, gdipPath.hGet());
    scope.Check(GdipDrawPath(scope.pGraphics(), scope.pPen(), gdipPath.hGet()));
}

void CDrawContextGdiPlus::DrawPathFilled(const CPathPaint* paint, const CDrawPath* path) {
    if (paint == nullptr || path == nullptr || pGetGraphics() == nullptr) return;
    CGdipPathHandle gdipPath;
    if (gdipPath.hGet() == nullptr) return;
    BuildGdipPath(path, gdipPath.hGet());
    GpRectF bounds{};
    GdipGetPathWorldBounds(gdipPath.hGet(), &bounds, nullptr, nullptr);
    if (bounds.Width < 0.3f || bounds.Height < 0.3f) {
        // A path too thin to fill stays visible as a hairline.
        CDrawPen hairline(CDrawPen::kSolid, 0, &paint->colour);
        hairline.nAlpha = 255;
        hairline.nAntiAlias = paint->nAntiAlias;
        // This opens and closes a draw scope of its own, which is why it comes before the scope
        // for the fill.
        DrawPathOutline(&hairline, path);
    }
    CGdipDrawScope scope(this, nullptr, paint->nAntiAlias != 0);
    if (scope.pGraphics() == nullptr) return;
    if (paint->nKind == CPathPaint::kSolid)
        return FillSolid(scope.pGraphics(), gdipPath.hGet(),
                         nGdipFillColour(paint->colour, paint->nAlpha));
    CGdipMatrixHandle m;
    if (m.hGet() == nullptr) return;
    if (paint->nUnits == 1) {
        // Units of 1 mean fractions of the path's bounds. With bounds at (10,20), 200 wide and 100
        // high, (0,0) maps to (10,20) and (0.5,0.5) to (110,70). Bounds without width or height
        // make the matrix flat, and the fillers then use the end colour.
        GdipSetMatrixElements(m.hGet(), bounds.Width, 0, 0, bounds.Height, bounds.X, bounds.Y);
    }
    if (paint->transform.nDimension != 0) {
        CGdipMatrixHandle gradient(paint->transform);
        // Prepended, so the paint's own transform acts first, still in the paint's units, and the
        // mapping onto the bounds comes after it.
        if (gradient.hGet()) GdipMultiplyMatrix(m.hGet(), gradient.hGet(), MatrixOrderPrepend);
    }
    // Any kind other than solid and linear is filled as radial.
    if (paint->nKind == CPathPaint::kLinear)
        FillPathLinear(scope.pGraphics(), *paint, gdipPath.hGet(), m.hGet());
    else
        FillPathRadial(scope.pGraphics(), *paint, gdipPath.hGet(), m.hGet());
}

CIntRect* CDrawContextGdiPlus::GetPathBounds(CIntRect* out, const CDrawPath* path,
                                             const CMatrix* matrix) {
    // Past this test the result is set to an empty rectangle, which is what the caller gets for a
    // null path.
    if (out == nullptr) return out;
    *out = CIntRect{};
    CGdipPathHandle gdipPath;
    if (path == nullptr || gdipPath.hGet() == nullptr) return out;
    BuildGdipPath(path, gdipPath.hGet());
    GpRectF bounds{};
    if (matrix != nullptr && matrix->nDimension != 0) {
        CGdipMatrixHandle m(*matrix);
        // The matrix affects only the measuring; the path itself keeps its coordinates.
        GdipGetPathWorldBounds(gdipPath.hGet(), &bounds, m.hGet(), nullptr);
    } else {
        GdipGetPathWorldBounds(gdipPath.hGet(), &bounds, nullptr, nullptr);
    }
    // Halves go up on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2. Position and size are
    // rounded separately, so x 0.4 with width 10.4 gives 0 and 10, although the right edge at 10.8
    // is nearer to 11.
    auto round = [](REAL v) { return static_cast<int32_t>(std::floor(v + 0.5)); };
    *out = CIntRect{round(bounds.X), round(bounds.Y), round(bounds.Width), round(bounds.Height)};
    return out;
}
