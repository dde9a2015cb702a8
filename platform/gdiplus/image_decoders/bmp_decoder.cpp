// BMP files: the core, info, V4 and V5 headers; 1, 4, 8, 16, 24 and 32 bits uncompressed or
// with bit fields. Every offset and row is checked against the file before it is read.
#include <cstring>

#include "platform/gdiplus/image_decoders/image_decoder.h"
#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

namespace {

// Assembles the value byte by byte, so the result depends neither on the machine's byte order nor
// on the alignment of p: the bytes 78 56 34 12 give 0x12345678. Each byte is widened to unsigned
// before shifting, which keeps a high top byte out of a sign bit.
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A channel picked by a bit mask, scaled to 8 bits.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
    // An absent channel has a zero mask. Without this return the loop below would search for a set
    // bit that does not exist.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const uint32_t m = mask >> shift;
    const uint32_t v = (pixel & mask) >> shift;
    // Scales v from the range 0..m to 0..255, rounding to nearest by adding half of m. With mask
    // 0x07E0 the shift is 5 and m is 63, so v = 32 gives (8160 + 31) / 63 = 130. The product is
    // 64-bit because a mask wider than 24 bits could overflow 32.
    return static_cast<uint32_t>((uint64_t{v} * 255 + m / 2) / m);
}

constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

}  // namespace

GpStatus DecodeBmp(ByteSpan data, DecodedImage& image) {
    const size_t size = data.size();
    const uint8_t* file = data.data();
    // 14 bytes of file header plus the smallest info header, which also covers the two fields read
    // next.
    if (size < 14 + 12) return OutOfMemory;
    const uint32_t bitsOffset = Le32(file + 10);
    const uint32_t headerSize = Le32(file + 14);
    // Comparing with size - 14 instead of adding to headerSize avoids a wrap on a huge value. From
    // here on, headerSize bytes at h are known to lie in the file.
    if (headerSize < 12 || headerSize > size - 14) return OutOfMemory;
    const uint8_t* h = file + 14;
    int64_t width, height;
    uint32_t bpp, compression = kRgb, used = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    int64_t ppmX = 0, ppmY = 0;
    size_t paletteEntry = 4;
    if (headerSize == 12) {
        width = Le16(h + 4);
        height = static_cast<int16_t>(Le16(h + 6));
        bpp = Le16(h + 10);
        paletteEntry = 3;
    } else {
        if (headerSize < 40) return OutOfMemory;
        width = static_cast<int32_t>(Le32(h + 4));
        height = static_cast<int32_t>(Le32(h + 8));
        bpp = Le16(h + 14);
        compression = Le32(h + 16);
        ppmX = static_cast<int32_t>(Le32(h + 24));
        ppmY = static_cast<int32_t>(Le32(h + 28));
        used = Le32(h + 32);
        if (compression == kBitFields || compression == kAlphaBitFields) {
            // The masks follow a 40-byte header, or sit inside the larger ones.
            const size_t count = compression == kAlphaBitFields ? 4 : 3;
            if (headerSize >= 52) {
                // A 52-byte header has room for three masks, at 40, 44 and 48. The fourth ends at
                // byte 56, so the second condition stops the loop before reading past a shorter
                // header.
                for (size_t i = 0; i < count && 40 + 4 * i + 4 <= headerSize; ++i) {
                    masks[i] = Le32(h + 40 + 4 * i);
                }
            } else {
                if (14 + 40 + 4 * count > size) return OutOfMemory;
                for (size_t i = 0; i < count; ++i)
                    masks[i] = Le32(h + 40 + 4 * i);
            }
            // Headers of 56 bytes or more carry an alpha mask even when the compression value
            // promises only three masks.
            if (headerSize >= 56) masks[3] = Le32(h + 52);
        }
    }
    // A negative height marks rows stored top first. Both sizes are held in 64 bits, so negating
    // the lowest 32-bit value does not overflow.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0) return InvalidParameter;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) {
        return NotImplemented;  // run-length and embedded JPEG/PNG bodies
    }
    PixelFormat format = DibPixelFormat(bpp);
    if (format == 0) return OutOfMemory;
    if ((compression != kRgb) && bpp != 16 && bpp != 32) return OutOfMemory;
    const bool fields = compression != kRgb;
    if (fields) {
        // These two 16-bit layouts match a GDI+ format bit for bit, so their rows can be copied as
        // they are. Other masks are expanded to 32 bits a pixel in the row loop.
        if (bpp == 16 && masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F &&
            masks[3] == 0) {
            format = PixelFormat16bppRGB565;
        } else if (bpp == 16 && masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F &&
                   masks[3] == 0) {
            format = PixelFormat16bppRGB555;
        } else {
            format = masks[3] != 0 ? PixelFormat32bppARGB : PixelFormat32bppRGB;
        }
    }
    // The file's rows: 4-byte aligned, all present before anything is allocated.
    const int64_t rowBytes = ((width * bpp + 31) / 32) * 4;
    // Dividing the bytes left by the height avoids a multiplication that could overflow, and still
    // proves that rowBytes * height fits. For width 5 at 24 bits, rowBytes is (120 + 31) / 32 * 4
    // = 16. The offset must be tested first, since size - bitsOffset is unsigned.
    if (bitsOffset > size || rowBytes > static_cast<int64_t>(size - bitsOffset) / height) {
        return OutOfMemory;
    }
    std::vector<ARGB> palette;
    if (bpp <= 8) {
        const size_t most = size_t{1} << bpp;
        // Zero means a full table, and a count above what the depth can index is cut to that: 16
        // entries at 4 bits.
        size_t count = used == 0 || used > most ? most : used;
        const size_t at = 14 + headerSize + (headerSize == 40 && fields ? 12 : 0);
        if (at > size) return OutOfMemory;
        // A table cut short by the end of the file is accepted with the whole entries that remain.
        count = std::min(count, (size - at) / paletteEntry);
        if (count == 0) return OutOfMemory;
        palette.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* e = file + at + i * paletteEntry;
            palette[i] = MakeArgb(255, e[2], e[1], e[0]);
        }
    }
    FrameData frame;
    if (const GpStatus s = AllocateFrame(width, height, format, frame); s != Ok) return s;
    frame.palette = std::move(palette);
    // The frame's stride need not equal the file's row length; the smaller one keeps the copy
    // inside both buffers.
    const int64_t copyBytes = std::min<int64_t>(rowBytes, frame.stride);
    for (int64_t y = 0; y < height; ++y) {
        // Output rows run from the top, so a bottom-up file is read backwards: with height 3, y =
        // 0 takes stored row 2.
        const uint8_t* src = file + bitsOffset + (topDown ? y : height - 1 - y) * rowBytes;
        uint8_t* dst = frame.pixels.data() + y * frame.stride;
        const bool convert =
            fields && format != PixelFormat16bppRGB555 && format != PixelFormat16bppRGB565;
        if (!convert) {
            std::memcpy(dst, src, static_cast<size_t>(copyBytes));
            continue;
        }
        for (int64_t x = 0; x < width; ++x) {
            const uint32_t px = bpp == 16 ? Le16(src + 2 * x) : Le32(src + 4 * x);
            const uint32_t a = masks[3] != 0 ? Channel(px, masks[3]) : 255;
            const ARGB c =
                MakeArgb(a, Channel(px, masks[0]), Channel(px, masks[1]), Channel(px, masks[2]));
            std::memcpy(dst + 4 * x, &c, 4);
        }
    }
    // The caller's image is first touched here, after the last check that can fail.
    image.frames.clear();
    image.frames.push_back(std::move(frame));
    image.rawFormat = ImageFormatBMP;
    image.frameDimension = FrameDimensionPage;
    // The header gives pixels per metre; 3780 becomes about 96 dpi. If either value is missing or
    // negative, both fields keep what they held.
    if (ppmX > 0 && ppmY > 0) {
        image.dpiX = static_cast<REAL>(ppmX * 0.0254);
        image.dpiY = static_cast<REAL>(ppmY * 0.0254);
    }
    image.flags = ImageFlagsColorSpaceRGB | ImageFlagsHasRealPixelSize |
                  (format == PixelFormat32bppARGB ? ImageFlagsHasAlpha : 0);
    return Ok;
}

}  // namespace qx::gdip
