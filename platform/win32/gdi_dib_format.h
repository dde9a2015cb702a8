// Reading a BITMAPINFO: the size, row order, bit depth, colour table and masks of a
// device-independent bitmap, checked so that no later step can overflow.
#pragma once

#include <vector>

#include "platform/raster/pixel_surface.h"
#include "platform/win32/gdi_types.h"

namespace qx::gdi {

struct DcObject;

struct DibFormat {
    int width = 0;
    int height = 0;  // always positive
    bool topDown = false;
    int bitsPerPixel = 0;
    DWORD compression = BI_RGB;
    std::vector<RGBQUAD> palette;
    uint32_t masks[3] = {0, 0, 0};
    int64_t stride = 0;
    int64_t imageBytes = 0;

    // A view of `bits` in this format.
    raster::PixelSurface View(const void* bits) const {
        return raster::PixelSurface(static_cast<uint8_t*>(const_cast<void*>(bits)), width, height,
                                    bitsPerPixel, topDown, &palette, masks);
    }
};

// False (and the last error) for a header the stand-in cannot draw: compressed or unknown
// formats, zero or huge sizes. DIB_PAL_COLORS tables index the palette of `dc`.
bool ParseDibInfo(const BITMAPINFO* info, UINT usage, const DcObject* dc, DibFormat* format);

// The colour table GDI gives bitmaps of `bitsPerPixel` that have none of their own.
std::vector<RGBQUAD> DefaultPalette(int bitsPerPixel);

// Copies `width` x `height` pixels from (sx, sy) of `source` to (dx, dy) of `dest`: the raw
// values when both have the same format, else through their colours.
void ConvertPixels(const raster::PixelSurface& source, int sx, int sy,
                   const raster::PixelSurface& dest, int dx, int dy, int width, int height);

}  // namespace qx::gdi
