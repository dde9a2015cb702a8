// A border or a glow drawn into a view, in place.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"
#include "draw/pixel_buffer_view.h"

// `width` pixels of `colour` (pixel bytes; alpha 0 draws nothing), blended keeping alpha.
// Frame mode: rings along the edges, the outer one at 0.6 (1.0 for a width of 1), the next at
// 1.0, each further one losing 1 / width of the one before. Glow mode (a view with alpha whose
// top-left pixel is transparent, or `glow`): a glow fading over `width` pixels inside the
// figure, along its transparent areas and the view's edges. True when width is not above 0;
// false for a view without pixels.
bool bDrawBorderOnView(CPixelBufferView& view, PackedColour colour, int32_t width, bool glow);
