// The bounding box of a rectangle rotated about a centre; the codec subsystem's rotation
// routines implement it.
#pragma once

#include <cstdint>

#include "draw/model/dbl_point.h"
#include "platform/win32/gdi_types.h"

// The box {min x', min y', max x', max y'} of the four corners of `rect` rotated by
// `angleDegrees` about `centre`, into `bounds`. 0; 2 when right < left or bottom < top; 3
// when `rect` or `bounds` is missing.
int32_t nRotatedBounds(const RECT* rect, RECT* bounds, double angleDegrees, CDblPoint centre);
