// A view of pixel memory in one of GDI's layouts: 1, 4, 8, 16, 24 or 32 bits per pixel, rows
// padded to 4 bytes, bottom-up or top-down, with a colour table below 16 bits. Coordinates are
// device pixels with y = 0 at the top whatever the row order. Pixel values are raw: an index,
// a 16-bit word, or 0x00RRGGBB (and the alpha byte at 32 bits).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/raster/region.h"
#include "platform/win32/gdi_types.h"

namespace qx::raster {

// Bytes in one row of `width` pixels at `bitsPerPixel`, padded to 4 bytes.
int64_t RowStride(int64_t width, int bitsPerPixel);

class PixelSurface {
public:
    PixelSurface() = default;
    // `palette` (1, 4 and 8 bits) and `masks` (16 bits: red, green, blue) must outlive the view;
    // no masks at 16 bits means 5-5-5.
    PixelSurface(uint8_t* bits, int width, int height, int bitsPerPixel, bool topDown,
                 const std::vector<RGBQUAD>* palette, const uint32_t* masks = nullptr);

    bool Valid() const { return bits_ != nullptr && width_ > 0 && height_ > 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bpp_; }
    int64_t Stride() const { return stride_; }
    bool TopDown() const { return topDown_; }
    Box Bounds() const { return Box{0, 0, width_, height_}; }
    const std::vector<RGBQUAD>* Palette() const { return palette_; }

    uint8_t* Row(int y) const { return bits_ + (topDown_ ? y : height_ - 1 - y) * stride_; }
    uint32_t Get(int x, int y) const;
    void Set(int x, int y, uint32_t value) const;
    // Every bit a pixel value can have (ROP2 and ROP3 results are cut to it).
    uint32_t ValueMask() const { return valueMask_; }

    // The value of a colour (0x00BBGGRR): the nearest palette entry, or the packed colour.
    uint32_t FromColour(COLORREF colour) const;
    COLORREF ToColour(uint32_t value) const;

private:
    uint8_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int bpp_ = 0;
    int64_t stride_ = 0;
    bool topDown_ = false;
    const std::vector<RGBQUAD>* palette_ = nullptr;
    uint32_t masks_[3] = {0x7C00, 0x03E0, 0x001F};
    int shifts_[3] = {10, 5, 0};
    int widths_[3] = {5, 5, 5};
    uint32_t valueMask_ = 0;
    mutable COLORREF lastColour_ = CLR_INVALID;
    mutable uint32_t lastValue_ = 0;
};

}  // namespace qx::raster
