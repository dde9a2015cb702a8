#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/model/rects.h"
#include "svg/svg_element_passes.h"
#include "svg/svg_filter_primitives.h"
#include "svg/svg_filter_state.h"
#include "svg/svg_renderer.h"

namespace {

// Filter passes inside filter passes: each level holds its offscreen bitmaps while the next
// renders, so deep nesting of filtered groups is refused before memory runs out.
constexpr int32_t kMaxNestedFilters = 8;

thread_local int32_t tNestedFilters = 0;

class CNestedFilter {
public:
    CNestedFilter() { ++tNestedFilters; }
    ~CNestedFilter() { --tNestedFilters; }
    CNestedFilter(const CNestedFilter&) = delete;
    CNestedFilter& operator=(const CNestedFilter&) = delete;
};

}  // namespace

void ApplyFilter(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* element, IXmlNode* filter,
                 int32_t) {
    if (tNestedFilters >= kMaxNestedFilters) return;
    const CNestedFilter nested;
    // The element renders inside the pass unfiltered; the renderer restores the text after
    // the element.
    CSvgStyle& style = renderer->rStyle();
    SvgStyleValues values = style.Save();
    values.filter.clear();
    style.Restore(values);

    CSvgFilterState state;
    state.region.pRenderer = renderer;
    state.region.pElement = element;
    if (!bComputeEffectRegion(&state.region, context, filter, false, nullptr)) return;
    state.pixelSize = GetRegionPixelSize(state.region);
    if (state.pixelSize.cx <= 0 || state.pixelSize.cy <= 0) return;
    state.regionMatrix = GetRegionMatrix(state.region);
    state.nPixelBudget = kSvgFilterPixelBudget;
    RunFilterGraph(&state, filter);
    if (!state.lastResult) return;
    const double opacity = style.Values().dOpacity;
    if (opacity < 1) {
        Held<CBitmapEffects> effects(state.lastResult->pCreateBitmapEffects(nullptr, 0, nullptr));
        if (effects) effects->bMultiplyAlpha(opacity);
    }
    const CDblRect rect{state.region.x, state.region.y, state.region.width, state.region.height};
    context->PaintImageInRectEx(state.lastResult.get(), &rect);
}
