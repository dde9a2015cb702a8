// Functions 38 and 39: the colour and the opacity of one pixel of a destination.
#include "component/drawing_composante.h"
#include "component/functions/drawing_frame.h"
#include "component/functions/pixel_access_guard.h"
#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/model/colour.h"

int32_t CDrawingComposante::nGetPixelColour(IZEPImage* destination, int32_t x, int32_t y) {
    if (destination == nullptr) return 0;
    CDrawFrame frame(*this, destination, false);
    if (!frame.bReady()) return 0;
    const POINT point{x, y};
    PackedColour pixel;
    if (!frame.pContext()->bReadPixel(&point, &pixel)) return 0;
    // Packs the channels with red in the low byte: red 10, green 20, blue 30 give 0x1E140A. The
    // early returns answer 0, which is also the value of a black pixel.
    return static_cast<int32_t>(static_cast<uint32_t>(pixel.nBlue) << 16 |
                                static_cast<uint32_t>(pixel.nGreen) << 8 | pixel.nRed);
}

// Reads through a drawing frame when the destination takes pixel alpha from its context, else
// through the guard's effects object. Each failure to get at the pixel answers 255, fully opaque.
int32_t CDrawingComposante::nGetPixelOpacity(IZEPImage* destination, int32_t x, int32_t y) {
    if (destination == nullptr) return 255;
    const POINT point{x, y};
    if (destination->bPixelAlphaFromContext()) {
        CDrawFrame frame(*this, destination, false);
        return frame.bReady() ? frame.pContext()->nGetPixelAlpha(&point) : 255;
    }
    // A pure read: nothing is written back into the destination.
    CPixelAccessGuard guard(destination, false);
    CBitmapEffects* effects = guard.pGetEffects();
    if (effects == nullptr) return 255;
    const bool locked = effects->pLock() != nullptr;
    PackedColour pixel;
    // Preset so that a read which leaves the alpha untouched answers opaque.
    pixel.nAlpha = 255;
    effects->nGetPixel(&point, &pixel);
    // The read is tried even without a lock, but only a lock that was obtained is undone.
    if (locked) effects->Unlock();
    return pixel.nAlpha;
}
