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
#include "svg/svg_path_cache.h"
#include "svg/svg_shape_outline.h"
#include "svg/svg_style.h"

struct CIntRect;
class CMatrix;

class CDrawPath;
class CPathList;
class CSvgPicture;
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
    // The picture being drawn (its loader, document directory, drawing services, view box);
    // null for a renderer drawing a bare document.
    void SetPicture(CSvgPicture* picture) { m_pPicture = picture; }
    CSvgPicture* pGetPicture() const { return m_pPicture; }
    // Device pixels per user unit of the current rendering, both 1 until RenderAt sets them.
    void SetDeviceScale(double sx, double sy) {
        m_adDeviceScale[0] = sx;
        m_adDeviceScale[1] = sy;
    }
    double dDeviceScaleX() const { return m_adDeviceScale[0]; }
    double dDeviceScaleY() const { return m_adDeviceScale[1]; }
    // The style state of the element being drawn.
    CSvgStyle& rStyle() { return m_style; }
    const SvgColourScheme& rColours() const { return m_colours; }
    const CSvgCssRules* pGetRules() const { return &m_rules; }
    // Elements on the walk's stack; nested content drawn by a handler stays under kSvgMaxDepth.
    int32_t nDepth() const { return m_nDepth; }

    // Draws the root element and its subtree, running the pre-pass first when needed.
    void Render(IDrawContext* context, IXmlNode* root);
    // Draws one element and its subtree.
    void RenderElement(IDrawContext* context, IXmlNode* node, int32_t passFlags);
    void EnsurePrePass(IXmlNode* root);
    // Whether the document holds a "text" element on the pre-pass's chain.
    bool bHasText(IXmlNode* root);

    // The bounds of the element's outline under `matrix` times its own transformation, in
    // whole units; false when it has none.
    bool bGetBounds(IDrawContext* context, IXmlNode* node, const CMatrix& matrix, CIntRect* out);
    // Adds the element's outline under `matrix` times its own transformation to the list.
    bool bAddClipOutline(IXmlNode* node, CPathList* list, const CMatrix& matrix);

    // The element registered under `id` ("#" prefix allowed), without a new reference; null
    // when none.
    IXmlNode* pFindElementById(const char* id) const;
    // The element a reference ("url(#id)", "#id") names when its tag is `tag` (any case).
    IXmlNode* pFindElementByIdAndName(const char* reference, const char* tag) const;
    // Holds `id` in the active-element set while a pass renders what an element refers to (a
    // mask's content): false, and nothing held, when it is already there (a cycle). Every true
    // answer is paired with LeaveActive.
    bool bEnterActive(const char* id);
    void LeaveActive(const char* id);
    // Elements expanded by the last rendering (passes of one element count once).
    int64_t nExpandedElements() const { return m_nExpanded; }
    // Parsed "d" texts; kept across documents.
    const CSvgPathCache& rPathCache() const { return m_pathCache; }
    // What geometry lengths of the element being drawn are measured against: the current
    // viewport and font size.
    STSvgLengthBasis LengthBasis() const;

private:
    void PrePassElement(IXmlNode* node, int32_t depth);
    void PrePassChildren(IXmlNode* node, int32_t depth);
    void RegisterElementId(IXmlNode* node);
    void ReadStyleSheet(IXmlNode* node);

    // Clip path, mask and filter passes, then the element's own drawing.
    void RunPasses(IDrawContext* context, IXmlNode* node, const CSvgElementRecord& record,
                   int32_t passFlags);
    void DrawElement(IDrawContext* context, IXmlNode* node, const CSvgElementRecord& record);
    void RenderChildren(IDrawContext* context, IXmlNode* node);
    void DrawShape(IDrawContext* context, IXmlNode* node, ESvgElementHandler shape,
                   const CSvgElementRecord& record);
    // The element's own "transform" into `transform`; false when it gives none.
    static bool bReadOwnTransform(IXmlNode* node, CMatrix* transform);
    // `parent` times the element's own transformation.
    static CMatrix ElementMatrix(IXmlNode* node, const CMatrix& parent);
    // The fill then the stroke of a shape's outline; `crisp` draws the fill unsmoothed and
    // `strokeOnly` leaves it out.
    void DrawShapePath(IDrawContext* context, const CSvgElementRecord& record, CDrawPath* path,
                       bool crisp, bool strokeOnly = false);
    // Counts one element against the budget of the outermost bounds or outline call.
    bool bTakeMeasureBudget();
    // One step of a bounds or outline walk: the element's handler found by `find`, the walk's
    // guards and budget taken, then `body` (handler, the element's full matrix) while the
    // guards hold. False when the element cannot be measured.
    // The bodies of bGetBounds and bAddClipOutline once the element is entered.
    bool bBoundsOf(IDrawContext* context, IXmlNode* node, ESvgElementHandler handler,
                   const CMatrix& full, CIntRect* out);
    bool bAddClipOutlineOf(IXmlNode* node, ESvgElementHandler handler, const CMatrix& full,
                           CPathList* list);
    template <typename Body>
    bool bMeasureElement(IXmlNode* node,
                         bool (CSvgKeywordTables::*find)(const char*, ESvgElementHandler*) const,
                         const CMatrix& matrix, const Body& body);
    bool bAppendOutline(ESvgElementHandler shape, IXmlNode* node, CDrawPath* path,
                        STSvgShapeOutline* info);
    void DrawSwitch(IDrawContext* context, IXmlNode* node);
    void DrawUse(IDrawContext* context, IXmlNode* node);
    // The element a "use" names and the translation its x and y give; null when unresolved.
    IXmlNode* pUseTarget(IXmlNode* node, double* x, double* y) const;
    // The target with `matrix` times the use's translation in `moved`.
    IXmlNode* pUseTargetUnder(IXmlNode* node, const CMatrix& matrix, CMatrix* moved) const;
    // A nested "svg": its own viewport, view box and clip.
    void DrawNestedSvg(IDrawContext* context, IXmlNode* node);

    IXmlDocument* m_pDocument = nullptr;
    CSvgPicture* m_pPicture = nullptr;
    double m_adDeviceScale[2] = {1.0, 1.0};
    SvgColourScheme m_colours;
    CSvgStyle m_style;
    CSvgCssRules m_rules;
    CSvgPaintServers m_servers;
    std::unordered_map<std::string, Held<IXmlNode>> m_ids;
    bool m_bPrePassDone = false;
    int32_t m_nTextState = 0;  // 0 unknown, 1 no text element, 2 a text element

    // Guards of one rendering against reference cycles, deep nesting and fan-out.
    std::unordered_set<std::string> m_active;  // ids of the elements being rendered
    // Ids of the elements being measured or outlined: an element's clip pass measures the
    // element itself, which is then still being rendered.
    std::unordered_set<std::string> m_measuring;
    int32_t m_nDepth = 0;
    int64_t m_nExpanded = 0;
    int32_t m_nMeasureDepth = 0;
    int64_t m_nMeasured = 0;  // elements the outermost measuring call has visited
    // True while the root element's own passes run: its "svg" is placed by the picture.
    bool m_bInRoot = false;
    double m_adViewport[2] = {0.0, 0.0};  // width and height percentages refer to

    CSvgPathCache m_pathCache;
};
