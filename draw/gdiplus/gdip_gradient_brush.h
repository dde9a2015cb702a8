// GDI+ gradient brushes of a gradient descriptor over a rectangle: linear (by the gradient's
// angle, or its vertical flag at angle 0) and radial (from the rectangle's centre to the circle
// of half its larger side). Extra colours become a preset blend, drawn opaque.
#pragma once

#include <memory>

#include "draw/gdiplus/gdip_brush.h"
#include "draw/model/rects.h"

class CGradientDesc;

// Null for a null gradient or rectangle; otherwise a brush object whose handle is null when
// GDI+ refused the brush (its status says why).
std::unique_ptr<CGdipBrush> pCreateGdipLinearGradientBrush(const CGradientDesc* gradient,
                                                           const CIntRect* rect);
std::unique_ptr<CGdipBrush> pCreateGdipRadialGradientBrush(const CGradientDesc* gradient,
                                                           const CIntRect* rect);
