// Box blur of a view in place: three box passes per direction, on premultiplied pixels when
// the view has alpha, approximating a Gaussian blur.
#pragma once

#include <cstdint>

#include "draw/pixel_buffer_view.h"

// The box size that stands for a Gaussian's standard deviation: floor(s x 1.88 + 0.5) kept to
// 2..10000, or 0 (no pass) for a deviation not above 0 or not a number.
uint32_t nGaussianBoxSize(double deviation);
// Blurs with box sizes `sizeX` and `sizeY` (0: no pass in that direction). Odd sizes run three
// centred boxes; even sizes a box shifted one way, one shifted the other way and a centred box
// one wider. False for negative sizes or when the scratch buffer cannot be had; the view is
// unchanged then.
bool bBoxBlurView(CPixelBufferView& view, int32_t sizeX, int32_t sizeY);
