// Drawing figures on a DC with its pen and brush, by GDI's pixel rules. Figures are in device
// coordinates where a vertex (x, y) names pixel (x, y): one-pixel pens walk from vertex to
// vertex leaving out each segment's last pixel, wide pens are stroked centred on the pixel
// centres, and fills cover the pixels whose top-left corner region lies inside the figure,
// which leaves out the right and bottom edge of a shape.
#pragma once

#include <vector>

#include "platform/raster/shape_raster.h"
#include "platform/win32/gdi_dc.h"

namespace qx::gdi {

struct PenDraw {
    bool null = true;
    bool wide = false;  // stroked by the renderer (geometric, or wider than a pixel)
    bool insideFrame = false;
    double width = 1;  // device pixels
    uint32_t ink = 0;
    uint32_t gap = 0;
    bool gapsDrawn = false;    // styled cosmetic pens on an opaque background
    std::vector<int> pattern;  // on, off, ... pixel counts of a styled cosmetic pen
    raster::StrokeStyle stroke;
};

PenDraw ResolvePen(const DcObject& dc);

// Outlines `figures` with the DC's pen.
void StrokeFigures(DcObject& dc, const std::vector<raster::Figure>& figures);
// Fills `figures` with the DC's brush (when `fill`) and outlines them with its pen (when
// `outline`); the fill leaves the outline's pixels alone.
void FillFigures(DcObject& dc, const std::vector<raster::Figure>& figures, raster::FillRule rule,
                 bool fill, bool outline);
// The fill of the DC's brush over `area` (device coordinates).
void FillWithBrush(DcObject& dc, const raster::Region& area, const BrushObject* brush);

raster::FillRule DcFillRule(const DcObject& dc);

// Where the DC may draw, in its device coordinates, as a box to bound rasterization.
raster::Box DrawLimit(const DcObject& dc);

}  // namespace qx::gdi
