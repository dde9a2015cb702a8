// Function 55: Gaussian blur of the whole destination, of a rectangle or of a polygon. An area
// is blurred on a copy that reaches a radius beyond it (held to the picture), so that the blur
// draws in the pixels around it, and the copy is drawn back clipped to the area. The clip
// is lifted again afterwards: the destination's later drawing is not confined to the area.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "component/drawing_composante.h"
#include "component/functions/drawing_frame.h"
#include "component/functions/offscreen_picture.h"
#include "component/functions/pixel_access_guard.h"
#include "component/functions/polygone_points.h"
#include "component/image_type/counted_ref.h"
#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/model/draw_params.h"
#include "draw/model/rects.h"
#include "draw/picture.h"

namespace {

constexpr int32_t kPictureForPixelEdits = 1024;

// How the blurred copy is confined to the area on the destination's context.
struct CAreaClip {
    virtual void Apply(IDrawContext* context) const = 0;

protected:
    ~CAreaClip() = default;
};

struct CRectClip final : CAreaClip {
    CIntRect rect;
    void Apply(IDrawContext* context) const override { context->ClipToRect(&rect, 0); }
};

struct CPolygonClip final : CAreaClip {
    const std::vector<POINT>* points = nullptr;
    void Apply(IDrawContext* context) const override {
        context->ClipToPolygon(points->data(), static_cast<int32_t>(points->size()), 0);
    }
};

// The part of the picture to blur for the area (x1, y1) - (x2, y2): from a radius left of and
// above the area (at least 0), as wide and high as the area plus the radius, held to the
// picture. It always covers the area itself.
CIntRect CopiedArea(CPicture* picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    int32_t radius) {
    const int64_t left = std::max<int64_t>(int64_t{x1} - radius, 0);
    const int64_t top = std::max<int64_t>(int64_t{y1} - radius, 0);
    const int64_t right =
        std::min<int64_t>(picture->nGetWidth(), left + (int64_t{x2} - x1) + radius);
    const int64_t bottom =
        std::min<int64_t>(picture->nGetHeight(), top + (int64_t{y2} - y1) + radius);
    return CIntRect(nClampToInt32(left), nClampToInt32(top), nClampToInt32(right - left),
                    nClampToInt32(bottom - top));
}

// The area of the picture copied onto an offscreen bitmap and blurred there, as a new picture;
// null when it cannot be made or blurred. An opaque picture goes onto an opaque bitmap: on a
// transparent one the blur, which works on premultiplied pixels, would wipe it out.
CPicture* pBlurredCopy(CPicture* picture, const CIntRect& area, int32_t radius) {
    TCountedRef<IDrawContext> context(
        pNewOffscreenContext(area.width, area.height, !bPictureHasAlpha(picture)));
    if (!context) return nullptr;
    const CIntRect at(0, 0, area.width, area.height);
    CDrawParams params;
    context->BeginRendering();
    context->PaintImagePartInt(picture, &params, &area, &at);
    context->EndRendering();
    TCountedRef<CPicture> copy(pSnapshotOfContext(context.Get()));
    if (!copy) return nullptr;
    TCountedRef<CBitmapEffects> effects(copy->pCreateBitmapEffects(nullptr, 0, nullptr));
    if (!effects || !effects->bGaussianBlur(radius, radius)) return nullptr;
    return copy.pDetach();
}

void BlurArea(CDrawingComposante& instance, IZEPImage* destination, int32_t x1, int32_t y1,
              int32_t x2, int32_t y2, int32_t radius, const CAreaClip& clip) {
    if (destination == nullptr) return;
    TCountedRef<CPicture> picture(destination->pGetPicture(kPictureForPixelEdits, 32, 0));
    if (!picture) return;
    const CIntRect area = CopiedArea(picture.Get(), x1, y1, x2, y2, radius);
    if (area.bIsEmpty()) return;
    TCountedRef<CPicture> blurred(pBlurredCopy(picture.Get(), area, radius));
    if (!blurred) return;
    picture.Reset();

    CDrawFrame frame(instance, destination, false);
    if (!frame.bReady()) return;
    IDrawContext* const context = frame.pContext();
    const CIntRect from(0, 0, area.width, area.height);
    CDrawParams params;
    context->SaveState();
    clip.Apply(context);
    context->PaintImagePartInt(blurred.Get(), &params, &from, &area);
    context->RestoreState();
    frame.Invalidate(nullptr);
}

}  // namespace

void CDrawingComposante::BlurImage(IZEPImage* destination, int32_t radius) {
    CPixelAccessGuard guard(destination, true);
    if (CBitmapEffects* effects = guard.pGetEffects()) effects->bGaussianBlur(radius, radius);
}

void CDrawingComposante::BlurRectangleArea(IZEPImage* destination, int32_t x1, int32_t y1,
                                           int32_t x2, int32_t y2, int32_t radius) {
    CRectClip clip;
    clip.rect.SetFromCorners(x1, y1, x2, y2);
    BlurArea(*this, destination, x1, y1, x2, y2, radius, clip);
}

void CDrawingComposante::BlurPolygonArea(IZEPImage* destination, void* polygone, int32_t radius) {
    if (destination == nullptr || polygone == nullptr) return;
    std::vector<POINT> points;
    if (!bReadPolygonePoints(*this, static_cast<IVMPolygone*>(polygone), points) || points.empty())
        return;
    const CIntRect bounds = GetPolygoneBounds(points);
    CPolygonClip clip;
    clip.points = &points;
    BlurArea(*this, destination, bounds.x, bounds.y,
             nClampToInt32(int64_t{bounds.x} + bounds.width),
             nClampToInt32(int64_t{bounds.y} + bounds.height), radius, clip);
}
