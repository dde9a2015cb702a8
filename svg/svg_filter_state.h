// The state of one filter pass: the effect region, the pixel size and matrix of its bitmaps,
// the source graphic and source alpha made on first use, the last result and the named
// results. Every picture of the graph is a raster picture of the region's pixel size, held by
// reference; primitives read their inputs and never change them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "draw/model/matrix.h"
#include "draw/picture.h"
#include "foundation/held_reference.h"
#include "platform/win32/gdi_types.h"
#include "svg/svg_effect_region.h"

class IDrawContext;

struct CSvgFilterState {
    CSvgEffectRegion region;
    SIZE pixelSize{0, 0};
    CMatrix regionMatrix;
    // Names compared ignoring case: keys are stored lower-cased.
    std::unordered_map<std::string, Held<CPicture>> results;
    Held<CPicture> lastResult;
    Held<CPicture> sourceGraphic;
    Held<CPicture> sourceAlpha;
    bool bSourceRendered = false;  // tried once, even when it gave nothing
    bool bSourceAlphaMade = false;
    // Pixels still to be produced by this pass's primitives: a hostile graph of thousands of
    // primitives stops here.
    int64_t nPixelBudget = 0;
};

// Pixels the primitives of one pass may produce: a hundred full-size (1000 x 1000) bitmaps.
inline constexpr int64_t kSvgFilterPixelBudget = 100'000'000;
// A primitive costs a bitmap and its set-up even on a tiny region: smaller regions are charged
// as a 512 x 512 one, so that a long chain of them ends as soon as a large one would.
inline constexpr int64_t kSvgFilterMinimumCharge = 512 * 512;

// The picture an "in" or "in2" text names, without a new reference; null when it names
// nothing (BackgroundImage, BackgroundAlpha, an unknown result).
CPicture* ResolveFilterInput(CSvgFilterState* state, const char* name);
// The picture becomes the last result and, under a non-empty name, the named result that
// replaces an earlier one of that name.
void StoreFilterResult(CSvgFilterState* state, const char* resultName, Held<CPicture> picture);

// A new bitmap context of the region's pixel size (32 bits with alpha) with no transformation,
// or null.
Held<IDrawContext> NewFilterBitmap(const CSvgFilterState& state);
// The picture of what was drawn on a context NewFilterBitmap made, or null.
Held<CPicture> SnapshotFilterBitmap(IDrawContext* context);
// A copy of `input` for a primitive to change, or null.
Held<CPicture> CopyFilterInput(CPicture* input);
