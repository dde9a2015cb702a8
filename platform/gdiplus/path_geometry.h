// Figures GDI+ paths are made of: arcs and ellipses as Bezier curves, cardinal splines, and
// the flattening of a path into device-space polylines.
#pragma once

#include <vector>

#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/raster/geometry.h"

namespace qx::gdip {

// Appends points (and their types) to a path; `startFigure` begins a new figure first.
class PathBuilder {
public:
    explicit PathBuilder(PathImpl& path) : path_(path) {}
    void Point(double x, double y, BYTE type);
    // A line to (x, y), or the figure's start when a new figure is due.
    void LineTo(double x, double y);
    void Bezier(double x1, double y1, double x2, double y2, double x3, double y3);
    // The elliptical arc in the box, angles in degrees clockwise from +x; its start joins
    // the figure with a line.
    void Arc(double x, double y, double w, double h, double start, double sweep);
    // A cardinal spline through the points with `tension` (0.5 by default).
    void Curve(const std::vector<GpPointF>& points, double tension, bool closed);
    void Close();
    void StartFigure() { path_.startFigure = true; }

private:
    PathImpl& path_;
};

PathData RectanglePath(const GpRectF& rect);
// Polylines of every figure, transformed by `m` and moved by `offset`.
std::vector<raster::Figure> FlattenFigures(const PathData& path, const Affine& m, double offset);
// The path with its curves replaced by lines.
PathData FlattenPath(const PathData& path, const Affine& m);
// Dash and gap lengths in pen widths.
std::vector<REAL> DashPattern(const PenImpl& pen);
// Bounds of the path's points under `m`.
GpRectF PathBounds(const PathData& path, const Affine& m);

}  // namespace qx::gdip
