// Function 30: the destination's picture resampled to a new size, or redrawn at that size on
// its background for the tiled modes and for high quality.
#include <algorithm>
#include <cmath>

#include "component/drawing_composante.h"
#include "component/functions/offscreen_picture.h"
#include "component/functions/pixel_access_guard.h"
#include "component/image_type/counted_ref.h"
#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/model/colour.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_params.h"
#include "draw/picture.h"

namespace {

constexpr uint32_t kHighQuality = 0x200000;
constexpr uint32_t kModeFitInside = 5;
constexpr uint32_t kModeFitCover = 7;
constexpr uint32_t kModeTiled = 4;
constexpr uint32_t kModeTiledCentred = 6;

// The size that keeps the destination's ratio: its own size times the smaller (inside) or the
// larger (cover) of the two ratios asked. False for an empty destination or a size beyond 32
// bits.
bool bKeepRatio(IZEPImage* destination, bool cover, SIZE* size) {
    const double width = destination->nGetWidth();
    const double height = destination->nGetHeight();
    if (!(width > 0 && height > 0)) return false;
    const double r = size->cx / width;
    const double q = size->cy / height;
    const double factor = cover ? std::max(r, q) : std::min(r, q);
    const double newWidth = std::trunc(width * factor);
    const double newHeight = std::trunc(height * factor);
    if (!(newWidth >= 0 && newWidth <= INT32_MAX && newHeight >= 0 && newHeight <= INT32_MAX))
        return false;
    *size = SIZE{static_cast<LONG>(newWidth), static_cast<LONG>(newHeight)};
    return true;
}

// The picture drawn at `size` with the display flags over the destination's background, as a
// new picture; null when it cannot be drawn.
CPicture* pRedrawn(IZEPImage* destination, CPicture* picture, const SIZE& size,
                   uint32_t displayFlags) {
    uint32_t colour = 0;
    int32_t alpha = 0;
    if (!destination->bGetBackgroundColour(&colour, &alpha)) return nullptr;
    // Stretched and tiled, an opaque picture covers the whole bitmap whatever the background.
    const uint32_t mode = displayFlags & CDrawParams::kModeMask;
    const bool covered = (mode == CDrawParams::kModeStretched || mode == CDrawParams::kModeTiled) &&
                         !bPictureHasAlpha(picture);
    TCountedRef<IDrawContext> context(
        pNewOffscreenContext(size.cx, size.cy, alpha == 255 || covered));
    if (!context) return nullptr;
    const CIntRect whole(0, 0, size.cx, size.cy);
    context->BeginRendering();
    if (alpha != 0) {
        const ColourValue fill(colour & 0x00FFFFFF);
        CDrawBrush brush(&fill);
        brush.nAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
        context->DrawRectFilled(&brush, nullptr, &whole);
    }
    CDrawParams params;
    params.SetDisplayFlags(displayFlags);
    context->PaintImageInt(picture, &params, &whole);
    context->EndRendering();
    return pSnapshotOfContext(context.Get());
}

}  // namespace

bool CDrawingComposante::bResizeImage(IZEPImage* destination, int32_t width, int32_t height,
                                      int32_t mode) {
    CPixelAccessGuard guard(destination, false);
    CBitmapEffects* const effects = guard.pGetEffects();
    if (effects == nullptr) return false;
    const uint32_t flags = static_cast<uint32_t>(mode);
    const bool highQuality = mode != -1 && (flags & kHighQuality) != 0;
    uint32_t displayMode = flags & CDrawParams::kModeMask;
    if (displayMode == 0) displayMode = CDrawParams::kModeStretched;

    SIZE size{width, height};
    const bool keepsRatio = displayMode == kModeFitInside || displayMode == kModeFitCover;
    if (keepsRatio && !bKeepRatio(destination, displayMode == kModeFitCover, &size)) return false;

    if (displayMode != kModeTiled && displayMode != kModeTiledCentred && !highQuality) {
        TCountedRef<CPicture> resampled(effects->pResample(&size, 1, 0));
        if (!resampled) return false;
        destination->SetPicture(resampled.Get());
        return true;
    }
    CPicture* const picture = guard.pGetPicture();
    if (picture == nullptr) return false;
    const uint32_t drawMode = keepsRatio ? CDrawParams::kModeStretched : displayMode;
    TCountedRef<CPicture> redrawn(
        pRedrawn(destination, picture, size, drawMode | (highQuality ? kHighQuality : 0)));
    if (!redrawn) return false;
    destination->SetPicture(redrawn.Get());
    return true;
}
