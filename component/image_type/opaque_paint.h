// Painting a picture without alpha into an Image's 32-bit bitmap must leave it opaque, as
// drawing an image on an ARGB bitmap does. GDI leaves the alpha byte of what it paints at 0, so
// after a GDI paint the painted area is marked opaque here.
#pragma once

#include <cstdint>

class CPicture;
class IDrawContext;

// True when painting `picture` into `context` needs its area marked opaque afterwards: the
// picture has no alpha of its own and the context draws on 32-bit pixels the module can reach.
bool bNeedsOpaquePaint(CPicture* picture, IDrawContext* context);
// Sets the alpha byte of {0, 0, width, height} (top-left origin, cut to the bitmap) to 255.
void MarkPaintedAreaOpaque(IDrawContext* context, int32_t width, int32_t height);
