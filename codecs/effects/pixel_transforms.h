// Geometric and colour transforms of whole pixel views: flips, rotation into a destination
// view, bilinear sampling and the hue, saturation and lightness shift. Points count from the
// top. Status codes: 0 done, 2 bad argument.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"
#include "draw/model/dbl_point.h"
#include "draw/pixel_buffer_view.h"
#include "platform/win32/gdi_types.h"

// Mirrors the view in place: kind 1 vertical (rows swapped), 2 horizontal, 3 both (a point
// reflection). 2 without data or with a view that cannot be worked on; other kinds do nothing.
int32_t nFlipPixels(CPixelBufferView* view, int32_t kind);

// Fills the destination (whose size must be the box's) with the source rotated by
// `angleDegrees` about `centre`: destination pixel (j, i) stands for the point (j + left,
// i + top); `offset` {first, second} shifts the source position up and left. Positions outside
// the source take `background` (null: zero bytes). Mode 0 nearest, 1 bilinear. 2 for a NaN or
// infinite angle.
int32_t nRotatePixels(const RECT* box, CDblPoint centre, const PackedColour* background,
                      double angleDegrees, int32_t mode, POINT offset,
                      const CPixelBufferView* source, CPixelBufferView* destination);

// The destination pixel at `to` interpolated from the four source neighbours (top-left,
// top-right, bottom-left, bottom-right) at the position (x, y). When a neighbour lies outside
// the source the top-left one is copied. Blue, green and red are truncated weighted sums;
// alpha too when both views have it, else 255 in a destination with alpha.
void SampleBilinear(const CPixelBufferView& source, CPixelBufferView& destination, double x,
                    double y, POINT to, POINT topLeft, POINT topRight, POINT bottomLeft,
                    POINT bottomRight);

// The source resampled over the whole destination: destination pixel (j, i) is SampleBilinear
// at (j x source width / width, i x source height / height) from its truncation and the next
// pixel right and down (the last ones at the edges). Nothing for views that cannot be worked
// on or an empty source.
void ResampleBilinear(const CPixelBufferView& source, CPixelBufferView& destination);

// Shifts hue (degrees), saturation and lightness (percent) of every pixel; alpha kept.
void ShiftHslPixels(CPixelBufferView* view, int32_t hue, int32_t saturation, int32_t lightness);
