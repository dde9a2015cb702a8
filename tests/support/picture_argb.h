// A picture's pixels read through its bitmap-effects object, as 0xAARRGGBB.
#pragma once

#include <cstdint>

#include "draw/bitmap_effects.h"
#include "draw/picture.h"
#include "foundation/held_reference.h"

namespace qxtest {

// The pixel at (x, y from the top); 0xDEADBEEF outside the picture or when it cannot be read.
inline uint32_t nPictureArgb(CPicture* picture, int32_t x, int32_t y) {
    Held<CBitmapEffects> effects(picture->pCreateBitmapEffects(nullptr, 0, nullptr));
    if (!effects || effects->pLock() == nullptr) return 0xDEADBEEF;
    PackedColour c{};
    const POINT at{x, y};
    const int32_t inside = effects->nGetPixel(&at, &c);
    effects->Unlock();
    if (inside == 0) return 0xDEADBEEF;
    return (uint32_t{c.nAlpha} << 24) | (uint32_t{c.nRed} << 16) | (uint32_t{c.nGreen} << 8) |
           c.nBlue;
}

}  // namespace qxtest
