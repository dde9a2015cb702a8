/*
 * Resolves a module colour first and then packs it with alpha into ARGB.
 */
#include "draw/gdiplus/gdip_colour.h"

#include "draw/model/colour_resolution.h"

ARGB nGdipFillColour(const ColourValue& colour, uint8_t alpha) {
    const COLORREF resolved = nResolveColour(&colour);
    if (resolved == kResolvedNone) return 0;
    return nGdipArgb(resolved, alpha);
}
