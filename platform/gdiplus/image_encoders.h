// The stand-in's image encoders: BMP, JPEG, GIF, TIFF and PNG, each writing a file's bytes
// into memory from frames, and the multi-frame save a TIFF encoder keeps open across calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus_objects.h"

namespace qx::gdip {

enum class EncoderKind { Bmp, Jpeg, Gif, Tiff, Png };

struct EncoderEntry {
    EncoderKind kind;
    ImageCodecInfo info;  // strings and signatures point at static data
};
// The encoders in the order GdipGetImageEncoders lists them.
const std::vector<EncoderEntry>& Encoders();
const EncoderEntry* FindEncoder(const CLSID& clsid);

// What the caller's EncoderParameters ask.
struct EncoderSettings {
    int quality = 75;
    bool multiFrame = false;
    bool flush = false;
    bool framePage = false;
    bool lastFrame = false;
};
GpStatus ReadEncoderParameters(const EncoderParameters* parameters, EncoderSettings& settings);

// A bitmap's active frame as a whole frame of its own, rows top-down.
GpStatus SnapshotFrame(const BitmapImpl& bitmap, FrameData& frame);

struct EncodeInput {
    std::vector<FrameData> pages;  // one for every encoder but TIFF
    std::vector<PropertyData> properties;
    REAL dpiX = 96;
    REAL dpiY = 96;
    int quality = 75;
};
GpStatus Encode(EncoderKind kind, const EncodeInput& input, std::vector<uint8_t>& out);

// Where finished bytes go: a file replaced whole on success, or a stream at its position.
struct SaveTarget {
    std::string path;  // empty for a stream
    StreamRef stream;
};
GpStatus WriteTarget(const SaveTarget& target, const std::vector<uint8_t>& bytes);

struct SaveSession {
    EncoderKind kind = EncoderKind::Tiff;
    SaveTarget target;
    EncodeInput input;
};

}  // namespace qx::gdip
