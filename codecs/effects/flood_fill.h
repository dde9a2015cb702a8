// Flood fill of a view in place.
#pragma once

#include "draw/model/colour.h"
#include "draw/pixel_buffer_view.h"
#include "platform/win32/gdi_types.h"

// Fills with `fill` (a Windows colour, opaque) the area around `seed` (from the top) that has
// the seed's colour; with `border`, line by line everything up to that colour. False when the
// seed lies outside or already has the fill colour, or when memory runs out on the way.
bool bFloodFillView(CPixelBufferView& view, const POINT& seed, ColourValue fill,
                    const ColourValue* border);
