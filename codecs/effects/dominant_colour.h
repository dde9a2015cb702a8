// The dominant colour of a view: the founding colour of the largest cluster of sampled colours.
#pragma once

#include "draw/model/colour.h"
#include "draw/pixel_buffer_view.h"

// Samples about 20 x 20 pixels (every max(1, height / 20)-th storage row and every
// max(1, width / 20)-th column), skipping pixels of alpha below 128; colours join the first
// cluster founded by a colour within squared RGB distance 2500, in the order of their first
// sample. The Windows colour founding the largest cluster (the earliest among equals), or
// kColourNotGiven when nothing was sampled.
ColourValue nDominantColourOf(const CPixelBufferView& view);
