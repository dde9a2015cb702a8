/*
 * Computes one scale from area and frame, and whole-pixel sides from it.
 */
#include "image/drawing/proportional_ratio.h"

#include <algorithm>
#include <cmath>

double dProportionalRatio(int32_t areaWidth, int32_t areaHeight, int32_t frameWidth,
                          int32_t frameHeight, bool larger, bool noEnlarge, double zoom) {
    if (frameWidth <= 0 || frameHeight <= 0) return 0.0;
    const double byHeight = double(areaHeight) / double(frameHeight);
    const double byWidth = double(areaWidth) / double(frameWidth);
    double ratio = larger ? std::max(byHeight, byWidth) : std::min(byHeight, byWidth);
    // A 100 x 100 frame fits 400 x 300 at 3.0; a zoom of 1.5 lowers that to 1.5.
    if (noEnlarge && zoom < ratio) ratio = zoom;
    return ratio;
}

int32_t nRatioSide(int32_t side, double ratio) {
    const double value = std::trunc(double(side) * ratio);
    // NaN fails both comparisons and gives 0 as well.
    return value >= 0 && value < 2147483647.0 ? static_cast<int32_t>(value) : 0;
}
