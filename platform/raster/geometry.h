// Device-space geometry shared by the shape calls: figures (open or closed polylines), the
// flattening of Bezier curves and elliptic arcs, and GDI's one-pixel line walk.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/raster/region.h"

namespace qx::raster {

struct PointD {
    double x = 0;
    double y = 0;
};

struct Figure {
    std::vector<PointD> points;
    bool closed = false;
};

// Appends the points of the cubic Bezier p0..p3 after p0 (p3 last).
void FlattenBezier(PointD p0, PointD p1, PointD p2, PointD p3, std::vector<PointD>* out);

// An ellipse centred on (cx, cy) with radii (rx, ry); angles in radians, counter-clockwise as
// seen on the screen (y grows downwards), 0 along +x.
struct Ellipse {
    double cx = 0;
    double cy = 0;
    double rx = 0;
    double ry = 0;

    PointD At(double angle) const;
    // The angle of the point where the ray from the centre through `p` meets the ellipse.
    double AngleTowards(PointD p) const;
    // Appends points from `start` sweeping `sweep` radians (negative: clockwise), both ends
    // included.
    void AppendArc(double start, double sweep, std::vector<PointD>* out) const;
};

// Walks GDI's one-pixel line from (x0, y0) towards (x1, y1), leaving out the last pixel, and
// calls plot(x, y, step) for each pixel inside `limit`; step counts pixels from the start.
void WalkLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const Box& limit,
              const std::function<void(int, int, int64_t)>& plot);

}  // namespace qx::raster
