/*
 * Lets the colour's resolution choose between a shared stock object and a newly made one.
 */
#include "draw/colour_brush.h"

#include "draw/model/colour_resolution.h"

HBRUSH hCreateColourBrush(const ColourValue* colour) {
    COLORREF resolved = 0;
    if (!bResolveBrushColour(colour, &resolved)) {
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    return CreateSolidBrush(resolved);
}
