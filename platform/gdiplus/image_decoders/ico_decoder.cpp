// ICO files: the largest entry (then the deepest), a DIB with its AND mask or an embedded
// PNG, as 32-bit ARGB.
#include <cstring>

#include "platform/gdiplus/image_decoders/image_decoder.h"
#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Converts a frame of another format pixel by pixel through ReadPixel, which looks indexed pixels
// up in the source palette. The four-byte memcpy avoids assuming that dst is aligned for an ARGB.
GpStatus ToArgb(const FrameData& from, FrameData& to) {
    if (const GpStatus s = AllocateFrame(from.width, from.height, PixelFormat32bppARGB, to);
        s != Ok) {
        return s;
    }
    for (int y = 0; y < from.height; ++y) {
        const uint8_t* src = from.pixels.data() + static_cast<size_t>(y) * from.stride;
        uint8_t* dst = to.pixels.data() + static_cast<size_t>(y) * to.stride;
        for (int x = 0; x < from.width; ++x) {
            const ARGB c = ReadPixel(from.format, src, x, from.palette);
            std::memcpy(dst + 4 * x, &c, 4);
        }
    }
    return Ok;
}

// Reads the body as header, colour table, colour rows and then one-bit mask rows, both sets stored
// bottom-up. One size check up front covers the four parts, so the pixel loops need no bounds
// tests.
GpStatus DecodeDibEntry(const uint8_t* p, size_t size, FrameData& out) {
    if (size < 40) return OutOfMemory;
    const uint32_t header = Le32(p);
    if (header < 40 || header > size) return OutOfMemory;
    const int64_t width = static_cast<int32_t>(Le32(p + 4));
    const int64_t height = static_cast<int32_t>(Le32(p + 8)) / 2;  // XOR and AND halves
    const uint32_t bpp = Le16(p + 14);
    const uint32_t compression = Le32(p + 16);
    uint32_t used = Le32(p + 32);
    if (width <= 0 || height <= 0 || compression != 0) return OutOfMemory;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return OutOfMemory;
    const size_t colours = bpp <= 8 ? (used == 0 || used > (1u << bpp) ? (1u << bpp) : used) : 0;
    const int64_t xorRow = ((width * bpp + 31) / 32) * 4;
    const int64_t andRow = ((width + 31) / 32) * 4;
    // Total bytes the entry must hold. A 32 by 32 icon at 4 bits has 16-byte colour rows and
    // 4-byte mask rows, so it needs 40 + 16 * 4 + (16 + 4) * 32 = 744.
    const uint64_t need = header + colours * 4 + static_cast<uint64_t>((xorRow + andRow) * height);
    if (width > 0x10000 || height > 0x10000 || need > size) return OutOfMemory;
    const uint8_t* table = p + header;
    const uint8_t* bits = table + colours * 4;
    const uint8_t* mask = bits + xorRow * height;
    if (const GpStatus s = AllocateFrame(width, height, PixelFormat32bppARGB, out); s != Ok) {
        return s;
    }
    // Some 32-bit icons leave the fourth byte zero throughout. Taken as alpha, that would hide the
    // whole picture, so the bytes count as alpha only if at least one is set; otherwise the mask
    // decides.
    bool anyAlpha = false;
    for (int64_t y = 0; y < height && bpp == 32; ++y) {
        const uint8_t* src = bits + (height - 1 - y) * xorRow;
        for (int64_t x = 0; x < width; ++x)
            anyAlpha = anyAlpha || src[4 * x + 3] != 0;
    }
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* src = bits + (height - 1 - y) * xorRow;
        const uint8_t* m = mask + (height - 1 - y) * andRow;
        uint8_t* dst = out.pixels.data() + y * out.stride;
        for (int64_t x = 0; x < width; ++x) {
            uint32_t r, g, b, a = 255;
            if (bpp <= 8) {
                // Pixels are packed from the high bits down. At 4 bits, x = 3 reads byte 1 with
                // shift 8 - 4 - 4 = 0, the low half. The index can exceed a table shorter than the
                // depth allows, and then gives black.
                const uint32_t index =
                    (src[x * bpp / 8] >> (8 - bpp - (x * bpp) % 8)) & ((1u << bpp) - 1);
                if (index >= colours) {
                    r = g = b = 0;
                } else {
                    r = table[4 * index + 2], g = table[4 * index + 1], b = table[4 * index];
                }
            } else {
                const uint8_t* px = src + x * (bpp / 8);
                b = px[0], g = px[1], r = px[2];
                if (bpp == 32 && anyAlpha) a = px[3];
            }
            // A set mask bit makes the pixel transparent, unless real alpha is in use, in which
            // case the mask is ignored.
            if (!(bpp == 32 && anyAlpha) && ((m[x / 8] >> (7 - x % 8)) & 1)) a = 0;
            // Clear pixels are stored as plain 0, dropping whatever colour lay under them.
            const ARGB c = a == 0 ? 0 : MakeArgb(a, r, g, b);
            std::memcpy(dst + 4 * x, &c, 4);
        }
    }
    return Ok;
}

}  // namespace

GpStatus DecodeIco(ByteSpan data, DecodedImage& image) {
    const uint8_t* file = data.data();
    const size_t size = data.size();
    // A wrong signature gets its own status, distinct from the one for a damaged icon.
    if (size < 6 || Le16(file) != 0 || Le16(file + 2) != 1) return UnknownImageFormat;
    const size_t count = Le16(file + 4);
    if (count == 0 || 6 + 16 * count > size) return OutOfMemory;
    size_t best = count;
    int64_t bestArea = -1;
    int bestBits = -1;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = file + 6 + 16 * i;
        // Sizes are single bytes, so 256 is stored as 0.
        const int64_t w = e[0] == 0 ? 256 : e[0], h = e[1] == 0 ? 256 : e[1];
        const int bits = Le16(e + 6);
        const uint32_t bytes = Le32(e + 8), offset = Le32(e + 12);
        // An entry reaching outside the file is skipped, not fatal, so a smaller intact one can
        // still be chosen. Subtracting from size avoids a wrap in offset + bytes.
        if (offset > size || bytes > size - offset) continue;
        // Area decides first and depth breaks ties: 32 by 32 at 32 bits beats the same size at 8,
        // but loses to 48 by 48 at 8. On a full tie the earlier entry stays.
        if (w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
            best = i, bestArea = w * h, bestBits = bits;
        }
    }
    // best still has its starting value, so no entry lay inside the file.
    if (best == count) return OutOfMemory;
    const uint8_t* e = file + 6 + 16 * best;
    const ByteSpan body(file + Le32(e + 12), Le32(e + 8));
    FrameData frame;
    try {
        // The body's own signature tells a PNG from a DIB; the directory entry is not consulted.
        // The length test comes first so that memcmp stays inside the body.
        if (body.size() >= 8 && std::memcmp(body.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
            DecodedImage png;
            if (const GpStatus s = DecodePng(body, png); s != Ok) return s;
            if (const GpStatus s = ToArgb(png.frames[0], frame); s != Ok) return s;
        } else if (const GpStatus s = DecodeDibEntry(body.data(), body.size(), frame); s != Ok) {
            return s;
        }
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    // Results are stored only after decoding succeeded, so a failure leaves the caller's image
    // unchanged.
    image.frames.clear();
    image.frames.push_back(std::move(frame));
    image.rawFormat = ImageFormatIcon;
    image.frameDimension = FrameDimensionPage;
    image.properties.clear();
    image.flags = ImageFlagsHasAlpha | ImageFlagsColorSpaceRGB | ImageFlagsHasRealPixelSize;
    return Ok;
}

}  // namespace qx::gdip
