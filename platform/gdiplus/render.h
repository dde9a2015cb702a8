// The GDI+ renderer: coverage of filled and stroked paths (cairo; aliased by pixel centres or
// antialiased as the smoothing mode says), the clip, the brush colour at each pixel and the
// compositing into the graphics' pixels in their own format.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/raster/region.h"

namespace qx::gdip {

// World to device: the world transform, then the page unit and scale.
Affine WorldToDevice(const GraphicsImpl& graphics);
// Where pixel centres lie: 0.5 when whole device coordinates are pixel centres.
double PixelOffset(const GraphicsImpl& graphics);
// The device box the graphics draws on.
raster::Box DeviceBounds(const GraphicsImpl& graphics);

// The pixels of a region whose leaves are in the space `toDevice` maps from; pixel (x, y)
// belongs when its centre does, with `offset` as above.
raster::Region RegionPixels(const RegionTree& region, const Affine& toDevice, double offset,
                            const raster::Box& limit);

// How an image is sampled when it is drawn.
struct ImageSampling {
    const BitmapImpl* image = nullptr;
    GpRectF source{};  // texels, clamped to
    Affine texelToWorld;
    const ImageAttributesImpl* attributes = nullptr;
};

GpStatus FillPath(GraphicsImpl& graphics, const BrushImpl& brush, const PathData& path);
GpStatus StrokePath(GraphicsImpl& graphics, const PenImpl& pen, const PathData& path);
GpStatus FillRegionPixels(GraphicsImpl& graphics, const BrushImpl& brush, const RegionTree& region);
// Composites device-pixel coverage (rows of box width bytes over `box`) with the brush.
GpStatus FillCoverage(GraphicsImpl& graphics, const BrushImpl& brush, const raster::Box& box,
                      const std::vector<uint8_t>& coverage);
GpStatus DrawImageArea(GraphicsImpl& graphics, const ImageSampling& sampling, const PathData& area);
// Replaces every pixel inside the clip with `colour`.
GpStatus Clear(GraphicsImpl& graphics, ARGB colour);

// The brush colour at a point of brush space, straight ARGB; false where the brush paints
// nothing (outside a path gradient's boundary).
bool GradientColour(const BrushImpl& brush, double x, double y, ARGB* colour);

}  // namespace qx::gdip
