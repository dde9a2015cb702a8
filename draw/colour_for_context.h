// The COLORREF of a colour for a drawing context.
#pragma once

#include "draw/model/colour.h"

class IDrawContext;

// A plain colour (high byte 0) as it is; others through the context's nResolveColour, and
// white without a context.
COLORREF nResolveColourFor(const ColourValue* colour, IDrawContext* context);
