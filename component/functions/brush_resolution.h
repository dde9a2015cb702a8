// The brush a filled shape is painted with: the fill colour it was given, or the destination's
// current brush, changed by a Fond when there is one.
#pragma once

#include <cstdint>

#include "draw/model/draw_brush.h"

class CZEPFond;
class IDrawAttributes;
struct PackedColour;

// Brush kinds beyond those of CDrawBrush.
inline constexpr int32_t kBrushKindGradient = 2;

// A fill colour (null: not given) gives a solid brush of it, or none when its alpha is 0.
// Without one: the current brush (none without attributes), taking the Fond's colour, kind
// (gradients give none) and hatch.
CDrawBrush ResolveBrush(const PackedColour* fill, CZEPFond* fond, IDrawAttributes* attributes);

// No Fond: none; Fond style 0 solid, 2 hatched, 3 gradient (or none when gradients are not
// allowed); any other style none.
int32_t nBrushKindFromFond(CZEPFond* fond, bool gradientAllowed);
