// A GDI brush for a colour value.
#pragma once

#include "draw/model/colour.h"
#include "platform/win32/gdi.h"

// The stock null brush (not to be deleted) for every colour that paints nothing; otherwise a
// new solid brush of the resolved colour, which the caller deletes.
HBRUSH hCreateColourBrush(const ColourValue* colour);
