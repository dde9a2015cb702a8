// The stand-in's image decoders: each reads one file format from memory into frames of a
// pixel format bitmaps keep, with the property items the format carries. A decoder answers
// Ok with at least one whole frame, or a failure with nothing made.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdiplus/gdiplus_objects.h"

namespace qx::gdip {

using ByteSpan = std::span<const uint8_t>;

struct DecodedImage {
    GUID rawFormat = ImageFormatUndefined;
    GUID frameDimension = FrameDimensionPage;
    std::vector<FrameData> frames;
    std::vector<PropertyData> properties;
    REAL dpiX = 96;
    REAL dpiY = 96;
    UINT flags = 0;
};

// Frames beyond this many bytes (a 32-bit frame of 134 million pixels) are refused before
// anything is allocated, as are files and frame sets beyond a few of them.
inline constexpr int64_t kLargestFrame = int64_t{1} << 29;

// Sizes a frame's zeroed pixels: InvalidParameter for an empty or negative size, OutOfMemory
// beyond kLargestFrame or when memory runs out.
GpStatus AllocateFrame(int64_t width, int64_t height, PixelFormat format, FrameData& frame);

// Sniffs the format from the first bytes; an unknown or vector stream is UnknownImageFormat.
GpStatus DecodeImage(ByteSpan data, DecodedImage& image);

GpStatus DecodeBmp(ByteSpan data, DecodedImage& image);
GpStatus DecodePng(ByteSpan data, DecodedImage& image);
GpStatus DecodeJpeg(ByteSpan data, DecodedImage& image);
GpStatus DecodeGif(ByteSpan data, DecodedImage& image);
GpStatus DecodeTiff(ByteSpan data, DecodedImage& image);
GpStatus DecodeIco(ByteSpan data, DecodedImage& image);

// A grey ramp of 2^bits entries, as GDI+ gives greyscale pixels.
std::vector<ARGB> GreyPalette(int bits);

// Appends a property item of one type from raw bytes already in this machine's order.
void AddProperty(std::vector<PropertyData>& items, PROPID id, WORD type, const void* value,
                 size_t bytes);

}  // namespace qx::gdip
