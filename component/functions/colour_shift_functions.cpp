// Functions 29, 35, 36 and 37: hue, saturation and lightness shifts of a destination's pixels,
// in place or into a target destination (the source then keeps its pixels).
#include "component/drawing_composante.h"
#include "component/functions/pixel_access_guard.h"
#include "component/image_type/counted_ref.h"
#include "draw/bitmap_effects.h"
#include "draw/picture.h"
#include "vm/protocol/zep_image.h"

namespace {

constexpr int32_t kPictureForPixelEdits = 1024;

bool bShiftInPlace(IZEPImage* destination, int32_t hue, int32_t saturation, int32_t lightness) {
    if (destination == nullptr) return false;
    // The effects object is obtained from the guard, so the guard has to stay in scope until the
    // shift has run.
    CPixelAccessGuard guard(destination, true);
    CBitmapEffects* const effects = guard.pGetEffects();
    return effects != nullptr && effects->bShiftHsl(hue, saturation, lightness);
}

// The destination's picture is shifted on a copy that becomes the target's content.
bool bShiftInto(IZEPImage* destination, int32_t hue, int32_t saturation, int32_t lightness,
                IZEPImage* target) {
    // Both images are tested before anything is read, and each later failure returns before the
    // target is touched. Until SetPicture is reached, the target keeps its content.
    if (destination == nullptr || target == nullptr) return false;
    TCountedRef<CPicture> picture(destination->pGetPicture(kPictureForPixelEdits, 32, 0));
    if (!picture) return false;
    // The shift works on this rendered copy, which is what leaves the source picture's pixels
    // alone. Shifting the picture itself would change the source image as well.
    TCountedRef<CPicture> copy(picture->pRenderToBitmap(0));
    if (!copy) return false;
    // The effects object works on the copy, so its edits must be finished before the copy is
    // handed to the target.
    TCountedRef<CBitmapEffects> effects(copy->pCreateBitmapEffects(nullptr, 0, nullptr));
    if (!effects) return false;
    const bool shifted = effects->bShiftHsl(hue, saturation, lightness);
    // The target takes the copy whatever the shift reported. A false result therefore does not
    // prove that the target is unchanged: it may hold a new picture whose shift failed.
    target->SetPicture(copy.Get());
    return shifted;
}

}  // namespace

bool CDrawingComposante::bShiftImageHsl(IZEPImage* destination, int32_t hue, int32_t saturation,
                                        int32_t lightness) {
    return bShiftInPlace(destination, hue, saturation, lightness);
}
bool CDrawingComposante::bShiftImageHslInto(IZEPImage* destination, int32_t hue, int32_t saturation,
                                            int32_t lightness, IZEPImage* target) {
    return bShiftInto(destination, hue, saturation, lightness, target);
}
bool CDrawingComposante::bShiftImageHue(IZEPImage* destination, int32_t hue) {
    // The single-component functions pass 0 for the other two shifts. A hue of 30 goes on as (30,
    // 0, 0), and a saturation of 30 as (0, 30, 0).
    return bShiftInPlace(destination, hue, 0, 0);
}
bool CDrawingComposante::bShiftImageHueInto(IZEPImage* destination, int32_t hue,
                                            IZEPImage* target) {
    return bShiftInto(destination, hue, 0, 0, target);
}
bool CDrawingComposante::bShiftImageSaturation(IZEPImage* destination, int32_t saturation) {
    return bShiftInPlace(destination, 0, saturation, 0);
}
bool CDrawingComposante::bShiftImageSaturationInto(IZEPImage* destination, int32_t saturation,
                                                   IZEPImage* target) {
    return bShiftInto(destination, 0, saturation, 0, target);
}
bool CDrawingComposante::bShiftImageLightness(IZEPImage* destination, int32_t lightness) {
    return bShiftInPlace(destination, 0, 0, lightness);
}
bool CDrawingComposante::bShiftImageLightnessInto(IZEPImage* destination, int32_t lightness,
                                                  IZEPImage* target) {
    return bShiftInto(destination, 0, 0, lightness, target);
}
