// The colour edits of the effects object.
#include "codecs/effects/bitmap_effects_object.h"
#include "codecs/effects/border_effect.h"
#include "codecs/effects/colour_edits.h"
#include "codecs/effects/diagonal_shadow.h"
#include "codecs/effects/dominant_colour.h"
#include "codecs/effects/pixel_routines.h"
#include "codecs/effects/pixel_transforms.h"

// The shifts are tested only after the lock, so three zeros skip the pixel pass and return true,
// but still return false when the picture cannot be locked.
bool CBitmapEffectsObject::bShiftHsl(int32_t hue, int32_t saturation, int32_t lightness) {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr) return false;
    if (hue != 0 || saturation != 0 || lightness != 0)
        ShiftHslPixels(view.get(), hue, saturation, lightness);
    return true;
}

bool CBitmapEffectsObject::bMixBitmap(CPicture* source, float opacity, int32_t keepAlpha) {
    if (source == nullptr) return false;
    // The negated comparison also catches NaN: a zero, negative or NaN opacity returns true before
    // either picture is locked.
    if (!(opacity > 0.0f)) return true;
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr) return false;
    CPixelLockHolder otherHolder;
    auto other = LockPixelBuffer(source, otherHolder, effects_lock_modes::kBottomUp);
    // LockOwner reaches only m_pOwner, so the second picture is locked directly and needs the same
    // depth check here before MixPixels walks both views.
    if (other == nullptr || !bIsEffectsView(*other)) return false;
    MixPixels(*view, *other, opacity, keepAlpha != 0);
    return true;
}

bool CBitmapEffectsObject::bPaintNearColor(const ColourValue* colour, float factor,
                                           int32_t spareBackground) {
    if (colour == nullptr) return false;
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr) return false;
    // A zero spareBackground means false and any other value true; factor goes on as given, with
    // no range check at this level.
    BlendColourOver(factor, *view, *colour, spareBackground != 0);
    return true;
}

bool CBitmapEffectsObject::bDiagonalShadow(uint32_t colour, float opacity,
                                           int32_t spareBackground) {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    // The && keeps a null view from being dereferenced, and the routine's own result becomes the
    // return value, so false can also mean that the shadow was not drawn.
    return view != nullptr && bDiagonalShadowOnView(*view, colour, opacity, spareBackground != 0);
}

bool CBitmapEffectsObject::bDrawBorder(const PackedColour* colour, int32_t width, int32_t glow) {
    if (colour == nullptr) return false;
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    return view != nullptr && bDrawBorderOnView(*view, *colour, width, glow != 0);
}

bool CBitmapEffectsObject::bMultiplyAlpha(double factor) {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    // Without an alpha channel there is nothing to scale, so the call fails. LockOwnerWithAlpha
    // makes the same test but locks in stored order, while this edit takes the bottom-up lock.
    if (view == nullptr || view->bHasAlpha == 0) return false;
    MultiplyAlphaPixels(*view, factor);
    return true;
}

bool CBitmapEffectsObject::bInvert() {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr) return false;
    InvertPixels(*view);
    return true;
}

ColourValue CBitmapEffectsObject::nGetDominantColor() {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    // The return type is a colour, so kColourNotGiven stands in for the false that the other edits
    // return on a refused lock.
    if (view == nullptr) return kColourNotGiven;
    return nDominantColourOf(*view);
}

bool CBitmapEffectsObject::bSetColor(ColourValue colour, bool opaqueOnly) {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    // LockOwner lets through 24 and 32 bits, so this leaves 32. The test is on depth and not on
    // bHasAlpha: a 32-bit view without the alpha flag is still accepted.
    if (view == nullptr || view->nBitsPerPixel < 32) return false;
    SetPixelsColour(*view, colour, opaqueOnly);
    return true;
}

bool CBitmapEffectsObject::bColorToTransparent(const ColourValue* colour) {
    if (colour == nullptr) return false;
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    // A colour can only be made transparent where there is an alpha channel to write to; a 24-bit
    // picture gets false and keeps its pixels.
    if (view == nullptr || view->bHasAlpha == 0) return false;
    ColourToTransparentPixels(*view, *colour);
    return true;
}

bool CBitmapEffectsObject::bUnderlayColor(uint32_t colour, int32_t mode, int32_t threshold) {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr || view->bHasAlpha == 0) return false;
    UnderlayPixels(*view, colour, mode, threshold);
    return true;
}

bool CBitmapEffectsObject::bSwapRedBlue() {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr) return false;
    SwapRedBluePixels(*view);
    return true;
}

bool CBitmapEffectsObject::bBrightnessContrast(int32_t brightness, int32_t contrast) {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr) return false;
    BrightnessContrastPixels(*view, brightness, contrast);
    return true;
}

bool CBitmapEffectsObject::bColorize(ColourValue colour, int32_t percentage) {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr) return false;
    // The percentage is handed on unchecked, so any limit on it has to come from ColourizePixels.
    ColourizePixels(*view, colour, percentage);
    return true;
}
