// The pixel effects of functions 31, 32, 34, 43 and 50: one operation of the destination's
// effects object, inside a pixel-access scope that writes the edited pixels back.
#include "component/drawing_composante.h"
#include "component/functions/pixel_access_guard.h"
#include "draw/bitmap_effects.h"
#include "draw/model/colour.h"

bool CDrawingComposante::bMirrorImage(IZEPImage* destination, int32_t kind) {
    CPixelAccessGuard guard(destination, true);
    CBitmapEffects* effects = guard.pGetEffects();
    return effects != nullptr && effects->bMirror(kind);
}

bool CDrawingComposante::bInvertImage(IZEPImage* destination) {
    CPixelAccessGuard guard(destination, true);
    CBitmapEffects* effects = guard.pGetEffects();
    return effects != nullptr && effects->bInvert();
}

void CDrawingComposante::MultiplyImageOpacity(IZEPImage* destination, double percentage) {
    CPixelAccessGuard guard(destination, true);
    if (CBitmapEffects* effects = guard.pGetEffects()) effects->bMultiplyAlpha(percentage / 100.0);
}

uint32_t CDrawingComposante::nGetDominantColour(IZEPImage* destination) {
    // A read: nothing goes back into the destination.
    CPixelAccessGuard guard(destination, false);
    CBitmapEffects* effects = guard.pGetEffects();
    return effects != nullptr ? effects->nGetDominantColor().nValue : kColourNotGiven;
}
