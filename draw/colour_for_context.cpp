/*
 * Answers plain colours without asking the context, so those work without one; a null colour gives
 * white.
 */
#include "draw/colour_for_context.h"

#include "draw/draw_context.h"

COLORREF nResolveColourFor(const ColourValue* colour, IDrawContext* context) {
    if (colour == nullptr) return 0xFFFFFF;
    if ((colour->nValue & 0xFF000000u) == 0) return colour->nValue;
    if (context == nullptr) return 0xFFFFFF;
    return context->nResolveColour(colour);
}
