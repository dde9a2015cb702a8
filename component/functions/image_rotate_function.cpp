// Function 33: the destination rotated about a centre, in place (mode 1 on bitmaps) or into a
// new picture: of the destination's size, grown to the rotated bounds, or grown and fitted back
// inside the destination (mode 2).
#include <algorithm>
#include <cmath>

#include "component/drawing_composante.h"
#include "component/functions/pixel_access_guard.h"
#include "component/image_type/counted_ref.h"
#include "draw/bitmap_effects.h"
#include "draw/model/dbl_point.h"
#include "draw/picture.h"
#include "draw/rotated_bounds.h"
#include "foundation/drawing_errors.h"
#include "foundation/module_def.h"

namespace {

// Other mode values are accepted as well: they rotate into a new picture that is not fitted back.
constexpr int32_t kModeInPlace = 1;
constexpr int32_t kModeFitBack = 2;
constexpr int32_t kBilinear = 1;
constexpr int32_t kFitInside = 1;

// NaN is caught first because std::clamp would let it through and converting it to an integer is
// undefined. Other values lose their fraction towards zero and are held to 32 bits: -3.7 gives -3,
// 5e9 gives 2147483647.
int32_t nTruncated(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// The picture's pixel at `point` as B, G, R, A; black when it cannot be read.
PackedColour ReadPixel(CBitmapEffects* effects, POINT point) {
    PackedColour colour{};
    // Unlock is called only after a lock that succeeded; otherwise the colour keeps its zeros.
    if (effects->pLock() != nullptr) {
        effects->nGetPixel(&point, &colour);
        effects->Unlock();
    }
    return colour;
}

bool bRotateInPlace(IZEPImage* destination, double angle, double centreX, double centreY) {
    CPixelAccessGuard guard(destination, true);
    CBitmapEffects* const effects = guard.pGetEffects();
    CPicture* const picture = guard.pGetPicture();
    if (effects == nullptr || picture == nullptr) return false;
    // What the rotation uncovers takes the colour of the bottom-right corner.
    const PackedColour background =
        ReadPixel(effects, POINT{picture->nGetWidth() - 1, picture->nGetHeight() - 1});
    // The centre comes in the destination's units and is scaled to the picture's pixels, then cut
    // to whole ones: 10.3 at scale 2 becomes 20.
    const double scale = picture->dGetScale();
    const POINT centre{nTruncated(centreX * scale), nTruncated(centreY * scale)};
    return effects->bRotateTiles(-angle, &background, 1, 1, &centre, kBilinear);
}

}  // namespace

bool CDrawingComposante::bRotateImage(IZEPImage* destination, double angle, int32_t mode,
                                      double centreX, double centreY) {
    // Only an exact 0 is skipped, and it succeeds even without a destination; 360 goes through the
    // full rotation.
    if (angle == 0.0) return true;
    if (destination == nullptr) return false;
    const bool bitmap = destination->bIsBitmap() != FALSE;
    if (mode == kModeInPlace && bitmap) return bRotateInPlace(destination, angle, centreX, centreY);

    // A bitmap in mode 1 has already returned, so each bitmap that gets here grows. Anything else
    // grows in mode 2 only and otherwise keeps the destination's size.
    const bool grow = (mode != kModeInPlace && bitmap) || mode == kModeFitBack;
    CPixelAccessGuard guard(destination, false);
    CBitmapEffects* const effects = guard.pGetEffects();
    CPicture* const picture = guard.pGetPicture();
    if (effects == nullptr || picture == nullptr) return false;

    uint32_t colour = 0;
    int32_t alpha = 0;
    PackedColour background{};
    if (destination->bGetBackgroundColour(&colour, &alpha)) {
        // The colour word holds red in its low byte, while PackedColour starts with blue:
        // 0x00112233 becomes B 0x11, G 0x22, R 0x33.
        background = PackedColour{static_cast<uint8_t>(colour >> 16),
                                  static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour),
                                  static_cast<uint8_t>(std::clamp(alpha, 0, 255))};
    } else {
        // Without a background colour the top-left pixel fills in, not the bottom-right one used
        // in place.
        background = ReadPixel(effects, POINT{0, 0});
    }
    const double scale = picture->dGetScale();
    const CDblPoint centre{centreX * scale, centreY * scale};
    const int32_t width = destination->nGetWidth();
    const int32_t height = destination->nGetHeight();
    CIntRect area(0, 0, nTruncated(width * scale), nTruncated(height * scale));
    if (grow) {
        const RECT whole{0, 0, area.width, area.height};
        RECT bounds{};
        // When the bounds cannot be computed, the area stays at the unrotated size. The bounds
        // take the angle as given, whereas pRotate below takes it negated.
        if (nRotatedBounds(&whole, &bounds, angle, centre) == 0) area.SetFromRect(&bounds);
    }
    TCountedRef<CPicture> rotated(
        effects->pRotate(-angle, &background, &centre, &area, kBilinear, 0));
    if (!rotated) {
        SetError(gModuleDef, kDrawErrorNotRotated);
        return false;
    }
    if (mode == kModeFitBack) {
        TCountedRef<CBitmapEffects> fitter(rotated->pCreateBitmapEffects(nullptr, 0, nullptr));
        // The size is the destination's own, without the picture's scale, and was read before
        // SetPicture replaces anything. A failed fit returns false with the destination still
        // holding its old picture.
        SIZE size{width, height};
        TCountedRef<CPicture> fitted(fitter ? fitter->pFitSize(&size, kFitInside, 1, 0) : nullptr);
        if (!fitted) return false;
        destination->SetPicture(fitted.Get());
        return true;
    }
    destination->SetPicture(rotated.Get());
    return true;
}
