// The bitmap-effects object of GDI+ pictures: it works on the pixels through the picture's lock.
#include <algorithm>

#include "draw/bitmap_effects.h"
#include "image/pictures/gdiplus_picture.h"

CBitmapEffects* CGdiplusPicture::pCreateBitmapEffects(const int32_t* codes, int32_t count, void*) {
    if (pGetGdiplusImage() == nullptr) return nullptr;
    const bool needsDepth =
        codes != nullptr && count > 0 && std::find(codes, codes + count, 2) != codes + count;
    if (needsDepth && nGetBitsPerPixel(0) < 24) return nullptr;
    return pNewBitmapEffects(this);
}
