/*
 * Draws an element's character data with a font and a text format made from the style, and
 * recurses into "tspan" children. The entry point creates the font object and reads the start
 * position; the recursion then walks the child nodes. Every level shares that font object and the
 * renderer's style, so a span saves and restores the style around itself, and a filled parent sets
 * its own font description again afterwards.
 */
#include "svg/svg_text_element.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "draw/draw_context.h"
#include "draw/draw_font.h"
#include "draw/model/font_desc.h"
#include "draw/model/path_paint.h"
#include "draw/model/text_format.h"
#include "foundation/held_reference.h"
#include "svg/svg_document_walk.h"
#include "svg/svg_int_conversion.h"
#include "svg/svg_renderer.h"
#include "svg/svg_style.h"
#include "svg/svg_value_parsers.h"
#include "svg/svg_wide_text.h"
#include "svg/svg_xml_node.h"
#include "vm/protocol/xml_components.h"

namespace {

constexpr int32_t kVerticalBaseline = 3;
constexpr WCHAR kFallbackFamily[] = u"Arial";

// The first entry of the comma-separated list that the context knows, as it is written
// (entries are neither trimmed nor unquoted); "Arial" when none is.
std::u16string ChooseFamily(IDrawContext* context, const std::string& families) {
    const std::u16string wide = SvgUtf8ToWide(families.c_str());
    std::u16string_view rest = wide;
    while (!rest.empty()) {
        const size_t comma = rest.find(u',');
        // The entry is copied because a view into the list is not null-terminated, as the context
        // call needs. "Foo, Bar" asks for "Foo" and then for " Bar" with its leading space; the
        // empty entry in "Foo,,Bar" is skipped.
        const std::u16string entry(rest.substr(0, comma));
        rest = comma == std::u16string_view::npos ? std::u16string_view{} : rest.substr(comma + 1);
        if (!entry.empty() && context->bIsFontFamilyAvailable(entry.c_str())) return entry;
    }
    return kFallbackFamily;
}

// A tspan coordinate rounded up when the attribute starts like a number, else the parent's.
int32_t nTspanCoordinate(const char* attribute, int32_t parent) {
    // With a parent coordinate of 40, an absent attribute or "abc" gives 40, "10.2" gives 11 and
    // "-1.5" gives -1.
    if (attribute == nullptr || !bStartsLikeNumber(attribute)) return parent;
    return nSvgDoubleToInt(std::ceil(ReadAttributeNumber(attribute)), parent);
}

class CTextContent {
public:
    CTextContent(CSvgRenderer* renderer, IDrawContext* context, CDrawFont* font)
        : m_renderer(renderer), m_context(context), m_font(font) {}

    // The format and the font description are built before the walk, because a span prepares its
    // own fill in the same style object. An element without a fill draws no text of its own but
    // still visits its spans, since their cascade may set one.
    void Draw(IXmlNode* node, POINT position, int32_t depth) {
        CSvgStyle& style = m_renderer->rStyle();
        const bool filled = style.bPrepareFill(true);
        CTextFormat format(style.Values().nTextAnchor, kVerticalBaseline);
        CFontDesc desc;
        if (filled) {
            MakeFontDesc(style.Values(), &desc);
            m_font->SetDesc(&desc);
            const CPathPaint& paint = style.FillPaint();
            // 254 keeps the text on the antialiased path; a gradient lends its own colour only.
            format.colour = paint.colour;
            // A solid alpha of 255 becomes 254, while 100 stays 100.
            format.nAlpha =
                paint.nKind != CPathPaint::kSolid ? 254 : std::min<int32_t>(paint.nAlpha, 254);
        }
        Held<IXmlNode> child(node->pGetFirstChild(0));
        if (!child) return;
        do {
            const int32_t kind = child->nGetKind();
            if ((kind & kXmlMaskCharacterData) != 0) {
                if (filled) DrawText(child->pGetText(), format, position);
                // In a do-while loop "continue" jumps to the condition, so the held node still
                // moves on to its next sibling.
                continue;
            }
            const char* name = kind == kXmlKindElement ? child->pGetName() : nullptr;
            // A span that would reach the depth limit is skipped with all its content, which
            // bounds the recursion.
            if (name == nullptr || strcasecmp(name, "tspan") != 0 || depth + 1 >= kSvgMaxDepth)
                continue;
            DrawSpan(child.get(), position, depth + 1);
            // The span set its own font on the shared object; the text after it is ours.
            if (filled) m_font->SetDesc(&desc);
        } while (child->bMoveToNextSibling(kXmlMaskAny, 0));
    }

private:
    void DrawSpan(IXmlNode* span, POINT parent, int32_t depth) {
        CSvgStyle& style = m_renderer->rStyle();
        const SvgStyleValues saved = style.Save();
        // The null record makes the cascade ignore "clip-path" and "fill-rule". The saved values
        // are a full copy, so nested spans each restore their own state.
        style.ApplyElement(CSvgXmlNode(span), m_renderer->pGetRules(), nullptr);
        const POINT position{nTspanCoordinate(span->pGetAttribute("x"), parent.x),
                             nTspanCoordinate(span->pGetAttribute("y"), parent.y)};
        Draw(span, position, depth);
        style.Restore(saved);
    }

    void MakeFontDesc(const SvgStyleValues& values, CFontDesc* desc) {
        desc->dSize = values.dFontSize;
        desc->nSizeUnit = CFontDesc::kUnitPixels;
        desc->nWeight = values.nFontWeight;
        const std::u16string family = ChooseFamily(m_context, values.fontFamily);
        desc->sFaceName = family.c_str();
    }

    void DrawText(const char* text, const CTextFormat& format, POINT position) {
        const std::u16string wide = SvgUtf8ToWide(text);
        if (wide.empty()) return;
        m_context->DrawTextAtLegacy(m_font, &format, wide.c_str(), &position, nullptr);
    }

    CSvgRenderer* m_renderer;
    IDrawContext* m_context;
    CDrawFont* m_font;
};

}  // namespace

void DrawSvgTextElement(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* node) {
    if (renderer == nullptr || context == nullptr || node == nullptr) return;
    const POINT position{nSvgDoubleToInt(ReadAttributeNumber(node->pGetAttribute("x"))),
                         nSvgDoubleToInt(ReadAttributeNumber(node->pGetAttribute("y")))};
    // The holder must outlive the CTextContent temporary, which keeps only a plain pointer to the
    // font.
    Held<CDrawFont> font(context->pCreateFont());
    if (!font) return;
    CTextContent(renderer, context, font.get()).Draw(node, position, renderer->nDepth());
}
