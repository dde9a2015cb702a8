/*
 * Shifts a copy of the point by the ascent, then back by the box's size.
 */
#include "draw/box_anchor.h"

CDblPoint AlignBoxToAnchor(const CDblPoint& point, const double* ascent, double width,
                           double height, int32_t code) {
    CDblPoint origin = point;
    if (code != 0 && code != 4 && code != 8 && ascent) origin.y += *ascent;
    if (code < 0 || code > 11) return origin;
    const int32_t vertical = code % 4;
    const int32_t horizontal = code / 4;
    // Code 7 splits into vertical 3 and horizontal 1: up by the height, left by half the width.
    if (vertical == 2) origin.y -= height / 2.0;
    if (vertical == 3) origin.y -= height;
    if (horizontal == 1) origin.x -= width / 2.0;
    if (horizontal == 2) origin.x -= width;
    return origin;
}
