#include <strings.h>

#include <memory>

#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/model/draw_params.h"
#include "draw/model/matrix.h"
#include "draw/model/rects.h"
#include "draw/picture.h"
#include "foundation/held_reference.h"
#include "svg/svg_child_elements.h"
#include "svg/svg_effect_region.h"
#include "svg/svg_element_passes.h"
#include "svg/svg_renderer.h"
#include "vm/protocol/xml_components.h"

namespace {

using PicturePtr = std::unique_ptr<CPicture, PictureRelease>;

// Pass flags of the masked element's offscreen rendering: its clip is done, its mask is this
// pass and its opacity is composited once, here; a filter still applies.
constexpr int32_t kMaskedElementPasses =
    CSvgRenderer::kPassClipDone | CSvgRenderer::kPassMaskDone | CSvgRenderer::kPassStyleDone;

// The mask element's children rendered into a bitmap of the region under `matrix`, in the
// masked element's style state without its opacity (the masked result carries it); null when
// the mask is already being drawn (its content refers to it again) or no bitmap is made.
CPicture* pRenderMaskContent(const CSvgEffectRegion& region, const CMatrix& matrix) {
    CSvgRenderer* renderer = region.pRenderer;
    const char* id = region.pMaskElement->pGetAttribute("id");
    if (!renderer->bEnterActive(id)) return nullptr;
    CPicture* picture = nullptr;
    if (Held<IDrawContext> context{pNewRegionContext(region, matrix)}) {
        const SvgStyleValues saved = renderer->rStyle().Save();
        SvgStyleValues opaque = saved;
        opaque.dOpacity = 1.0;
        renderer->rStyle().Restore(opaque);
        ForEachChildElement(region.pMaskElement, [&](IXmlNode* child) {
            renderer->RenderElement(context.get(), child, 0);
        });
        renderer->rStyle().Restore(saved);
        picture = pSnapshotRegionContext(context.get());
    }
    renderer->LeaveActive(id);
    return picture;
}

constexpr uint32_t kNoSmoothing = 0x800000;  // display flag: nearest-neighbour stretching

// The element's bitmap with the mask's luminance as a second alpha and the opacity applied.
bool bCombine(CPicture* element, CPicture* mask, double opacity) {
    Held<CBitmapEffects> maskEffects(mask->pCreateBitmapEffects(nullptr, 0, nullptr));
    Held<CBitmapEffects> effects(element->pCreateBitmapEffects(nullptr, 0, nullptr));
    if (!maskEffects || !effects || !maskEffects->bLuminanceToAlpha() ||
        !effects->bBlend(mask, blend_modes::kAlphaProduct, nullptr))
        return false;
    return opacity >= 1.0 || effects->bMultiplyAlpha(opacity);
}

}  // namespace

void ApplyMask(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* element, IXmlNode* mask,
               int32_t) {
    const char* contentUnits = mask->pGetAttribute("maskContentUnits");
    const bool boxContent =
        contentUnits != nullptr && strcasecmp(contentUnits, "objectBoundingBox") == 0;
    CSvgEffectRegion region;
    region.pRenderer = renderer;
    region.pElement = element;
    region.pMaskElement = mask;
    CIntRect bounds;
    if (!bComputeEffectRegion(&region, context, mask, true, boxContent ? &bounds : nullptr)) return;
    region.contentMatrix.Assign(*CMatrix::pIdentity());
    if (boxContent) {
        // Content scaled by bounds without area would be singular: nothing is drawn.
        if (bounds.width <= 0 || bounds.height <= 0) return;
        CMatrix shift, scale;
        shift.SetTranslation(bounds.x, bounds.y);
        scale.SetScaling(bounds.width, bounds.height);
        shift.Multiply(&region.contentMatrix, scale);
    }
    const double opacity = renderer->rStyle().Values().dOpacity;
    const CMatrix regionMatrix = GetRegionMatrix(region);
    PicturePtr masked(RenderOffscreen(region, element, regionMatrix, kMaskedElementPasses));
    if (!masked) return;
    CMatrix contentMatrix;
    regionMatrix.Multiply(&contentMatrix, region.contentMatrix);
    PicturePtr maskPicture(pRenderMaskContent(region, contentMatrix));
    if (!maskPicture || !bCombine(masked.get(), maskPicture.get(), opacity)) return;
    const CDblRect rect{region.x, region.y, region.width, region.height};
    // Whole pixels stretched onto the region without smoothing, so that no edge of the element
    // or of the mask spreads over its neighbours.
    CDrawParams params;
    params.SetDisplayFlags(CDrawParams::kModeStretched | kNoSmoothing);
    context->PaintImageClipped(masked.get(), &params, nullptr, &rect, nullptr);
}
