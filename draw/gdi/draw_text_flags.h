// DrawText flags from a text format.
#pragma once

#include <cstdint>

class CTextFormat;

// Alignment, clipping, reading order, ellipsis, line mode and prefix handling of the format.
// With `dropVerticalCentre`, DT_VCENTER is left out when the text is not a single line (GDI
// centres only single lines).
uint32_t nDrawTextFlags(const CTextFormat* format, bool dropVerticalCentre);
