// Rasterizing filled and stroked figures into regions, without antialiasing: a pixel belongs
// to a shape when its centre (x + 0.5, y + 0.5) does, so a polygon with integer vertices covers
// the pixels GDI fills. Only pixels inside `limit` are produced.
#pragma once

#include <functional>
#include <vector>

#include "platform/raster/geometry.h"
#include "platform/raster/region.h"
#include "platform/raster/scanline_fill.h"

namespace qx::raster {

struct StrokeStyle {
    enum class Cap { Round, Square, Flat };
    enum class Join { Round, Bevel, Miter };
    double width = 1;
    Cap cap = Cap::Round;
    Join join = Join::Round;
    double miterLimit = 10;
    std::vector<double> dashes;  // on, off, on, ... lengths; empty: solid
};

Region RasterizeFill(const std::vector<Figure>& figures, FillRule rule, const Box& limit);
// The pixels RasterizeFill gives, as disjoint one-row runs handed to `sink` instead of a
// region; false when the shape could not be rasterized.
bool RasterizeFillRuns(const std::vector<Figure>& figures, FillRule rule, const Box& limit,
                       const std::function<void(const Box&)>& sink);
Region RasterizeStroke(const std::vector<Figure>& figures, const StrokeStyle& style,
                       const Box& limit);

}  // namespace qx::raster
