// What an image's display mode covers, for callers that place or invalidate the image: the
// rectangle its current frame fills (the same placement the drawing makes) and whether it
// covers an area completely.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class CImage;

// The part of the display rectangle, cut to the clip rectangle, that the frame fills; whether
// it is not empty. Stretched, tiled and unknown modes answer the whole display rectangle.
bool bGetDisplayRectForMode(CImage& image, RECT* rect);
// Whether drawing the image by its mode fills a width x height area: stretched and tiled
// modes do, natural sizes when the frame is at least that large, proportional modes never.
bool bCoversArea(CImage& image, int32_t height, int32_t width);
