// AlignBoxToAnchor: the origin to which the positions of a layout or run of a given size are
// added so that it stands at a point as an anchor code asks (code = 4 x horizontal part +
// vertical part; horizontal 0 left, 1 centre, 2 right; vertical 0 baseline at the point,
// 1 top, 2 middle, 3 bottom).
#pragma once

#include <cstdint>

#include "draw/model/dbl_point.h"

CDblPoint AlignBoxToAnchor(const CDblPoint& point, const double* ascent, double width,
                           double height, int32_t code);
