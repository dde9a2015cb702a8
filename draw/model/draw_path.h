// CDrawPath: a back-end-neutral path, a list of commands with the numbers each takes, that
// every drawing context replays. Arcs are in degrees from the positive x axis toward
// positive y: clockwise on screen.
#pragma once

#include <cstdint>

#include "draw/model/dbl_point.h"
#include "draw/model/matrix.h"
#include "draw/model/rects.h"
#include "foundation/grow_array.h"

class CDblPointList;

// Command codes and the numbers each appends to the coordinate list.
enum EPathCommand : int32_t {
    kPathStartFigure = 0,  // none; ends an open figure without closing it
    kPathClose = 1,        // none
    kPathLine = 2,         // x1, y1, x2, y2
    kPathArc = 3,          // x, y, width, height of the ellipse's box, start, sweep (degrees)
    kPathBezier = 4,       // x0, y0, x1, y1, x2, y2, x3, y3
    kPathPolyline = 5,     // n, then n pairs x, y
    kPathPolygon = 6,      // n, then n pairs x, y (closed)
};

enum EPathFillMode : int32_t {
    kFillAlternate = 0,
    kFillWinding = 1,  // other values leave the back-end's default
};

class CDrawPath {
public:
    CXGrowArray commands{sizeof(int32_t), 20};  // int32 command codes
    CXGrowArray coordinates{sizeof(double), 40};
    int32_t nReserved = 200;  // not copied by Assign
    int32_t nFillMode = kFillAlternate;
    CMatrix transform;

    CDrawPath();
    ~CDrawPath() = default;
    CDrawPath(const CDrawPath&) = delete;
    CDrawPath& operator=(const CDrawPath&) = delete;

    // Copies both lists, the fill mode and the transform. False when memory ran out (this
    // path is then empty).
    bool Assign(const CDrawPath& other);

    // Each appends its command and its numbers; when memory runs out nothing is appended.
    // A builder starts a new figure by appending kPathStartFigure to the commands itself.
    void AddClose();
    void AddLine(double x1, double y1, double x2, double y2);
    void AddArc(double x, double y, double width, double height, double start, double sweep);
    void AddBezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                   double y3);
    // A null point array with n > 0, or n < 0, appends nothing.
    void AddPolyline(const CDblPoint* points, int32_t n);
    void AddPolygon(const CDblPoint* points, int32_t n);
    // A polygon of the four corners, clockwise on screen from (x, y).
    void AddRectangle(const CDblRect* rect);
    void AddRectangleInt(const CIntRect* rect);
    // Quarter ellipses rx wide and ry high at the corners, joined by lines where the sides
    // are longer than the corners, clockwise from the top edge; then closed.
    void AddRoundRect(const CIntRect* rect, double rx, double ry);

    int32_t nGetCommandCount() const { return commands.nGetCount(); }
    int32_t nGetCommand(int32_t index) const;  // -1 outside the list
    int32_t nGetCoordinateCount() const { return coordinates.nGetCount(); }
    const double* pGetCoordinates() const { return coordinates.pAt<double>(0); }

private:
    bool bAppend(int32_t command, const double* numbers, int32_t count);
    void AddPoints(int32_t command, const CDblPoint* points, int32_t n);
};

// Appends to `list` (given empty) the Bezier points of the arc of the ellipse in the box
// from `start` sweeping `sweep` degrees: consecutive cubic segments of four points each, a
// segment's end being the next one's start. No points for a sweep of 0 (or 720), nor for
// numbers that are not finite.
void AddArcAsBeziers(double left, double top, double right, double bottom, CDblPointList* list,
                     double start, double sweep);
