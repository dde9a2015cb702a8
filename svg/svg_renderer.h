// CSvgRenderer: walks the element tree of an SVG document and draws it on a drawing context.
// It owns the document's maps (ids, CSS rules, paint servers), filled once per document by a
// definitions pre-pass, and the style state the walk saves and restores around each element.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/held_reference.h"
#include "svg/svg_css_rules.h"
#include "svg/svg_document_colour.h"
#include "svg/svg_keyword_tables.h"
#include "svg/svg_paint_servers.h"
#include "svg/svg_style.h"

class CDrawPath;
class IDrawContext;
class IXmlDocument;
class IXmlNode;

class CSvgRenderer {
public:
    // Bits of a render call's pass flags.
    static constexpr int32_t kPassClipDone = 1;
    static constexpr int32_t kPassMaskDone = 2;
    static constexpr int32_t kPassFilterDone = 4;
    static constexpr int32_t kPassStyleDone = 8;

    // Elements expanded by one rendering at most: "use" fan-out stops drawing here instead of
    // running for minutes.
    static constexpr int64_t kMaxExpandedElements = 100000;

    CSvgRenderer() = default;
    CSvgRenderer(const CSvgRenderer&) = delete;
    CSvgRenderer& operator=(const CSvgRenderer&) = delete;

    // The document the maps belong to and the colours it draws with; the handles of the id
    // map are taken from it. A new document needs Reset first.
    void SetDocument(IXmlDocument* document, const SvgColourScheme& colours);
    // Empties the per-document maps, the pre-pass flag and the text state.
    void Reset();

    // Draws the root element and its subtree, running the pre-pass first when needed.
    void Render(IDrawContext* context, IXmlNode* root);
    // Draws one element and its subtree.
    void RenderElement(IDrawContext* context, IXmlNode* node, int32_t passFlags);
    void EnsurePrePass(IXmlNode* root);
    // Whether the document holds a "text" element on the pre-pass's chain.
    bool bHasText(IXmlNode* root);

    // The element registered under `id` ("#" prefix allowed), without a new reference; null
    // when none.
    IXmlNode* pFindElementById(const char* id) const;
    // Elements expanded by the last rendering (passes of one element count once).
    int64_t nExpandedElements() const { return m_nExpanded; }

private:
    void PrePassElement(IXmlNode* node, int32_t depth);
    void PrePassChildren(IXmlNode* node, int32_t depth);
    void RegisterElementId(IXmlNode* node);
    void ReadStyleSheet(IXmlNode* node);

    void DrawElement(IDrawContext* context, IXmlNode* node, const CSvgElementRecord& record);
    void RenderChildren(IDrawContext* context, IXmlNode* node);
    void DrawRect(IDrawContext* context, IXmlNode* node, const CSvgElementRecord& record);
    // The fill then the stroke of a shape's outline; `crisp` draws the fill unsmoothed.
    void DrawShapePath(IDrawContext* context, const CSvgElementRecord& record, CDrawPath* path,
                       bool crisp);

    IXmlDocument* m_pDocument = nullptr;
    SvgColourScheme m_colours;
    CSvgStyle m_style;
    CSvgCssRules m_rules;
    CSvgPaintServers m_servers;
    std::unordered_map<std::string, Held<IXmlNode>> m_ids;
    bool m_bPrePassDone = false;
    int32_t m_nTextState = 0;  // 0 unknown, 1 no text element, 2 a text element

    // Guards of one rendering against reference cycles, deep nesting and fan-out.
    std::unordered_set<std::string> m_active;  // ids of the elements being rendered
    int32_t m_nDepth = 0;
    int64_t m_nExpanded = 0;
};
