// Offscreen drawing for the image functions: a bitmap context of a size, and what was drawn on
// a context taken as a picture.
#pragma once

#include <cstdint>

class CPicture;
class IDrawContext;

// A new context (one reference) on a width x height bitmap: 24 bits when `opaque`, else 32 bits
// with alpha. Null when no such bitmap can be made.
IDrawContext* pNewOffscreenContext(int32_t width, int32_t height, bool opaque);
// Whether the picture's pixels carry an alpha channel worth keeping. An opaque picture drawn
// where it covers a whole bitmap is drawn on an opaque one: drawn with GDI onto a bitmap with
// alpha it would leave every pixel transparent.
bool bPictureHasAlpha(CPicture* picture);
// A new picture (one reference) of the context's surface as drawn so far, or null.
CPicture* pSnapshotOfContext(IDrawContext* context);
