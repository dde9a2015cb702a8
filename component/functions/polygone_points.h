// The points of a Polygone value as one list, and their bounds.
#pragma once

#include <vector>

#include "draw/model/rects.h"
#include "platform/win32/gdi_types.h"

class CDrawingComposante;
class IVMPolygone;

// The polygon's points in order. A count below 0 or above 100000 raises 610007 (the count),
// a list that cannot be allocated 610006 (its bytes); both answer false with an empty list.
bool bReadPolygonePoints(CDrawingComposante& instance, IVMPolygone* polygone,
                         std::vector<POINT>& points);
// The smallest {x, y, width, height} holding every point (width = max x - min x, likewise the
// height); empty for no points.
CIntRect GetPolygoneBounds(const std::vector<POINT>& points);
