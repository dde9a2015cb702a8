/*
 * Resolves the input names of a filter graph to pictures and keeps the results that later
 * primitives read. The source graphic is rendered offscreen on first request and the source alpha
 * is derived from a copy of it; both are then served from the state. Storing a result updates the
 * default input and, if it has a name, the map searched by name.
 */
#include "svg/svg_filter_state.h"

#include <strings.h>

#include <cctype>

#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "svg/svg_renderer.h"

namespace {

// No clip, no mask, no filter, and the style kept with opacity 1: the pass paints the
// opacity once over the result.
constexpr int32_t kSourceGraphicPasses = CSvgRenderer::kPassClipDone | CSvgRenderer::kPassMaskDone |
                                         CSvgRenderer::kPassFilterDone |
                                         CSvgRenderer::kPassStyleDone;

std::string LowerCased(const char* text) {
    std::string key(text);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

CPicture* pSourceGraphic(CSvgFilterState* state) {
    if (!state->bSourceRendered) {
        state->bSourceRendered = true;
        state->sourceGraphic.reset(RenderOffscreen(state->region, state->region.pElement,
                                                   state->regionMatrix, kSourceGraphicPasses));
    }
    return state->sourceGraphic.get();
}

CPicture* pSourceAlpha(CSvgFilterState* state) {
    if (!state->bSourceAlphaMade) {
        // Set before the work, so a failure on a path below leaves the source alpha null for later
        // requests too.
        state->bSourceAlphaMade = true;
        CPicture* source = pSourceGraphic(state);
        if (source == nullptr) return nullptr;
        // The reduction to alpha changes pixels in place; the shared source graphic must keep its
        // colours.
        Held<CPicture> copy = CopyFilterInput(source);
        if (!copy) return nullptr;
        Held<CBitmapEffects> effects(copy->pCreateBitmapEffects(nullptr, 0, nullptr));
        if (effects && effects->bAlphaOnly()) state->sourceAlpha = std::move(copy);
    }
    return state->sourceAlpha.get();
}

}  // namespace

CPicture* ResolveFilterInput(CSvgFilterState* state, const char* name) {
    if (name == nullptr || *name == '\0') {
        // The first primitive has no result before it, so its default input is the source graphic.
        if (state->lastResult) return state->lastResult.get();
        return pSourceGraphic(state);
    }
    // Reserved words are tested before the map: a result stored as "SourceGraphic" cannot be
    // reached by that name.
    if (strcasecmp(name, "SourceGraphic") == 0) return pSourceGraphic(state);
    if (strcasecmp(name, "SourceAlpha") == 0) return pSourceAlpha(state);
    if (strcasecmp(name, "BackgroundImage") == 0 || strcasecmp(name, "BackgroundAlpha") == 0)
        return nullptr;
    auto found = state->results.find(LowerCased(name));
    return found != state->results.end() ? found->second.get() : nullptr;
}

void StoreFilterResult(CSvgFilterState* state, const char* resultName, Held<CPicture> picture) {
    if (!picture) return;
    if (resultName != nullptr && *resultName != '\0') {
        // The map entry and lastResult each own a reference; the argument brings only one.
        picture->AddRef();
        state->results[LowerCased(resultName)].reset(picture.get());
    }
    state->lastResult = std::move(picture);
}

Held<IDrawContext> NewFilterBitmap(const CSvgFilterState& state) {
    return Held<IDrawContext>(pNewRegionContext(state.region, *CMatrix::pIdentity()));
}

Held<CPicture> SnapshotFilterBitmap(IDrawContext* context) {
    return Held<CPicture>(pSnapshotRegionContext(context));
}

Held<CPicture> CopyFilterInput(CPicture* input) {
    return Held<CPicture>(input != nullptr ? input->pRenderToBitmap(0) : nullptr);
}
