// Cropped copies and the three pixel effects of the Image value.
#include <cmath>
#include <limits>

#include "component/image_type/zep_image_type.h"
#include "draw/bitmap_effects.h"
#include "draw/picture.h"
#include "foundation/drawing_errors.h"
#include "foundation/module_def.h"
#include "foundation/xerror.h"

namespace {

// A coordinate times the scale, truncated; false when it leaves int32.
bool bScaled(int32_t value, double scale, int32_t* out) {
    const double scaled = std::trunc(static_cast<double>(value) * scale);
    // Tested before the cast because converting a double outside the int32 range is undefined.
    // With a scale of 1.5 a value of 7 gives 10.5 and is stored as 10; on failure the output is
    // left untouched.
    if (!std::isfinite(scaled) || scaled < 0.0 ||
        scaled > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    *out = static_cast<int32_t>(scaled);
    return true;
}

// The colour word carries red in its lowest byte: 0x332211 splits into red 0x11, green 0x22 and
// blue 0x33.
uint8_t nRed(uint32_t colour) {
    return static_cast<uint8_t>(colour);
}
uint8_t nGreen(uint32_t colour) {
    return static_cast<uint8_t>(colour >> 8);
}
uint8_t nBlue(uint32_t colour) {
    return static_cast<uint8_t>(colour >> 16);
}

}  // namespace

void CZEPImage::SetImageScale(double scale) {
    if (!std::isfinite(scale) || scale <= 0.0) return;
    // Clear drops the held picture and the context, so the picture, with whatever was drawn so
    // far, is kept alive here and put back afterwards.
    TCountedRef<CPicture> picture = TCountedRef<CPicture>::Share(GetPicture());
    Clear();
    // Clear and TakePicture leave m_dScale alone. It is stored even without a picture, and
    // EnsureContext passes it to the next surface.
    m_dScale = scale;
    if (picture) {
        picture->SetScale(scale);
        TakePicture(picture.pDetach());
    }
}

// Null comes back only when the new image cannot be created. A crop that fails returns an empty
// image with the error set, so the caller has to look at the error as well. The caller owns the
// copy.
CZEPImage* CZEPImage::pCropCopy(CXError* error, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
    CZEPImage* copy = pCreate(nullptr);
    if (copy == nullptr) return nullptr;
    CBitmapEffects* effects = pGetEffects();
    if (effects == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNoImage);
        return copy;
    }
    CIntRect part;
    // The part is given in unscaled units. At scale 2.0 the part 10, 5, 20, 15 becomes 20, 10, 40,
    // 30 and just fits a 60 by 40 picture; a width of 21 becomes 42, and 20 + 42 exceeds 60, so it
    // is refused. A part of zero width or height is refused too.
    const bool scaled = x >= 0 && y >= 0 && width >= 0 && height >= 0 &&
                        bScaled(x, m_dScale, &part.x) && bScaled(y, m_dScale, &part.y) &&
                        bScaled(width, m_dScale, &part.width) &&
                        bScaled(height, m_dScale, &part.height);
    // Sums and products in 64 bits: a part near the int32 limits must not wrap inside.
    if (scaled && int64_t{part.width} * part.height > 0 &&
        int64_t{part.x} + part.width <= m_picture->nGetWidth() &&
        int64_t{part.y} + part.height <= m_picture->nGetHeight()) {
        if (CPicture* picture = effects->pCopyRect(&part, nullptr, nullptr)) {
            picture->SetScale(m_dScale);
            copy->TakePicture(picture);
            copy->m_dScale = m_dScale;
            return copy;
        }
    }
    if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNotCropped);
    return copy;
}

// The error is also set when there is a picture but no effects object could be made for it. The
// pointer is borrowed from m_effects and must not be released.
CBitmapEffects* CZEPImage::pEffectsOrError(CXError* error) {
    CBitmapEffects* effects = pGetEffects();
    if (effects == nullptr && error != nullptr) error->SetError(gModuleDef, kDrawErrorNoImage);
    return effects;
}

void CZEPImage::DrawBorder(CXError* error, uint32_t colour, int32_t width, bool flag) {
    CBitmapEffects* effects = pEffectsOrError(error);
    if (effects == nullptr) return;
    const PackedColour border{nBlue(colour), nGreen(colour), nRed(colour), 0xFF};
    effects->bDrawBorder(&border, width, flag ? 1 : 0);
    // The effect changed the picture, not the drawing context. This mark makes GetDrawContext
    // paint the picture into the context before anyone draws on it.
    m_bPixelsChanged = true;
}

void CZEPImage::PaintNearColour(CXError* error, uint32_t colour, double percentage) {
    CBitmapEffects* effects = pEffectsOrError(error);
    if (effects == nullptr) return;
    const ColourValue near(colour);
    // Percent becomes a fraction: 25 is passed as 0.25.
    effects->bPaintNearColor(&near, static_cast<float>(percentage / 100.0), 0);
    m_bPixelsChanged = true;
}

void CZEPImage::DrawShadow(CXError* error, uint32_t colour, bool flag, double opacityPercentage) {
    CBitmapEffects* effects = pEffectsOrError(error);
    if (effects == nullptr) return;
    // Pixel order: blue in the low byte.
    const uint32_t shadow =
        (uint32_t{nRed(colour)} << 16) | (uint32_t{nGreen(colour)} << 8) | nBlue(colour);
    effects->bDiagonalShadow(shadow, static_cast<float>(opacityPercentage / 100.0), flag ? 1 : 0);
    m_bPixelsChanged = true;
}
