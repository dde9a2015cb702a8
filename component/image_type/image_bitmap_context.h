// The offscreen drawing contexts of the Image value.
#pragma once

#include <cstdint>

class IDrawContext;

// A new context (one reference) on a width x height bitmap: 24 bits for an opaque background,
// else 32 bits with alpha (GDI+ ARGB, or the GDI 32-bit DIB with alpha when GDI+ cannot make
// one). Null when no such bitmap can be made.
IDrawContext* pNewImageBitmapContext(int32_t width, int32_t height, bool opaque);
