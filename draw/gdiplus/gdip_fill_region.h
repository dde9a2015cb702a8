// Fills a GDI region with a brush descriptor on a GDI+ graphics, anti-aliased: the body of
// ISurfaceGdiPlus::FillRegion of the GDI+ surfaces.
#pragma once

#include "draw/draw_surface.h"

// Nothing for a null region, a null holder or a holder without graphics. The status of a
// failing call is kept in the holder.
void FillGdipRegion(CGraphicsHolder* holder, HRGN region, const CDrawBrush* brush);
