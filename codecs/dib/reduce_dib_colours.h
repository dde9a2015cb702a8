// A packed DIB reduced to an 8-bit DIB of at most N colours by the octree quantizer.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

// A new movable block: a bottom-up 8-bit packed DIB whose colour table holds the colours
// produced (biClrUsed), every pixel mapped to its nearest entry. `protectedColour` (a
// COLORREF) keeps an exact entry of its own when the image holds it. Null for N outside
// 8..256, a DIB that is not an uncompressed 1-, 4-, 8- or 24-bit one, a header, colour table
// or rows that do not fit the block, or a failed allocation; the source is never changed.
HGLOBAL hReduceDibColors(HGLOBAL dib, int32_t colours, COLORREF protectedColour);
