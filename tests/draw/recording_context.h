// Test helper: a GDI context that writes down the drawing and clipping calls the border
// renderer makes (which slot, with which rectangle, pen and paint) and then draws them.
#pragma once

#include <string>
#include <vector>

#include "draw/model/draw_path.h"
#include "draw/model/path_paint.h"
#include "tests/draw/gdi_canvas.h"

namespace qx_test {

// One recorded call. Which fields are filled depends on the method named in it; the others keep
// their defaults, so a test should look only at those that belong to that name.
struct STCall {
    std::string name;
    CIntRect rect;
    CDblRect box;
    // Stays -1 when the call had no pen, as does the style.
    int32_t penWidth = -1;
    int32_t penStyle = -1;
    // Comes from the pen, but a brush passed to DrawRectFilled replaces it, and DrawPathFilled
    // stores the paint's colour.
    ColourValue colour;
    // Holds the two ends of a segment, the vertices of a polyline, or for rounded rectangles a
    // single point with the corner width and height.
    std::vector<POINT> points;
    // Set only by DrawPathFilled.
    int32_t paintKind = -1;
    std::vector<STGradientStop> stops;
    CDblRect paintLine;               // x1, y1, x2, y2 of a linear paint
    std::vector<double> coordinates;  // of a path
};

// Each override records first and then runs the base version through Forward, so the drawing still
// happens. Arguments are copied, which lets tests inspect them after the caller's pens, paints and
// paths are gone.
class CRecordingContext final : public CDrawContextGdi {
public:
    CRecordingContext() : CDrawContextGdi(nullptr) {}

    // In the order the calls were made. Tests may clear it between steps.
    std::vector<STCall> calls;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const STCall& call : calls)
            names.push_back(call.name);
        return names;
    }
    int32_t nCount(const std::string& name) const {
        int32_t n = 0;
        for (const STCall& call : calls)
            n += call.name == name ? 1 : 0;
        return n;
    }
    // Returns null when no call has that name. The pointer leads into calls, so further recording
    // can invalidate it.
    const STCall* pFirst(const std::string& name) const {
        for (const STCall& call : calls) {
            if (call.name == name) return &call;
        }
        return nullptr;
    }

    void DrawLineSegment(const CDrawPen* pen, const POINT* from, const POINT* to) override {
        STCall& call = Add("DrawLineSegment", pen);
        // The entry is completed before forwarding, while the reference returned by Add is sure to
        // be valid.
        call.points = {*from, *to};
        Forward([&] { CDrawContextGdi::DrawLineSegment(pen, from, to); });
    }
    void DrawRectOutline(const CDrawPen* pen, const CIntRect* rect) override {
        Add("DrawRectOutline", pen).rect = *rect;
        Forward([&] { CDrawContextGdi::DrawRectOutline(pen, rect); });
    }
    void DrawRectFilled(const CDrawBrush* brush, const CDrawPen* pen,
                        const CIntRect* rect) override {
        STCall& call = Add("DrawRectFilled", pen);
        call.rect = *rect;
        // The brush may be null, in which case the pen's colour stays recorded.
        if (brush != nullptr) call.colour = brush->colour;
        Forward([&] { CDrawContextGdi::DrawRectFilled(brush, pen, rect); });
    }
    void FillRectGradient(const CGradientDesc* gradient, const CIntRect* rect) override {
        Add("FillRectGradient", nullptr).rect = *rect;
        Forward([&] { CDrawContextGdi::FillRectGradient(gradient, rect); });
    }
    void DrawEllipseOutline(const CDrawPen* pen, const CDblRect* box) override {
        Add("DrawEllipseOutline", pen).box = *box;
        Forward([&] { CDrawContextGdi::DrawEllipseOutline(pen, box); });
    }
    void ClipToRect(const CIntRect* rect, int32_t mode) override {
        // The clip mode is passed on but not recorded, here and in the other clipping calls.
        Add("ClipToRect", nullptr).rect = *rect;
        Forward([&] { CDrawContextGdi::ClipToRect(rect, mode); });
    }
    void DrawRoundRectOutline(const CDrawPen* pen, const CIntRect* rect, int32_t corner) override {
        STCall& call = Add("DrawRoundRectOutline", pen);
        call.rect = *rect;
        // The single corner size is stored as both width and height, in the same form as
        // ClipToRoundRectXY uses.
        call.points = {POINT{corner, corner}};
        Forward([&] { CDrawContextGdi::DrawRoundRectOutline(pen, rect, corner); });
    }
    void DrawPathOutline(const CDrawPen* pen, const CDrawPath* path) override {
        Add("DrawPathOutline", pen);
        Forward([&] { CDrawContextGdi::DrawPathOutline(pen, path); });
    }
    void DrawPathFilled(const CPathPaint* paint, const CDrawPath* path) override {
        STCall& call = Add("DrawPathFilled", nullptr);
        call.paintKind = paint->nKind;
        call.colour = paint->colour;
        call.paintLine = CDblRect{paint->dX1, paint->dY1, paint->dX2, paint->dY2};
        // Stops are copied one by one because the paint need not outlive the call.
        for (int32_t i = 0; i < paint->nGetStopCount(); ++i)
            call.stops.push_back(*paint->pGetStop(i));
        Forward([&] { CDrawContextGdi::DrawPathFilled(paint, path); });
    }
    void DrawPolylineOutline(const CDrawPen* pen, const POINT* points, int32_t count) override {
        Add("DrawPolylineOutline", pen).points.assign(points, points + count);
        Forward([&] { CDrawContextGdi::DrawPolylineOutline(pen, points, count); });
    }
    void ClipToPath(const CDrawPath* path, int32_t mode) override {
        const double* numbers = path->pGetCoordinates();
        // Keeps the coordinates but not the path's commands, so a test can compare positions, not
        // segment types.
        Add("ClipToPath", nullptr)
            .coordinates.assign(numbers, numbers + path->nGetCoordinateCount());
        Forward([&] { CDrawContextGdi::ClipToPath(path, mode); });
    }
    void ClipToRoundRectXY(const CIntRect* rect, int32_t cornerWidth, int32_t cornerHeight,
                           int32_t mode) override {
        STCall& call = Add("ClipToRoundRectXY", nullptr);
        call.rect = *rect;
        call.points = {POINT{cornerWidth, cornerHeight}};
        Forward([&] { CDrawContextGdi::ClipToRoundRectXY(rect, cornerWidth, cornerHeight, mode); });
    }

private:
    // Only the outermost call is written down, not those the context makes of itself.
    template <typename F>
    void Forward(F&& call) {
        // The base version may call other virtual methods, which arrive back in this class. The
        // raised depth makes Add send those to the scratch entry.
        ++m_nDepth;
        call();
        --m_nDepth;
    }

    // Starts an entry and returns it for the caller to complete. The reference is good only until
    // the next entry is appended.
    STCall& Add(const char* name, const CDrawPen* pen) {
        // Nested calls still get something to write to, so the overrides need no check of their
        // own; what lands there is never read.
        if (m_nDepth > 0) return m_scratch;
        STCall call;
        call.name = name;
        if (pen != nullptr) {
            call.penWidth = pen->nWidth;
            call.penStyle = pen->nStyle;
            call.colour = pen->colour;
        }
        calls.push_back(call);
        return calls.back();
    }

    int32_t m_nDepth = 0;
    STCall m_scratch;
};

// A white 24-bit GDI bitmap with a recording context attached.
class RecordingCanvas : public GdiCanvas {
public:
    RecordingCanvas(int32_t width, int32_t height)
        : GdiCanvas(width, height, 1, new CRecordingContext()),
          recorder(static_cast<CRecordingContext*>(context)) {}

    // The same object as the base class's context. The cast is valid because the constructor
    // created it as a CRecordingContext, and the base is initialised before this member reads it.
    CRecordingContext* recorder;
};

}  // namespace qx_test
