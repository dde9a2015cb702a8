/*
 * Draws an element through the outlines of a clipPath element. The coordinate matrix is settled
 * first, then the children's outlines are gathered into one path list, and the element is rendered
 * with that list as the clip. Every early return leaves the element undrawn, which is how a
 * collapsed clip hides it.
 */
#include <strings.h>

#include <string>

#include "draw/draw_context.h"
#include "draw/model/draw_path.h"
#include "draw/model/matrix.h"
#include "draw/model/path_list.h"
#include "draw/model/rects.h"
#include "foundation/held_reference.h"
#include "svg/svg_child_elements.h"
#include "svg/svg_declarations.h"
#include "svg/svg_element_passes.h"
#include "svg/svg_renderer.h"
#include "svg/svg_text_views.h"
#include "svg/svg_transform_list.h"
#include "vm/protocol/xml_components.h"

namespace {

// The element's own "clip-rule" (its style declaration over its attribute) as a fill mode, or
// `inherited` when it gives none.
int32_t nClipRule(IXmlNode* node, int32_t inherited) {
    // The style is read after the attribute and so wins; an unknown value leaves the rule found so
    // far.
    int32_t rule = inherited;
    const auto take = [&rule](std::string_view value) {
        if (bSvgEqualsNoCase(value, "evenodd")) rule = kFillAlternate;
        if (bSvgEqualsNoCase(value, "nonzero")) rule = kFillWinding;
    };
    if (const char* attribute = node->pGetAttribute("clip-rule")) take(TrimSvgSpace(attribute));
    if (const char* style = node->pGetAttribute("style")) {
        ParseDeclarations(style, [&](std::string_view name, std::string_view value) {
            if (bSvgEqualsNoCase(name, "clip-rule")) take(value);
        });
    }
    return rule;
}

}  // namespace

void ApplyClipPath(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* element,
                   IXmlNode* clipPath, int32_t passFlags) {
    CMatrix matrix;
    matrix.Assign(*CMatrix::pIdentity());
    const char* units = clipPath->pGetAttribute("clipPathUnits");
    if (units != nullptr && strcasecmp(units, "objectBoundingBox") == 0) {
        CIntRect bounds;
        if (renderer->bGetBounds(context, element, *CMatrix::pIdentity(), &bounds)) {
            // Bounds without area collapse the clip: nothing is visible.
            if (bounds.width <= 0 || bounds.height <= 0) return;
            // Outline coordinates are fractions of the element's box in this mode, so its position
            // and size go into the matrix. If no bounds can be had, the matrix stays the identity.
            CMatrix shift, scale;
            shift.SetTranslation(bounds.x, bounds.y);
            scale.SetScaling(bounds.width, bounds.height);
            shift.Multiply(&matrix, scale);
        }
    }
    CMatrix transform;
    transform.Assign(*CMatrix::pIdentity());
    if (bParseTransformList(&transform, clipPath->pGetAttribute("transform"))) {
        if (bIsSingularSvgTransform(transform)) return;
        matrix.MultiplyBy(nullptr, transform);
    }

    // SVG's default rule is nonzero; each child may choose its own.
    const int32_t clipRule = nClipRule(clipPath, kFillWinding);
    CPathList list;
    ForEachChildElement(clipPath, [&](IXmlNode* child) {
        // One child may add several paths; this index marks where its own begin, so its rule
        // doesn't touch those of earlier children.
        const int32_t before = list.nGetCount();
        if (!renderer->bAddClipOutline(child, &list, matrix)) return;
        // The clipPath's own rule serves as the fallback for a child that names none.
        const int32_t rule = nClipRule(child, clipRule);
        for (int32_t i = before; i < list.nGetCount(); ++i) {
            CDrawPath* path = nullptr;
            CMatrix* itemMatrix = nullptr;
            list.GetItem(i, &path, &itemMatrix);
            if (path != nullptr) path->nFillMode = rule;
        }
    });

    // Saving and restoring the state confines the clip to this element.
    context->SaveState();
    context->ClipToPathList(&list);
    renderer->RenderElement(context, element, passFlags | CSvgRenderer::kPassClipDone);
    context->RestoreState();
}
