// One function per file format, writing frames into a file's bytes.
#pragma once

#include "platform/gdiplus/image_encoders.h"

namespace qx::gdip {

GpStatus EncodeBmp(const EncodeInput& input, std::vector<uint8_t>& out);
GpStatus EncodePng(const EncodeInput& input, std::vector<uint8_t>& out);
GpStatus EncodeJpeg(const EncodeInput& input, std::vector<uint8_t>& out);
GpStatus EncodeGif(const EncodeInput& input, std::vector<uint8_t>& out);
GpStatus EncodeTiff(const EncodeInput& input, std::vector<uint8_t>& out);

// A frame's pixel as straight ARGB (palettes and premultiplied pixels resolved).
ARGB FramePixel(const FrameData& frame, int x, int y);

}  // namespace qx::gdip
