// Right-to-left mirroring of a device context, as three modes: 0 none, 1 mirrored with
// bitmaps kept the right way round, 2 mirrored with bitmaps mirrored too.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

// Mode 0 SetLayout(0); 1 SetLayout(LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED); 2
// SetLayout(LAYOUT_RTL). The previous layout (GDI_ERROR when SetLayout fails); any other mode
// changes nothing and answers 0.
DWORD nSetDcMirrorMode(HDC dc, int32_t mode);
// The mode of the DC's layout: 0 for a null DC, a layout without LAYOUT_RTL or a DC whose
// layout cannot be read; else 1 with LAYOUT_BITMAPORIENTATIONPRESERVED, 2 without.
int32_t nGetDcMirrorMode(HDC dc);
