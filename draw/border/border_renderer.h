// CBorderRenderer: draws a border around a rectangle on any drawing context, clips a context to
// a border's outer edge and fills inside it. A simple strategy uses the context's rectangle,
// line and polyline primitives; a uniform border around an ellipse is one ellipse outline; the
// general strategy fills a ring path piece by piece under clips, with colour blends at the
// corners and dashes carried from one piece to the next. Lives for one call.
#pragma once

#include <cstdint>

#include "draw/border/dash_stepper.h"
#include "draw/model/draw_path.h"
#include "draw/model/rects.h"
#include "platform/win32/gdi_types.h"

class CDrawPen;
class CGradientDesc;
class CPathPaint;
class IBorderUnits;
class IDrawContext;
class IRoundBorder;
struct STBorderSide;
struct STBorderCorner;

class CBorderRenderer {
public:
    enum EStrategy : int32_t { kSimple = 0, kGeneral = 1, kEllipse = 2 };

    // Null units: lengths are device pixels already.
    CBorderRenderer(const IRoundBorder* border, IBorderUnits* units);
    CBorderRenderer(const CBorderRenderer&) = delete;
    CBorderRenderer& operator=(const CBorderRenderer&) = delete;

    void Draw(IDrawContext* context, const CDblRect* rect);
    void ClipTo(IDrawContext* context, const CDblRect* rect);
    // The strategy Draw takes for the rectangle (after the set-up).
    int32_t nStrategyFor(const CDblRect* rect);

private:
    enum { kTop, kLeft, kBottom, kRight };
    enum { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
    struct STRadii {
        double v = 0.0;
        double h = 0.0;
    };

    void SetUp(const CDblRect& rect);
    int32_t nChooseStrategy() const;
    void AddOuterOutline(CDrawPath& path) const;
    void AddInnerOutline(CDrawPath& path) const;
    bool bSideVisible(int32_t side) const;
    bool bSamePaint(int32_t a, int32_t b) const;
    CDrawPen MakePen(int32_t side, bool flag) const;

    void DrawSimple(IDrawContext* context);
    void DrawEllipse(IDrawContext* context);
    void DrawGeneral(IDrawContext* context);
    void DrawSidePiece(IDrawContext* context, int32_t side);
    void DrawCornerPiece(IDrawContext* context, int32_t corner);
    void DrawSquareCorner(IDrawContext* context, int32_t corner);
    void FillRing(IDrawContext* context, const CDblRect* clip, const CPathPaint& paint,
                  bool onePixel);

    const IRoundBorder* m_pBorder;
    IBorderUnits* m_pUnits;
    bool m_bRounded = false;
    double m_thickness[4] = {};  // top, left, bottom, right
    STRadii m_radii[4];          // top-left, top-right, bottom-left, bottom-right
    const STBorderSide* m_sides[4] = {};
    const STBorderCorner* m_corners[4] = {};
    CDblRect m_rect;
    CDrawPath m_ring;
    CDrawPath m_outline;
    CDashStepper m_stepper;
};

// The border services' operations on a rectangle taken as doubles.
void DrawBorder(IDrawContext* context, const CDblRect* rect, const IRoundBorder* border,
                IBorderUnits* units);
void ClipToBorder(const IRoundBorder* border, IDrawContext* context, const CDblRect* rect,
                  IBorderUnits* units);
// Fills the background (or the gradient, when given) inside the border, clipped to its outer
// edge when `clip` is set and some corner is rounded.
void FillInsideBorder(IDrawContext* context, const IRoundBorder* border, const RECT* rect,
                      IBorderUnits* units, bool clip, const CGradientDesc* gradient);
// {left, top, right - left, bottom - top}.
CDblRect DblRectFromRect(const RECT& rect);
