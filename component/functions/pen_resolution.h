// The pen a drawing call strokes with: the colour and width it was given, the destination's
// current pen, or the current pen with what a Cadre frame says.
#pragma once

#include <cstdint>

#include "draw/model/draw_pen.h"

class CDrawModeState;
class IDrawAttributes;
struct PackedColour;
struct STCadre;

// Without attributes the default pen. A colour (null: not given) with an alpha and a width that
// are not 0 gives a solid round-capped pen of them; a colour otherwise gives no pen. Without a
// colour: the current pen, changed by the frame when there is one. The drawing mode (null: none)
// decides smoothing.
CDrawPen ResolvePen(IDrawAttributes* attributes, const PackedColour* colour, int32_t width,
                    const STCadre* frame, const CDrawModeState* state);

// The pen style of a frame style; above 12 (and below 0) the current style stays.
int32_t nPenStyleFromFrameStyle(int32_t frameStyle, int32_t currentStyle);
