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
// Pixels whose blue, green and red are the Windows colour's get alpha 0 (views with alpha).
void ColourToTransparentPixels(CPixelBufferView& view, ColourValue colour);
// The pixel-order colour under the pixels (views with alpha; see bUnderlayColor).
void UnderlayPixels(CPixelBufferView& view, uint32_t colour, int32_t mode, int32_t threshold);
void SwapRedBluePixels(CPixelBufferView& view);
// Blue, green and red through trunc(brightness + 128 + (contrast + 100) / 100 x (c - 128)),
// held to 0..255.
void BrightnessContrastPixels(CPixelBufferView& view, int32_t brightness, int32_t contrast);
// The colour's hue and saturation, lightness `percentage` of the way from its own to the
// pixel's; each distinct pixel colour converted once.
void ColourizePixels(CPixelBufferView& view, ColourValue colour, int32_t percentage);
