// Function 6: another image's pixels blended over the target's at an opacity.
#include "component/drawing_composante.h"
#include "component/functions/pixel_access_guard.h"
#include "component/image_type/counted_ref.h"
#include "draw/bitmap_effects.h"
#include "draw/picture.h"

namespace {

constexpr int32_t kPictureForPixelEdits = 1024;

}  // namespace

void CDrawingComposante::MixImage(IZEPImage* target, IZEPImage* source, double opacityPercent) {
    // An image mixed with itself stays as it is.
    if (target == nullptr || target == source) return;
    CPixelAccessGuard guard(target, true);
    CBitmapEffects* const effects = guard.pGetEffects();
    if (effects == nullptr) return;
    TCountedRef<CPicture> other(
        source != nullptr ? source->pGetPicture(kPictureForPixelEdits, 32, 0) : nullptr);
    effects->bMixBitmap(other.Get(), static_cast<float>(opacityPercent / 100.0), 1);
}
