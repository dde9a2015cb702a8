/*
 * Reads the header of a device-independent bitmap into a checked DibFormat, supplies default
 * colour tables and copies pixels between surfaces of different formats. ParseDibInfo settles
 * size, row order, stride, masks and palette before any pixel is touched, refusing what the
 * drawing code cannot handle. ConvertPixels then works on surfaces alone, copying whole rows where
 * both formats agree and going through a COLORREF pixel by pixel where they do not.
 */
#include "platform/win32/gdi_dib_format.h"

#include <cstring>

#include "platform/win32/gdi_dc.h"
#include "platform/win32/kernel.h"

namespace qx::gdi {

namespace {

// Larger bitmaps are refused rather than risking exhausting memory.
constexpr int64_t kMaxImageBytes = int64_t{1} << 31;

// Returns false so that a failed check can set the error and leave in one statement.
bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

}  // namespace

// Depths above 8 bits, and any other depth not handled here, give an empty palette.
std::vector<RGBQUAD> DefaultPalette(int bitsPerPixel) {
    std::vector<RGBQUAD> palette;
    if (bitsPerPixel == 1) {
        palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    } else if (bitsPerPixel == 4) {
        static const BYTE kVga[16][3] = {
            {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
            {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
            {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
            {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        // The table is written red, green, blue, but RGBQUAD starts with blue, hence the reversed
        // indexes.
        for (const auto& c : kVga)
            palette.push_back(RGBQUAD{c[2], c[1], c[0], 0});
    } else if (bitsPerPixel == 8) {
        // A 6x6x6 colour cube, then a grey ramp.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    palette.push_back(RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51),
                                              static_cast<BYTE>(r * 51), 0});
        // The cube fills 6 x 6 x 6 = 216 entries, leaving 40 for greys. So i runs from 0 to 39 and
        // v from 0 to 255, with i = 1 giving 6.
        for (int i = 0; palette.size() < 256; ++i) {
            const BYTE v = static_cast<BYTE>(i * 255 / 39);
            palette.push_back(RGBQUAD{v, v, v, 0});
        }
    }
    return palette;
}

// On failure the last error is set and `format` may be partly filled, so it must not be used. `dc`
// matters only for DIB_PAL_COLORS and may be null.
bool ParseDibInfo(const BITMAPINFO* info, UINT usage, const DcObject* dc, DibFormat* format) {
    if (info == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // INT32_MIN is refused because a negative height is negated below, and this value has no
    // positive counterpart.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN || h.biPlanes != 1) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (h.biCompression != BI_RGB &&
        !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return Fail(ERROR_INVALID_PARAMETER);
    format->width = h.biWidth;
    format->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    format->topDown = h.biHeight < 0;
    format->bitsPerPixel = bpp;
    format->compression = h.biCompression;
    format->stride = raster::RowStride(format->width, bpp);
    // Checked before multiplying: a 32-bit width and height can make the product wrap.
    if (format->stride > kMaxImageBytes / format->height) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    format->imageBytes = format->stride * format->height;
    const uint8_t* after = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (h.biCompression == BI_BITFIELDS) {
        // The masks follow a plain header and sit inside the larger versions.
        const uint8_t* masks = h.biSize >= 52 ? reinterpret_cast<const uint8_t*>(info) + 40 : after;
        std::memcpy(format->masks, masks, sizeof(format->masks));
        if (h.biSize < 52) after += sizeof(format->masks);
        // 32-bit pixels are drawn as 0x00RRGGBB only.
        if (bpp == 32 && (format->masks[0] != 0x00FF0000 || format->masks[1] != 0x0000FF00 ||
                          format->masks[2] != 0x000000FF)) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
    }
    format->palette.clear();
    if (bpp <= 8) {
        const DWORD limit = DWORD{1} << bpp;
        // Zero means a full table, and a larger count is cut to what the depth can index: at 4
        // bits, 0 and 20 both give 16, while 5 stays 5.
        const DWORD count = h.biClrUsed == 0 || h.biClrUsed > limit ? limit : h.biClrUsed;
        format->palette.resize(count);
        if (usage == DIB_RGB_COLORS) {
            std::memcpy(format->palette.data(), after, count * sizeof(RGBQUAD));
            // ConvertPixels compares palettes byte by byte, so a stray reserved byte would make
            // equal colours look different.
            for (RGBQUAD& q : format->palette)
                q.rgbReserved = 0;
        } else {
            const PaletteObject* palette = dc != nullptr ? dc->state.palette : nullptr;
            for (DWORD i = 0; i < count; ++i) {
                WORD index;
                // Here the table holds 16-bit indexes into the DC's palette instead of colours.
                // They are copied out bytewise, which needs no alignment; an index out of range,
                // or a missing palette, gives black.
                std::memcpy(&index, after + 2 * i, 2);
                format->palette[i] = palette != nullptr && index < palette->entries.size()
                                         ? palette->entries[index]
                                         : RGBQUAD{0, 0, 0, 0};
            }
        }
    }
    return true;
}

// Nothing is clipped here, so the rectangle must lie inside both surfaces.
void ConvertPixels(const raster::PixelSurface& source, int sx, int sy,
                   const raster::PixelSurface& dest, int dx, int dy, int width, int height) {
    // Equal depth is not enough: 16-bit surfaces may place their channels differently, and the
    // same index may mean different colours in two palettes. Pure red is 0xF800 in 5-6-5 but
    // 0x7C00 in 5-5-5, so converting test colours reveals the layout.
    const bool sameFormat =
        source.BitsPerPixel() == dest.BitsPerPixel() &&
        (source.BitsPerPixel() >= 24 ||
         (source.BitsPerPixel() == 16 &&
          source.FromColour(RGB(255, 0, 0)) == dest.FromColour(RGB(255, 0, 0)) &&
          source.FromColour(RGB(0, 255, 0)) == dest.FromColour(RGB(0, 255, 0))) ||
         (source.Palette() != nullptr && dest.Palette() != nullptr &&
          source.Palette()->size() == dest.Palette()->size() &&
          std::memcmp(source.Palette()->data(), dest.Palette()->data(),
                      source.Palette()->size() * sizeof(RGBQUAD)) == 0));
    for (int y = 0; y < height; ++y) {
        // Below 8 bits several pixels share a byte and a row may start in the middle of one, so
        // those depths take the pixel loop even when the formats match.
        if (sameFormat && source.BitsPerPixel() >= 8) {
            const int bytes = source.BitsPerPixel() / 8;
            // memmove allows the two stretches to overlap, as they can when both surfaces are the
            // same memory.
            std::memmove(dest.Row(dy + y) + static_cast<int64_t>(dx) * bytes,
                         source.Row(sy + y) + static_cast<int64_t>(sx) * bytes,
                         static_cast<size_t>(width) * bytes);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const uint32_t value = source.Get(sx + x, sy + y);
            dest.Set(dx + x, dy + y, sameFormat ? value : dest.FromColour(source.ToColour(value)));
        }
    }
}

}  // namespace qx::gdi
