// The scale of the proportional display modes, shared by their drawing and by the query of
// the rectangle a mode fills, so that both always agree.
#pragma once

#include <cstdint>

// The smaller (or, with `larger`, the larger) of area / frame per side; with `noEnlarge` never
// above `zoom`. 0 for a frame side of 0 or less.
double dProportionalRatio(int32_t areaWidth, int32_t areaHeight, int32_t frameWidth,
                          int32_t frameHeight, bool larger, bool noEnlarge, double zoom);
// A frame side times the ratio, truncated; 0 when it does not fit.
int32_t nRatioSide(int32_t side, double ratio);
