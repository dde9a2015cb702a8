// Reading and writing one pixel of a GDI+ bitmap in each pixel format the stand-in keeps,
// as straight ARGB, and the premultiplied colour the compositor works in.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/gdiplus_types.h"

namespace qx::gdip {

inline int BitsPerPixel(PixelFormat format) {
    return (format >> 8) & 0xFF;
}
inline bool IsIndexed(PixelFormat format) {
    return (format & PixelFormatIndexed) != 0;
}
// The formats bitmaps can be made in and locked as.
bool IsSupportedFormat(PixelFormat format);
// Bytes in a row, padded to 4 bytes as GDI+ makes its own buffers.
int64_t DefaultStride(int64_t width, PixelFormat format);

ARGB ReadPixel(PixelFormat format, const uint8_t* row, int x, const std::vector<ARGB>& palette);
void WritePixel(PixelFormat format, uint8_t* row, int x, ARGB colour,
                const std::vector<ARGB>& palette);

// The nearest palette entry to a colour (alpha included).
uint8_t NearestIndex(const std::vector<ARGB>& palette, ARGB colour);

// A premultiplied colour, channels 0..255 as doubles so that compositing rounds once.
struct Premul {
    double a = 0, r = 0, g = 0, b = 0;
};
Premul ToPremul(ARGB colour);
ARGB FromPremul(const Premul& p);
uint32_t ToPremulArgb(const Premul& p);  // rounded premultiplied words
Premul FromPremulArgb(uint32_t value);

inline BYTE AlphaOf(ARGB c) {
    return static_cast<BYTE>(c >> 24);
}
inline BYTE RedOf(ARGB c) {
    return static_cast<BYTE>(c >> 16);
}
inline BYTE GreenOf(ARGB c) {
    return static_cast<BYTE>(c >> 8);
}
inline BYTE BlueOf(ARGB c) {
    return static_cast<BYTE>(c);
}
inline ARGB MakeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace qx::gdip
