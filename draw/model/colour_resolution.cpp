/*
 * Reduces colour codes to a COLORREF in nResolveColour, on which the comparison and the brush
 * choice both build.
 */
#include "draw/model/colour_resolution.h"

#include "draw/model/system_colours.h"

COLORREF nResolveColour(const ColourValue* colour) {
    if (!colour) return kResolvedNone;
    const uint32_t value = colour->nValue;
    const int index = nSystemColourIndex(value);
    if (index >= 0) return GetSysColor(index);
    // kColourNoneAllBits needs no case, as it already equals kResolvedNone.
    if (value == kColourNotGiven || value == kColourNone || value == kColourNoneResolving)
        return kResolvedNone;
    return value;
}

bool bColourNearlyEquals(const ColourValue* colour, COLORREF other) {
    const COLORREF resolved = nResolveColour(colour);
    if (resolved == other) return true;
    // Compares the three low bytes and leaves out the high one. 0x102030 is near 0x102033, but not
    // 0x102034.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((resolved >> shift) & 0xFF);
        const int b = static_cast<int>((other >> shift) & 0xFF);
        if (a - b > 3 || b - a > 3) return false;
    }
    return true;
}

bool bResolveBrushColour(const ColourValue* colour, COLORREF* out) {
    // Testing only the two transparent colours would hand kColourNoneResolving and "not
    // given" to CreateSolidBrush as 0xFFFFFFFF; they paint nothing as well.
    if (bIsTransparentColour(colour)) return false;
    const COLORREF resolved = nResolveColour(colour);
    // This also stops a null colour, which resolves to none, before it is dereferenced below.
    if (resolved == kResolvedNone) return false;
    *out = colour->nHighByte() != 0 ? resolved : resolved | gPaletteColourFlag;
    return true;
}
