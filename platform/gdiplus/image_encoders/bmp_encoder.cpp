// BMP files: indexed frames keep their depth and palette, 24-bit and 32-bit RGB stay as they
// are, alpha formats write 32-bit rows with straight alpha, the 16-bit ones write 24-bit.
#include <cmath>
#include <cstring>

#include "platform/gdiplus/image_encoders/frame_encoders.h"
#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

namespace {

// Low byte first, as BMP fields are little-endian. Put32 builds on this by sending the low half
// before the high one.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

// Shared by the other format writers too. Nothing checks the range, so x and y must lie inside the
// frame.
ARGB FramePixel(const FrameData& frame, int x, int y) {
    return ReadPixel(frame.format, frame.pixels.data() + static_cast<size_t>(y) * frame.stride, x,
                     frame.palette);
}

GpStatus EncodeBmp(const EncodeInput& input, std::vector<uint8_t>& out) {
    const FrameData& f = input.pages.front();
    const bool indexed = IsIndexed(f.format);
    // Among the unindexed formats, 24-bit RGB and the 16-bit ones give 24, and the rest give 32.
    const int bpp = indexed                           ? BitsPerPixel(f.format)
                    : f.format == PixelFormat24bppRGB ? 24
                    : BitsPerPixel(f.format) == 16    ? 24
                                                      : 32;
    // Rows are padded to four bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
    // 12 bytes.
    const int64_t rowBytes = ((int64_t{f.width} * bpp + 31) / 32) * 4;
    const uint32_t colours = indexed ? static_cast<uint32_t>(f.palette.size()) : 0;
    // File header, info header, then four bytes per palette entry: 256 colours put the pixels at
    // 54 + 1024 = 1078.
    const int64_t offset = 14 + 40 + int64_t{colours} * 4;
    const int64_t total = offset + rowBytes * f.height;
    // The header stores sizes in 32 bits; the sums above use 64 so that this test sees the true
    // total.
    if (total > UINT32_MAX) return ValueOverflow;
    out.clear();
    out.reserve(static_cast<size_t>(total));
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(total));
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(offset));
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(f.width));
    Put32(out, static_cast<uint32_t>(f.height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bpp));
    Put32(out, 0);  // uncompressed
    Put32(out, static_cast<uint32_t>(rowBytes * f.height));
    // Dots per inch become pixels per metre: 96 / 0.0254 rounds to 3780.
    Put32(out, static_cast<uint32_t>(std::lround(input.dpiX / 0.0254)));
    Put32(out, static_cast<uint32_t>(std::lround(input.dpiY / 0.0254)));
    Put32(out, colours);
    Put32(out, 0);
    for (ARGB c : f.palette) {
        if (!indexed) break;
        out.insert(out.end(), {BlueOf(c), GreenOf(c), RedOf(c), 0});
    }
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    // A positive height in the header means bottom-up rows, so the last row of the top-down frame
    // goes first.
    for (int y = f.height - 1; y >= 0; --y) {
        // The buffer is reused, and clearing it keeps the padding bytes zero.
        std::fill(row.begin(), row.end(), 0);
        const uint8_t* src = f.pixels.data() + static_cast<size_t>(y) * f.stride;
        if (indexed || f.format == PixelFormat24bppRGB || f.format == PixelFormat32bppRGB ||
            f.format == PixelFormat32bppARGB) {
            // These layouts already match the file's, so only the pixel bytes are copied and the
            // frame's own padding stays behind.
            std::memcpy(row.data(), src, static_cast<size_t>((int64_t{f.width} * bpp + 7) / 8));
        } else {
            for (int x = 0; x < f.width; ++x) {
                const ARGB c = FramePixel(f, x, y);
                uint8_t* p = row.data() + static_cast<size_t>(x) * (bpp / 8);
                p[0] = BlueOf(c), p[1] = GreenOf(c), p[2] = RedOf(c);
                if (bpp == 32) p[3] = AlphaOf(c);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return Ok;
}

}  // namespace qx::gdip
