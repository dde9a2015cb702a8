// The offscreen drawing contexts of the Image value.
#pragma once

#include <cstdint>

class IDrawContext;

// A new GDI+ context (one reference) on a width x height bitmap: a 24-bit GDI bitmap for an
// opaque background, else a 32-bit ARGB GDI+ bitmap. Null when no such bitmap can be made.
IDrawContext* pNewImageBitmapContext(int32_t width, int32_t height, bool opaque);
