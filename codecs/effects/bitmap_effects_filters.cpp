// The blur filters of the effects object.
#include "codecs/effects/bitmap_effects_object.h"
#include "codecs/effects/box_blur.h"

bool CBitmapEffectsObject::bGaussianBlur(double deviationX, double deviationY) {
    return bBoxBlur(static_cast<int32_t>(nGaussianBoxSize(deviationX)),
                    static_cast<int32_t>(nGaussianBoxSize(deviationY)));
}

bool CBitmapEffectsObject::bBoxBlur(int32_t sizeX, int32_t sizeY) {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    return view != nullptr && bBoxBlurView(*view, sizeX, sizeY);
}
