// Format sniffing and the helpers every decoder shares.
#include "platform/gdiplus/image_decoders/image_decoder.h"

#include <cstring>
#include <new>

#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

// Picks a decoder by a file's first bytes and supplies the helpers the decoders share. DecodeImage
// hands the whole buffer to the decoder whose signature matches, and that decoder sizes its pixels
// through AllocateFrame. The width bound there comes before the stride is worked out, and the
// limit is divided by the height rather than the stride multiplied, so no product overflows before
// it has been checked. The frame's size and format fields are set only once the pixels exist.
GpStatus AllocateFrame(int64_t width, int64_t height, PixelFormat format, FrameData& frame) {
    if (width <= 0 || height <= 0) return InvalidParameter;
    if (width > INT32_MAX / 64 || height > INT32_MAX) return OutOfMemory;
    const int64_t stride = DefaultStride(width, format);
    if (stride > kLargestFrame / height) return OutOfMemory;
    try {
        frame.pixels.assign(static_cast<size_t>(stride * height), 0);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    frame.width = static_cast<int>(width);
    frame.height = static_cast<int>(height);
    frame.format = format;
    frame.stride = static_cast<INT>(stride);
    return Ok;
}

// Needs at least 1 bit, since the divisor is count - 1. With 4 bits entry 5 becomes 5 * 255 / 15 =
// 85, and the last entry is always 255.
std::vector<ARGB> GreyPalette(int bits) {
    const int count = 1 << bits;
    std::vector<ARGB> palette(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint32_t v = static_cast<uint32_t>(i * 255 / (count - 1));
        palette[static_cast<size_t>(i)] = MakeArgb(255, v, v, v);
    }
    return palette;
}

// Keeps ids unique: an item whose id is already in the list takes the old one's place and
// position; only a new id goes to the end.
void AddProperty(std::vector<PropertyData>& items, PROPID id, WORD type, const void* value,
                 size_t bytes) {
    PropertyData item;
    item.id = id;
    item.type = type;
    const auto* p = static_cast<const uint8_t*>(value);
    item.value.assign(p, p + bytes);
    for (PropertyData& existing : items) {
        if (existing.id == id) {
            existing = std::move(item);
            return;
        }
    }
    items.push_back(std::move(item));
}

namespace {

bool StartsWith(ByteSpan data, const char* magic, size_t length) {
    return data.size() >= length && std::memcmp(data.data(), magic, length) == 0;
}

}  // namespace

GpStatus DecodeImage(ByteSpan data, DecodedImage& image) {
    GpStatus status = UnknownImageFormat;
    DecodedImage decoded;
    if (StartsWith(data, "BM", 2)) {
        status = DecodeBmp(data, decoded);
    } else if (StartsWith(data, "\x89PNG\r\n\x1a\n", 8)) {
        status = DecodePng(data, decoded);
    } else if (StartsWith(data, "\xFF\xD8\xFF", 3)) {
        status = DecodeJpeg(data, decoded);
    } else if (StartsWith(data, "GIF87a", 6) || StartsWith(data, "GIF89a", 6)) {
        status = DecodeGif(data, decoded);
    } else if (StartsWith(data, "II*\0", 4) || StartsWith(data, "MM\0*", 4)) {
        status = DecodeTiff(data, decoded);
    } else if (StartsWith(data, "\0\0\1\0", 4)) {
        status = DecodeIco(data, decoded);
    }
    // Anything else, SVG and metafiles included, is not a raster format GDI+ reads here.
    if (status == Ok) image = std::move(decoded);
    return status;
}

}  // namespace qx::gdip
