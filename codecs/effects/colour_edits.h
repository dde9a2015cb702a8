// Colour edits of whole views, in place. The views must pass bIsEffectsView.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"
#include "draw/pixel_buffer_view.h"

// Blue, green and red become 255 minus themselves; alpha kept.
void InvertPixels(CPixelBufferView& view);
// Every alpha becomes trunc(alpha x factor), kept to 0..255 (NaN counts as 0).
void MultiplyAlphaPixels(CPixelBufferView& view, double factor);
// Blue, green and red of every pixel (with `opaqueOnly`, of pixels of alpha 255) become the
// Windows colour's; alpha kept.
void SetPixelsColour(CPixelBufferView& view, ColourValue colour, bool opaqueOnly);
// `other` over `view` at `opacity` from their top-left corners (see bMixBitmap).
void MixPixels(CPixelBufferView& view, const CPixelBufferView& other, float opacity,
               bool keepAlpha);
