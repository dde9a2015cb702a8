// Recording into the DC's path between BeginPath and EndPath: the drawing calls add their
// figures (device coordinates) instead of drawing.
#pragma once

#include "platform/win32/gdi_dc.h"

namespace qx::gdi {

inline bool Recording(const DcObject& dc) {
    return dc.pathStatus == DcObject::PathStatus::Open;
}

// Starts a figure at `p`.
void PathMoveTo(DcObject& dc, raster::PointD p);
// Continues the open figure (or starts one at `from`) with `points`.
void PathLineTo(DcObject& dc, raster::PointD from, const std::vector<raster::PointD>& points);
// Adds a complete figure.
void PathAddFigure(DcObject& dc, raster::Figure figure);
void PathCloseFigure(DcObject& dc);

}  // namespace qx::gdi
