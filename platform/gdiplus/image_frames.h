// Turning decoded images into bitmaps and moving a bitmap between its frames.
#pragma once

#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/image_decoders/image_decoder.h"

namespace qx::gdip {

// A new bitmap showing the first frame of a decoded image.
GpStatus BitmapFromDecoded(DecodedImage&& decoded, BitmapImpl** out);

// Copies frame `index` into the bitmap's own pixels.
GpStatus ShowFrame(BitmapImpl& bitmap, UINT index);

// Reads a stream from its current position to its end (at most kLargestFrame bytes).
GpStatus ReadWholeStream(IStream* stream, std::vector<uint8_t>& bytes);

}  // namespace qx::gdip
