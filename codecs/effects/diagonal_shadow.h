// A diagonal inner shadow cast into a view, in place.
#pragma once

#include <cstdint>

#include "draw/pixel_buffer_view.h"

// Every pixel that counts (not transparent; with `spareBackground` not near the top-left
// pixel's colour) is darkened by eight samples up and to the left of it, in the pixel-order
// colour `colour`, blended at `opacity` keeping alpha. False when the scratch copy cannot be
// made, or with `spareBackground` for a view without pixels; the view is unchanged then.
bool bDiagonalShadowOnView(CPixelBufferView& view, uint32_t colour, float opacity,
                           bool spareBackground);
