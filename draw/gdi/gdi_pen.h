// GDI pens from pen descriptors. GDI pens carry neither the descriptor's alpha nor its
// anti-alias flag: GDI strokes are opaque and aliased.
#pragma once

#include "platform/win32/gdi_types.h"

class CDrawPen;

// The stock null pen for an effective style of none (and for a null descriptor or a colour
// that paints nothing). A cosmetic CreatePen when the pen needs no geometry and has join 2;
// otherwise ExtCreatePen, geometric (except PS_ALTERNATE) with the descriptor's end cap and
// join. A pen is geometric when it is wider than 1.5 device pixels under the device context's
// world transform and dashed or capped. Styles other than solid and none leave the background
// mode transparent. The caller deletes the pen (stock pens survive DeleteObject).
HPEN hCreateGdiPen(const CDrawPen* pen, HDC dc);
