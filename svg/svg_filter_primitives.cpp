/*
 * Runs the primitives of a filter element over bitmaps of the region's pixel size. RunFilterGraph
 * goes through the children in order, charges each known primitive to the pixel budget and passes
 * it to bRunFilterPrimitive, which picks its function. A primitive either changes a copy of its
 * input or paints a new bitmap, then stores the picture through bStore, where later primitives can
 * find it by its "result" name. ApplyFilter draws the state's last result once the graph has run.
 */
#include "svg/svg_filter_primitives.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <string_view>
#include <vector>

#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/model/draw_brush.h"
#include "draw/model/rects.h"
#include "foundation/grow_array.h"
#include "svg/svg_child_elements.h"
#include "svg/svg_declarations.h"
#include "svg/svg_filter_state.h"
#include "svg/svg_image_element.h"
#include "svg/svg_int_conversion.h"
#include "svg/svg_renderer.h"
#include "svg/svg_text_views.h"
#include "svg/svg_value_parsers.h"
#include "vm/protocol/xml_components.h"

namespace {

bool bNameIs(IXmlNode* node, const char* name) {
    const char* own = node->pGetName();
    return own != nullptr && strcasecmp(own, name) == 0;
}

bool bIs(const char* text, const char* word) {
    // A missing attribute matches no word, so callers can compare without a null check of their
    // own.
    return text != nullptr && strcasecmp(text, word) == 0;
}

// Document numbers handed on as floats: held to the float range first.
float fNumberAttribute(IXmlNode* node, const char* name) {
    // Converting a double beyond the float range is undefined behaviour, so a value such as 1e300
    // is brought down to FLT_MAX before the cast.
    return static_cast<float>(std::clamp(ReadAttributeNumber(node->pGetAttribute(name)),
                                         double{-FLT_MAX}, double{FLT_MAX}));
}

Held<CBitmapEffects> EffectsOf(CPicture* picture) {
    return Held<CBitmapEffects>(picture->pCreateBitmapEffects(nullptr, 0, nullptr));
}

bool bStore(CSvgFilterState* state, IXmlNode* node, Held<CPicture> picture) {
    // Callers pass copies and snapshots on unchecked; a null one ends here as a failed primitive
    // and stores nothing.
    if (!picture) return false;
    StoreFilterResult(state, node->pGetAttribute("result"), std::move(picture));
    return true;
}

// The primitives that change a copy of "in" with one effects operation.
template <class Operate>
bool bOnCopyOfInput(CSvgFilterState* state, IXmlNode* node, Operate&& operate) {
    // The input itself is never changed, because other primitives may name the same picture as
    // their input. The operation works on a copy, and that copy becomes the result.
    CPicture* input = ResolveFilterInput(state, node->pGetAttribute("in"));
    if (input == nullptr) return false;
    Held<CPicture> copy = CopyFilterInput(input);
    if (!copy) return false;
    {
        // The inner block releases the effects object before the picture it works on is handed to
        // the state.
        Held<CBitmapEffects> effects = EffectsOf(copy.get());
        if (!effects) return false;
        operate(effects.get());
    }
    return bStore(state, node, std::move(copy));
}

// The same with a second input "in2" both need.
template <class Operate>
bool bOnCopyWithSecondInput(CSvgFilterState* state, IXmlNode* node, Operate&& operate) {
    CPicture* second = ResolveFilterInput(state, node->pGetAttribute("in2"));
    // Both inputs are looked up before anything is copied, so a primitive that lacks one costs no
    // bitmap. "in" is then resolved again by bOnCopyOfInput, while the second picture goes to the
    // operation through the lambda.
    if (second == nullptr || ResolveFilterInput(state, node->pGetAttribute("in")) == nullptr)
        return false;
    return bOnCopyOfInput(state, node, [&](CBitmapEffects* effects) { operate(effects, second); });
}

bool bGaussianBlur(CSvgFilterState* state, IXmlNode* node) {
    const char* text = node->pGetAttribute("stdDeviation");
    double x = 0;
    double y = 0;
    // One number serves both axes: "3" gives 3 and 3, while a second number sets y on its own.
    // Without a number both stay 0.
    if (bStartsLikeNumber(text)) {
        x = ReadSvgNumber(&text);
        y = bStartsLikeNumber(text) ? ReadSvgNumber(&text) : x;
    }
    // The effects object turns any product (even an infinite one) into a bounded box size.
    const double sx = x * state->region.scaleX;
    // Deviations are in user units and the bitmap has its own scale on each axis: a deviation of 3
    // at 2 pixels per unit blurs by 6 pixels.
    const double sy = y * state->region.scaleY;
    return bOnCopyOfInput(state, node,
                          [&](CBitmapEffects* effects) { effects->bGaussianBlur(sx, sy); });
}

// The value of a property given as an attribute or in the "style" attribute's declarations
// (which win).
std::string PropertyText(IXmlNode* node, const char* name, bool* found) {
    std::string value;
    const char* attribute = node->pGetAttribute(name);
    *found = attribute != nullptr;
    if (attribute != nullptr) value = attribute;
    const char* style = node->pGetAttribute("style");
    if (style != nullptr) {
        ParseDeclarations(style, [&](std::string_view declared, std::string_view text) {
            // Each matching declaration overwrites the value, so the last one in the style text
            // wins, and also wins over the attribute read before it.
            if (!bSvgEqualsNoCase(declared, name)) return;
            value.assign(text);
            *found = true;
        });
    }
    return value;
}

bool bFlood(CSvgFilterState* state, IXmlNode* node) {
    // The default colour stays in place when the property is absent or its text names no colour,
    // since a failed parse leaves the colour untouched.
    ColourValue colour = gDefaultColour;
    bool given = false;
    const std::string colourText = PropertyText(node, "flood-color", &given);
    if (given && state->region.pRenderer != nullptr)
        state->region.pRenderer->rColours().bParse(colourText.c_str(), &colour);
    // This call sets `given` afresh, so from here on it speaks of the opacity and no longer of the
    // colour. An absent property is passed on as null rather than as empty text.
    const std::string opacityText = PropertyText(node, "flood-opacity", &given);
    const double opacity = ReadAttributeOpacity(given ? opacityText.c_str() : nullptr);
    Held<IDrawContext> context = NewFilterBitmap(*state);
    if (!context) return false;
    CDrawBrush brush(&colour);
    // The cast drops the fraction: an opacity of 0.5 gives 127.5 and so an alpha of 127.
    brush.nAlpha = static_cast<uint8_t>(255 * opacity);
    const CIntRect whole(0, 0, state->pixelSize.cx, state->pixelSize.cy);
    context->DrawRectFilled(&brush, nullptr, &whole);
    return bStore(state, node, SnapshotFilterBitmap(context.get()));
}

bool bMerge(CSvgFilterState* state, IXmlNode* node) {
    Held<IDrawContext> context = NewFilterBitmap(*state);
    if (!context) return false;
    ForEachChildElement(node, [&](IXmlNode* child) {
        // Children paint in document order, each over the ones before it. Other elements and
        // inputs that cannot be resolved are left out without failing the merge.
        if (!bNameIs(child, "feMergeNode")) return;
        CPicture* input = ResolveFilterInput(state, child->pGetAttribute("in"));
        if (input != nullptr) context->PaintImageInRect(input, nullptr);
    });
    return bStore(state, node, SnapshotFilterBitmap(context.get()));
}

bool bColorMatrix(CSvgFilterState* state, IXmlNode* node) {
    const char* type = node->pGetAttribute("type");
    const char* values = node->pGetAttribute("values");
    // An empty text in place of null lets the number readers below run without a check.
    if (values == nullptr) values = "";
    return bOnCopyOfInput(state, node, [&](CBitmapEffects* effects) {
        if (bIs(type, "matrix")) {
            double matrix[20] = {};
            int count = 0;
            const char* cursor = values;
            while (*cursor != '\0' && count < 20) {
                const char* before = cursor;
                matrix[count] = ReadSvgNumber(&cursor);
                if (cursor == before) break;  // text that is no number ends the list
                ++count;
            }
            // The matrix is applied only when all 20 numbers were read. A shorter list leaves the
            // copy as it was, and it is still stored as the result; numbers after the twentieth
            // are not read.
            if (count == 20) effects->bColorMatrix(matrix);
        } else if (bIs(type, "saturate")) {
            effects->bSaturate(ReadSvgNumber(&values));
        } else if (bIs(type, "hueRotate")) {
            effects->bHueRotate(ReadSvgNumber(&values));
        } else if (bIs(type, "luminanceToAlpha")) {
            effects->bLuminanceToAlpha();
        }
    });
}

bool bBlend(CSvgFilterState* state, IXmlNode* node) {
    const char* mode = node->pGetAttribute("mode");
    // A missing or unknown mode blends as normal.
    int32_t value = blend_modes::kNormal;
    if (bIs(mode, "multiply"))
        value = blend_modes::kMultiply;
    else if (bIs(mode, "screen"))
        value = blend_modes::kScreen;
    else if (bIs(mode, "darken"))
        value = blend_modes::kDarken;
    else if (bIs(mode, "lighten"))
        value = blend_modes::kLighten;
    return bOnCopyWithSecondInput(state, node, [&](CBitmapEffects* effects, CPicture* second) {
        // The factors belong to the arithmetic operator of bComposite, so the blend modes pass
        // none.
        effects->bBlend(second, value, nullptr);
    });
}

bool bComposite(CSvgFilterState* state, IXmlNode* node) {
    const char* op = node->pGetAttribute("operator");
    int32_t mode = -1;
    if (bIs(op, "over"))
        mode = blend_modes::kOver;
    else if (bIs(op, "in"))
        mode = blend_modes::kIn;
    else if (bIs(op, "out"))
        mode = blend_modes::kOut;
    else if (bIs(op, "atop"))
        mode = blend_modes::kAtop;
    else if (bIs(op, "xor"))
        mode = blend_modes::kXor;
    else if (bIs(op, "arithmetic"))
        mode = blend_modes::kArithmetic;
    // An operator that matched none of the words ends the primitive before any input is copied,
    // and no result is stored.
    if (mode < 0) return false;
    CArithmeticFactors factors;
    // The four factors are read from the element for the arithmetic operator alone; the other
    // modes get the structure as it was constructed.
    if (mode == blend_modes::kArithmetic) {
        factors.k1 = fNumberAttribute(node, "k1");
        factors.k2 = fNumberAttribute(node, "k2");
        factors.k3 = fNumberAttribute(node, "k3");
        factors.k4 = fNumberAttribute(node, "k4");
    }
    return bOnCopyWithSecondInput(state, node, [&](CBitmapEffects* effects, CPicture* second) {
        effects->bBlend(second, mode, &factors);
    });
}

bool bOffset(CSvgFilterState* state, IXmlNode* node) {
    CPicture* input = ResolveFilterInput(state, node->pGetAttribute("in"));
    if (input == nullptr) return false;
    const int32_t width = state->pixelSize.cx;
    const int32_t height = state->pixelSize.cy;
    // Shifts beyond the bitmap show nothing; holding them there keeps the rectangle's
    // arithmetic in range.
    auto shift = [](const char* text, double scale, int32_t side) {
        const double pixels = ReadAttributeNumber(text) * scale;
        return nSvgDoubleToInt(
            std::clamp(pixels, -static_cast<double>(side), static_cast<double>(side)));
    };
    // The shift is in user units and becomes pixels here. At scale 2 on a bitmap 200 wide, a dx of
    // 10 moves by 20 pixels, while 500 would be 1000 and is held at 200, just past the edge.
    const int32_t dx = shift(node->pGetAttribute("dx"), state->region.scaleX, width);
    const int32_t dy = shift(node->pGetAttribute("dy"), state->region.scaleY, height);
    Held<IDrawContext> context = NewFilterBitmap(*state);
    if (!context) return false;
    CDrawBrush clear;
    clear.nAlpha = 0;
    const CIntRect whole(0, 0, width, height);
    context->DrawRectFilled(&clear, nullptr, &whole);
    // The rectangle keeps the full bitmap size and only its origin moves, so the input is shifted
    // rather than stretched.
    const CIntRect placed(dx, dy, width, height);
    context->PaintImageInRect(input, &placed);
    return bStore(state, node, SnapshotFilterBitmap(context.get()));
}

// One channel's function with the table values it points into.
struct CChannelFunction {
    CTransferFunction function;
    std::vector<float> table;
};

void ReadTransferFunction(IXmlNode* node, CChannelFunction* channel) {
    const char* type = node->pGetAttribute("type");
    CTransferFunction& f = channel->function;
    if (bIs(type, "identity")) {
        f.nType = CTransferFunction::kIdentity;
    } else if (bIs(type, "table") || bIs(type, "discrete")) {
        f.nType = bIs(type, "table") ? CTransferFunction::kTable : CTransferFunction::kDiscrete;
        // The list reader fills a growable array of floats; the values are copied out because that
        // array ends with this block, while the table has to last until the effect has run.
        CXGrowArray numbers(sizeof(float), 16);
        ReadSvgNumberList(node->pGetAttribute("tableValues"), &numbers);
        const auto* values = static_cast<const float*>(numbers.pGetBuffer());
        channel->table.assign(values, values + numbers.nGetCount());
    } else if (bIs(type, "linear")) {
        f.nType = CTransferFunction::kLinear;
        f.fSlope = fNumberAttribute(node, "slope");
        f.fIntercept = fNumberAttribute(node, "intercept");
    } else if (bIs(type, "gamma")) {
        f.nType = CTransferFunction::kGamma;
        f.fAmplitude = fNumberAttribute(node, "amplitude");
        f.fExponent = fNumberAttribute(node, "exponent");
        f.fOffset = fNumberAttribute(node, "offset");
    }
}

bool bComponentTransfer(CSvgFilterState* state, IXmlNode* node) {
    // Channels are in the order red, green, blue, alpha, the same order as kNames below, so one
    // index serves both.
    CChannelFunction channels[4];
    for (int i = 0; i < 4; ++i) {
        // Identity with every number 0; colours in linear light, alpha as it stands (it
        // carries no gamma).
        CTransferFunction& f = channels[i].function;
        f.fSlope = 0;
        f.fAmplitude = 0;
        f.fExponent = 0;
        f.bLinearRgb = i < 3 ? 1 : 0;
    }
    static const char* const kNames[4] = {"feFuncR", "feFuncG", "feFuncB", "feFuncA"};
    ForEachChildElement(node, [&](IXmlNode* child) {
        // A channel element that appears twice is read twice into the same entry, so its later
        // type replaces the earlier one.
        for (int i = 0; i < 4; ++i)
            if (bNameIs(child, kNames[i])) ReadTransferFunction(child, &channels[i]);
    });
    // The effect takes a plain array of four functions. Their table pointers lead into the vectors
    // of `channels`, so these must stay alive and unchanged until bOnCopyOfInput returns; the
    // pointers are taken only after all children are read, since an assignment could move a table.
    CTransferFunction functions[4];
    for (int i = 0; i < 4; ++i) {
        functions[i] = channels[i].function;
        functions[i].nValues = static_cast<int32_t>(channels[i].table.size());
        functions[i].pValues = channels[i].table.data();
    }
    return bOnCopyOfInput(state, node,
                          [&](CBitmapEffects* effects) { effects->bComponentTransfer(functions); });
}

int32_t nChannelSelector(const char* text) {
    if (bIs(text, "R")) return 0;
    if (bIs(text, "G")) return 1;
    if (bIs(text, "B")) return 2;
    // A missing or unknown selector means the alpha channel.
    return 3;
}

bool bDisplacementMap(CSvgFilterState* state, IXmlNode* node) {
    const double scale = ReadAttributeNumber(node->pGetAttribute("scale"));
    const int32_t x = nChannelSelector(node->pGetAttribute("xChannelSelector"));
    const int32_t y = nChannelSelector(node->pGetAttribute("yChannelSelector"));
    return bOnCopyWithSecondInput(state, node, [&](CBitmapEffects* effects, CPicture* map) {
        // The scale is in user units, so the region's pixels per unit go along for each axis.
        effects->bDisplacementMap(map, scale, x, y, state->region.scaleX, state->region.scaleY);
    });
}

bool bImage(CSvgFilterState* state, IXmlNode* node) {
    const char* href = node->pGetAttribute("href");
    if (href == nullptr || *href == '\0' || state->region.pRenderer == nullptr) return false;
    Held<IDrawContext> context = NewFilterBitmap(*state);
    if (!context) return false;
    // The image is laid out in the whole region bitmap; the element's preserveAspectRatio text
    // goes along to the drawing function.
    const CIntRect whole(0, 0, state->pixelSize.cx, state->pixelSize.cy);
    DrawSvgImage(state->region.pRenderer, context.get(), whole, href,
                 node->pGetAttribute("preserveAspectRatio"));
    return bStore(state, node, SnapshotFilterBitmap(context.get()));
}

}  // namespace

bool bRunFilterPrimitive(CSvgFilterState* state, IXmlNode* node, ESvgFilterPrimitive primitive) {
    using P = ESvgFilterPrimitive;
    switch (primitive) {
        case P::kGaussianBlur:
            return bGaussianBlur(state, node);
        case P::kFlood:
            return bFlood(state, node);
        case P::kMerge:
            return bMerge(state, node);
        case P::kColorMatrix:
            return bColorMatrix(state, node);
        case P::kBlend:
            return bBlend(state, node);
        case P::kOffset:
            return bOffset(state, node);
        case P::kComposite:
            return bComposite(state, node);
        case P::kComponentTransfer:
            return bComponentTransfer(state, node);
        case P::kDisplacementMap:
            return bDisplacementMap(state, node);
        case P::kImage:
            return bImage(state, node);
    }
    // Reached only by a value outside the enumeration's cases; without a default label, the
    // compiler can warn when a new primitive has no case.
    return false;
}

void RunFilterGraph(CSvgFilterState* state, IXmlNode* filter) {
    const CSvgKeywordTables* tables = pGetSVGKeywordTables();
    if (tables == nullptr || filter == nullptr) return;
    // The product is formed in 64 bits. Each primitive costs the area of the region's bitmap, so
    // 1000 by 1000 pixels cost 1,000,000, and a small region pays the minimum charge, which bounds
    // the number of primitives there too.
    const int64_t pixels =
        std::max(int64_t{state->pixelSize.cx} * state->pixelSize.cy, kSvgFilterMinimumCharge);
    ForEachChildElement(filter, [&](IXmlNode* child) {
        ESvgFilterPrimitive primitive{};
        const char* name = child->pGetName();
        // Children whose names are not filter primitives are passed over and cost nothing.
        if (name == nullptr || !tables->bFindFilterPrimitive(name, &primitive)) return;
        // The charge is the same for each primitive of one run, so once the budget falls short the
        // remaining ones are skipped as well. Results stored before that stay.
        if (state->nPixelBudget < pixels) return;
        state->nPixelBudget -= pixels;
        // The result is not looked at: a primitive that fails stores nothing, has still been paid
        // for, and the next one runs.
        bRunFilterPrimitive(state, child, primitive);
    });
}
