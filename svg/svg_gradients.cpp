/*
 * Turns gradient elements into paints and stores them by id. Linear and radial gradients share one
 * path: copy the paint that href names, overwrite its units, kind and geometry, append the
 * element's own stops, then apply gradientTransform and store. The steps depend on this order,
 * because each one changes the paint left by the step before it.
 */
#include "svg/svg_gradients.h"

#include <string>
#include <string_view>

#include "draw/model/path_paint.h"
#include "svg/svg_declarations.h"
#include "svg/svg_node.h"
#include "svg/svg_paint_servers.h"
#include "svg/svg_text_views.h"
#include "svg/svg_transform_list.h"
#include "svg/svg_value_parsers.h"

namespace {

enum class EGradient { kLinear, kRadial };

// Truncates rather than rounds: 0.5 gives 127, and only 1.0 reaches 255. The opacity must lie in 0
// to 1 to fit the byte.
uint8_t nOpacityByte(double opacity) {
    return static_cast<uint8_t>(255.0 * opacity);
}

void StoreGradient(CSvgPaintServers* servers, const ISvgNode& node, const SvgColourScheme& colours,
                   EGradient kind) {
    const char* id = node.pGetAttribute("id");
    if (id == nullptr) return;
    CPathPaint paint;
    // Must come first: the copy supplies stops and a transform, and would overwrite anything set
    // earlier.
    if (const char* href = node.pGetAttribute("href"))
        servers->bFindPaintServer(href[0] == '#' ? href + 1 : href, &paint);

    const char* units = node.pGetAttribute("gradientUnits");
    paint.nUnits = units != nullptr && bSvgEqualsNoCase(units, "userSpaceOnUse") ? 0 : 1;
    auto read = [&node](const char* name, double fallback) {
        return ReadAttributeNumberOrPercent(node.pGetAttribute(name), fallback);
    };
    if (kind == EGradient::kLinear) {
        // SVG's defaults: from the left edge to the right edge of the box.
        paint.nKind = CPathPaint::kLinear;
        paint.dX1 = read("x1", 0.0);
        paint.dY1 = read("y1", 0.0);
        paint.dX2 = read("x2", 1.0);
        paint.dY2 = read("y2", 0.0);
    } else {
        // SVG's defaults: the circle centred in the box and touching its sides.
        paint.nKind = CPathPaint::kRadial;
        paint.dX1 = read("cx", 0.5);
        paint.dY1 = read("cy", 0.5);
        paint.dRadius = read("r", 0.5);
    }
    ReadGradientStops(&paint, node, colours);

    if (kind == EGradient::kLinear && paint.dX1 == paint.dX2 && paint.dY1 == paint.dY2) {
        // A gradient of no length paints its last stop's colour.
        const int32_t count = paint.nGetStopCount();
        // Without stops there is no colour to take, so nothing is stored under this id.
        if (count == 0) return;
        const STGradientStop* last = paint.pGetStop(count - 1);
        paint.nKind = CPathPaint::kSolid;
        paint.colour = last->colour;
        paint.nAlpha = last->nAlpha;
    }
    CMatrix transform;
    transform.Assign(*CMatrix::pIdentity());
    // Parsed into a local matrix, so a missing or unreadable list leaves the transform that came
    // with the href copy.
    if (bParseTransformList(&transform, node.pGetAttribute("gradientTransform")))
        paint.transform.Assign(transform);
    servers->bStore(id, paint);
}

}  // namespace

void StoreLinearGradient(CSvgPaintServers* servers, const ISvgNode& node,
                         const SvgColourScheme& colours) {
    StoreGradient(servers, node, colours, EGradient::kLinear);
}

void StoreRadialGradient(CSvgPaintServers* servers, const ISvgNode& node,
                         const SvgColourScheme& colours) {
    StoreGradient(servers, node, colours, EGradient::kRadial);
}

void ReadGradientStops(CPathPaint* paint, const ISvgNode& node, const SvgColourScheme& colours) {
    const int32_t count = paint->nGetStopCount();
    // Stops may already be there from an href copy; new offsets then start from the last of them.
    double previous = count > 0 ? paint->pGetStop(count - 1)->dOffset : 0.0;
    node.ForEachChildElement([&](const ISvgNode& child) {
        if (!bSvgEqualsNoCase(child.pGetName(), "stop")) return;
        double offset = ReadAttributeNumberOrPercent(child.pGetAttribute("offset"), 0.0);
        offset = offset > 1.0 ? 1.0 : offset;
        // Offsets 0.5, 0.3 and 1.2 in a paint without stops become 0.5, 0.5 and 1.0.
        offset = offset < previous ? previous : offset;  // also lifts negative offsets to 0
        previous = offset;

        ColourValue colour = gDefaultColour;
        uint8_t alpha = nOpacityByte(ReadAttributeOpacity(child.pGetAttribute("stop-opacity")));
        colours.bParse(child.pGetAttribute("stop-color"), &colour);
        // Read after the attributes, so a style declaration replaces the value of the attribute of
        // the same name.
        if (const char* style = child.pGetAttribute("style")) {
            ParseDeclarations(style, [&](std::string_view name, std::string_view value) {
                // A string_view need not end in a null character, which the C-string parsers rely
                // on.
                const std::string text(value);
                if (bSvgEqualsNoCase(name, "stop-color"))
                    colours.bParse(text.c_str(), &colour);
                else if (bSvgEqualsNoCase(name, "stop-opacity"))
                    alpha = nOpacityByte(ReadOpacity(text.c_str()));
            });
        }
        paint->AddStop(offset, &colour, alpha);
    });
}
