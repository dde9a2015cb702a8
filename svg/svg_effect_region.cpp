/*
 * Turns the x, y, width and height of a mask or filter element into a rectangle in user units and
 * picks a bitmap resolution for it. bComputeEffectRegion has to succeed first, because the pixel
 * size and the matrix are derived from the region's fields. RenderOffscreen then joins the other
 * steps: a new bitmap context under the given matrix, the element drawn into it, and a snapshot
 * returned.
 */
#include "svg/svg_effect_region.h"

#include <strings.h>

#include <cmath>

#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/model/rects.h"
#include "foundation/held_reference.h"
#include "svg/svg_picture.h"
#include "svg/svg_renderer.h"
#include "svg/svg_value_parsers.h"
#include "vm/protocol/xml_components.h"

namespace {

// Offscreen bitmaps are at most this many pixels a side.
constexpr double kMaxRegionPixels = 1000.0;

const char* pTextOr(IXmlNode* node, const char* name, const char* fallback) {
    const char* text = node->pGetAttribute(name);
    return text != nullptr && *text != '\0' ? text : fallback;
}

// The bitmap gets at least one pixel per user unit, unless the side would pass the limit. An
// extent of 400 at device scale 3 would need 1200 pixels, so the scale drops to 1000 / 400 = 2.5;
// an extent of 5000 gets 0.2.
double dAxisScale(double deviceScale, double extent) {
    double scale = deviceScale > 1.0 ? deviceScale : 1.0;
    if (extent * scale > kMaxRegionPixels) scale = kMaxRegionPixels / extent;
    return scale;
}

// Whole pixels of one side, clamped in floating point; the region's own checks keep it
// within 1..1000.
LONG nPixels(double scale, double extent) {
    const double pixels = std::floor(scale * extent + 0.5);
    // Written as a negated comparison so that a NaN also gives 0, before the cast to an integer
    // could meet it.
    if (!(pixels > 0.0)) return 0;
    return static_cast<LONG>(std::fmin(pixels, kMaxRegionPixels));
}

}  // namespace

bool bComputeEffectRegion(CSvgEffectRegion* region, IDrawContext* context, IXmlNode* unitsElement,
                          bool isMask, CIntRect* bounds) {
    if (region == nullptr || region->pRenderer == nullptr || region->pElement == nullptr ||
        unitsElement == nullptr)
        return false;
    const char* units = unitsElement->pGetAttribute(isMask ? "maskUnits" : "filterUnits");
    const bool userSpace = units != nullptr && strcasecmp(units, "userSpaceOnUse") == 0;

    double viewBox[4] = {0, 0, 0, 0};
    CSvgPicture* picture = region->pRenderer->pGetPicture();
    if (picture == nullptr || !picture->bGetViewBox(viewBox)) {
        for (double& side : viewBox)
            side = 0;
    }

    CIntRect box;
    // User space units do not need the element's bounds, but a caller that passes `bounds` wants
    // them in either case. They are stored before the later checks, so they can be set even when
    // the result is false.
    if (!userSpace || bounds != nullptr) {
        if (!region->pRenderer->bGetBounds(context, region->pElement, *CMatrix::pIdentity(), &box))
            return false;
        if (bounds != nullptr) *bounds = box;
    }

    // The defaults reach a tenth past the reference box on each side: from -10%, a width of 120%
    // ends at 110%.
    const char* xText = pTextOr(unitsElement, "x", "-10%");
    const char* yText = pTextOr(unitsElement, "y", "-10%");
    const char* widthText = pTextOr(unitsElement, "width", "120%");
    const char* heightText = pTextOr(unitsElement, "height", "120%");
    if (userSpace) {
        region->x = ReadSvgLength(xText, true, false, viewBox[2], viewBox[0], context);
        region->y = ReadSvgLength(yText, false, false, viewBox[3], viewBox[1], context);
        region->width = ReadSvgLength(widthText, true, false, viewBox[2], 0, context);
        region->height = ReadSvgLength(heightText, false, false, viewBox[3], 0, context);
        region->boundsX = 0;
        region->boundsY = 0;
    } else {
        region->x = ReadSvgLength(xText, true, true, box.width, box.x, context);
        region->y = ReadSvgLength(yText, false, true, box.height, box.y, context);
        region->width = ReadSvgLength(widthText, true, true, box.width, 0, context);
        region->height = ReadSvgLength(heightText, false, true, box.height, 0, context);
        region->boundsX = box.x;
        region->boundsY = box.y;
    }
    // A region without area (a negative or zero side, or one that is not a number) has no
    // bitmap and draws nothing.
    if (!std::isfinite(region->x) || !std::isfinite(region->y) || !(region->width > 0) ||
        !(region->height > 0) || !std::isfinite(region->width) || !std::isfinite(region->height))
        return false;
    // The scales divide by the sides when they hit the limit, so the check for positive, finite
    // sides has to come before this.
    region->scaleX = dAxisScale(region->pRenderer->dDeviceScaleX(), region->width);
    region->scaleY = dAxisScale(region->pRenderer->dDeviceScaleY(), region->height);
    // A side can still round to no pixels: 0.4 units at scale 1 give floor(0.9) = 0, and the
    // region is refused.
    const SIZE pixels = GetRegionPixelSize(*region);
    return pixels.cx > 0 && pixels.cy > 0;
}

SIZE GetRegionPixelSize(const CSvgEffectRegion& region) {
    return SIZE{nPixels(region.scaleX, region.width), nPixels(region.scaleY, region.height)};
}

CMatrix GetRegionMatrix(const CSvgEffectRegion& region) {
    CMatrix scale;
    scale.SetScaling(region.scaleX, region.scaleY);
    CMatrix shift;
    // The shift is in user units, so it has to take effect before the scaling for the region's
    // corner to land on pixel 0, 0.
    shift.SetTranslation(-region.x, -region.y);
    CMatrix matrix;
    scale.Multiply(&matrix, shift);
    return matrix;
}

IDrawContext* pNewRegionContext(const CSvgEffectRegion& region, const CMatrix& matrix) {
    CSvgPicture* picture = region.pRenderer != nullptr ? region.pRenderer->pGetPicture() : nullptr;
    const SIZE size = GetRegionPixelSize(region);
    if (picture == nullptr || size.cx <= 0 || size.cy <= 0) return nullptr;
    CDrawServices services(picture->pGetOwner());
    IDrawContext* context =
        services.pCreateBitmapContext(&size, draw_bitmap_types::kGdiPlusArgb32, 0);
    if (context != nullptr) context->ConcatTransform(&matrix);
    return context;
}

CPicture* pSnapshotRegionContext(IDrawContext* context) {
    // The surface is held only for the snapshot and released on return; a null context gives an
    // empty holder and so a null picture.
    Held<IDrawSurface> surface(context != nullptr ? context->pGetSurface() : nullptr);
    return surface ? surface->pSnapshotImage() : nullptr;
}

CPicture* RenderOffscreen(const CSvgEffectRegion& region, IXmlNode* element, const CMatrix& matrix,
                          int32_t passFlags) {
    if (element == nullptr) return nullptr;
    // The context is released when this returns, so the snapshot is what carries the pixels out.
    Held<IDrawContext> context(pNewRegionContext(region, matrix));
    if (!context) return nullptr;
    region.pRenderer->RenderElement(context.get(), element, passFlags);
    return pSnapshotRegionContext(context.get());
}
