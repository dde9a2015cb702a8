// What a fill or a line writes: one pixel value, or a pattern of values (hatch and bitmap
// brushes) tiled from a brush origin, some of whose pixels may be left untouched (the gaps of
// a hatch on a transparent background). Combined with the destination by a ROP2 code.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster/pixel_surface.h"
#include "platform/raster/region.h"

namespace qx::raster {

class Paint {
public:
    static Paint Solid(uint32_t value);
    // `values` and `drawn` are width x height, row 0 at the top; the tile's (0, 0) lands on
    // device pixel (originX, originY).
    static Paint Pattern(int width, int height, std::vector<uint32_t> values,
                         std::vector<uint8_t> drawn, int originX, int originY);

    bool IsSolid() const { return solid_; }
    uint32_t SolidValue() const { return value_; }
    // The value at a device pixel; false when the pattern leaves it alone.
    bool At(int x, int y, uint32_t* value) const;

private:
    bool solid_ = true;
    uint32_t value_ = 0;
    int width_ = 0;
    int height_ = 0;
    int originX_ = 0;
    int originY_ = 0;
    std::vector<uint32_t> values_;
    std::vector<uint8_t> drawn_;
};

// Writes `paint` over the pixels of `area` (already clipped to the surface).
void FillRegion(const PixelSurface& surface, const Region& area, const Paint& paint, int rop2);
void FillBox(const PixelSurface& surface, const Box& box, const Paint& paint, int rop2);
void PlotPixel(const PixelSurface& surface, int x, int y, const Paint& paint, int rop2);

}  // namespace qx::raster
