// Reading and writing one pixel of a GDI+ bitmap in each pixel format the stand-in keeps,
// as straight ARGB, and the premultiplied colour the compositor works in.
#pragma once

#include <algorithm>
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

// The format GDI+ gives a device-independent bitmap of `bitCount` bits; 0 for other counts.
PixelFormat DibPixelFormat(int bitCount);
// Bytes in a row, padded to 4 bytes as GDI+ makes its own buffers.
int64_t DefaultStride(int64_t width, PixelFormat format);

ARGB ReadPixel(PixelFormat format, const uint8_t* row, int x, const std::vector<ARGB>& palette);
void WritePixel(PixelFormat format, uint8_t* row, int x, ARGB colour,
                const std::vector<ARGB>& palette);

// The 8-bit halftone palette: sixteen system colours, a 6 x 6 x 6 cube, black after.
std::vector<ARGB> HalftonePalette();
// The cube entry of the halftone palette nearest a colour.
uint8_t HalftoneIndex(ARGB colour);

// The nearest palette entry to a colour (alpha included).
uint8_t NearestIndex(const std::vector<ARGB>& palette, ARGB colour);

// A premultiplied colour, channels 0..255 as doubles so that compositing rounds once.
struct Premul {
    double a = 0, r = 0, g = 0, b = 0;
};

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

// std::lround kept to 0..255 (halves away from zero), without the library call: the
// difference between a value and its truncation is exact in doubles.
inline uint32_t Round255(double v) {
    if (!(v > 0)) return 0;  // NaN too, as lround's unspecified result was clamped
    if (v >= 255) return 255;
    const auto whole = static_cast<uint32_t>(v);
    return v - whole >= 0.5 ? whole + 1 : whole;
}

inline Premul ToPremul(ARGB c) {
    const double a = AlphaOf(c);
    return Premul{a, RedOf(c) * a / 255.0, GreenOf(c) * a / 255.0, BlueOf(c) * a / 255.0};
}

inline ARGB FromPremul(const Premul& p) {
    const uint32_t a = Round255(p.a);
    if (a == 0) return 0;
    const double k = 255.0 / p.a;
    return MakeArgb(a, Round255(p.r * k), Round255(p.g * k), Round255(p.b * k));
}

// Rounded premultiplied words.
inline uint32_t ToPremulArgb(const Premul& p) {
    const uint32_t a = Round255(p.a);
    return MakeArgb(a, std::min(a, Round255(p.r)), std::min(a, Round255(p.g)),
                    std::min(a, Round255(p.b)));
}

inline Premul FromPremulArgb(uint32_t v) {
    return Premul{static_cast<double>(AlphaOf(v)), static_cast<double>(RedOf(v)),
                  static_cast<double>(GreenOf(v)), static_cast<double>(BlueOf(v))};
}

}  // namespace qx::gdip
