// Where shapes are built: in device pixels when the DC's transform keeps rectangles upright
// (so boxes snap to whole pixels), else in logical units mapped point by point.
#pragma once

#include "platform/win32/gdi_dc.h"

namespace qx::gdi {

struct ShapeSpace {
    Matrix toDevice;  // identity when the shape is built in device pixels
    // The shape's box in pixel-index terms: (x0, y0) and (x1, y1) are its first and last pixel.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;

    raster::PointD Map(raster::PointD p) const { return toDevice.Apply(p.x, p.y); }
    raster::Figure MapFigure(raster::Figure figure) const {
        for (raster::PointD& p : figure.points)
            p = Map(p);
        return figure;
    }
};

// The space of the box (left, top, right, bottom), which excludes its right and bottom edge.
ShapeSpace BoxSpace(const DcObject& dc, int left, int top, int right, int bottom);
// A logical point in the space of `space`.
raster::PointD InSpace(const DcObject& dc, const ShapeSpace& space, int x, int y);

}  // namespace qx::gdi
