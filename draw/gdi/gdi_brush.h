// GDI brushes from brush descriptors.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class CDrawBrush;

// The GDI (and GDI+) hatch style of a descriptor's hatch: 0 backward diagonal, 1 forward
// diagonal, 2 cross, 3 diagonal cross, 4 horizontal, 5 vertical, anything else horizontal.
int32_t nGdiHatchStyle(int32_t hatch);

// A new brush for the descriptor's effective kind: solid, hatched (and the device context's
// background mode made transparent, so that hatches leave their gaps), or the stock null
// brush for kind none and for colours that paint nothing. Null for an unknown kind or a null
// descriptor. Stock brushes survive DeleteObject, so the caller may delete whatever it gets.
HBRUSH hCreateGdiBrush(const CDrawBrush* brush, HDC dc);
