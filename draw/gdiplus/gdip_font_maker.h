// A GDI+ font from a family name, falling back to the generic sans-serif family when the name
// is not installed or its font cannot be made.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

struct GpFont;

// A GDI+ font handle with the status of the call that made (or failed to make) it.
struct STGdipFont {
    GpFont* hFont = nullptr;
    int32_t nStatus = 0;
};

// Size in points; style as GDI+ FontStyle bits. The holder is cleared first; the caller deletes
// the font. Answers the holder.
STGdipFont* CreateGdipFontOrSansSerif(STGdipFont* holder, float size, const WCHAR* family,
                                      int32_t style);
