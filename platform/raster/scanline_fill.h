// Filled polygons without antialiasing, rasterized row by row with no coverage mask: the same
// pixels as cairo's unantialiased fill of the same path (points rounded to 1/256 pixel, edges
// stepped exactly from row to row, each row sampled at its centre line).
#pragma once

#include <functional>
#include <vector>

#include "platform/raster/geometry.h"

namespace qx::raster {

enum class FillRule { EvenOdd, Winding };

// Hands the covered pixels of `figures` (every figure closed) to `sink` as disjoint one-row
// runs, rows top down, each left to right. `area` must hold the whole shape with a pixel to
// spare; coordinates are relative to its top left corner before they are rounded, as a mask
// placed there would take them. False, with nothing handed, when the shape is one the general
// rasterizer takes another way (only horizontal and vertical edges).
bool ScanFillRuns(const std::vector<Figure>& figures, FillRule rule, const Box& area,
                  const std::function<void(const Box&)>& sink);

}  // namespace qx::raster
