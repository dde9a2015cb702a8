// Region handles and the DC clip region they combine into.
#pragma once

#include "platform/win32/gdi_dc.h"

namespace qx::gdi {

HRGN MakeRegion(raster::Region region);
RegionObject* FindRegion(HRGN handle);
int RegionKind(const raster::Region& region);

// Combines `region` (device coordinates; null only with RGN_COPY, which then removes the
// clip) into the DC's clip region; answers the kind of the result, or ERROR.
int CombineClip(DcObject& dc, const raster::Region* region, int mode);

// A region in logical coordinates of the DC, moved and scaled into device pixels.
raster::Region RegionToDevice(const DcObject& dc, const raster::Region& region);

raster::Box PathLimit();

}  // namespace qx::gdi
