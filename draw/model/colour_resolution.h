// Turning a ColourValue into the COLORREF that reaches GDI, GDI+ or Direct2D.
#pragma once

#include "draw/model/colour.h"

// System colours give the current system colour; not given (and a null pointer),
// kColourNone and kColourNoneResolving give kResolvedNone; every other value, 0xFFFFFFFF
// included, comes back unchanged.
COLORREF nResolveColour(const ColourValue* colour);

// The resolved colour equals `other`, or its red, green and blue bytes each differ from
// other's by at most 3.
bool bColourNearlyEquals(const ColourValue* colour, COLORREF other);

// The colour of a solid GDI brush: false when the brush must be the stock null brush (every
// colour that resolves to none: the transparent ones, kColourNoneResolving and not given);
// otherwise `out` is the resolved colour, with gPaletteColourFlag added unless the colour's
// own high byte is set (system colours carry no palette flag).
bool bResolveBrushColour(const ColourValue* colour, COLORREF* out);
