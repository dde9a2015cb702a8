/*
 * Draws an SVG element tree in two phases. A pre-pass, run once until Reset, collects style rules,
 * gradients and a map from ids to nodes, so that a reference may point to a later element.
 * RenderElement then walks the tree: it applies the style, hands clip paths, masks and filters to
 * helpers that come back with pass flags, and dispatches to a draw handler. Style, viewport and
 * depth are shared members, put back as the walk leaves an element. Bounds and clip outlines come
 * from a similar walk that paints nothing and carries its transformation in a matrix. SetDocument
 * must precede Render.
 */
#include "svg/svg_renderer.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <optional>

#include "draw/draw_context.h"
#include "draw/model/draw_path.h"
#include "draw/model/matrix.h"
#include "draw/model/path_list.h"
#include "draw/model/path_paint.h"
#include "draw/model/rects.h"
#include "svg/svg_child_elements.h"
#include "svg/svg_document_size.h"
#include "svg/svg_document_walk.h"
#include "svg/svg_element_passes.h"
#include "svg/svg_gradients.h"
#include "svg/svg_image_element.h"
#include "svg/svg_shape_outline.h"
#include "svg/svg_text_element.h"
#include "svg/svg_transform_list.h"
#include "svg/svg_value_parsers.h"
#include "svg/svg_viewport.h"
#include "svg/svg_xml_node.h"
#include "vm/protocol/xml_components.h"

namespace {

// An empty id counts as none, so such an element is neither recorded for references nor tracked as
// active.
const char* pIdOf(IXmlNode* node) {
    const char* id = node->pGetAttribute("id");
    return id != nullptr && *id != '\0' ? id : nullptr;
}

// Holds an element's id in the active set while it renders; an element already there is
// refused (a reference cycle).
class CActiveElement {
public:
    // A null id is neither entered nor refused. In a chain where a uses b and b uses a, the second
    // a finds its id in the set and is refused. A refused guard records no entry, so its end does
    // not remove the id that the outer guard still holds.
    CActiveElement(std::unordered_set<std::string>* active, const char* id) : m_active(active) {
        if (id == nullptr) return;
        auto inserted = active->emplace(id);
        if (inserted.second)
            m_entry = inserted.first;
        else
            m_bRefused = true;
    }
    ~CActiveElement() {
        if (m_entry) m_active->erase(*m_entry);
    }
    CActiveElement(const CActiveElement&) = delete;
    CActiveElement& operator=(const CActiveElement&) = delete;
    bool bRefused() const { return m_bRefused; }

private:
    std::unordered_set<std::string>* m_active;
    std::optional<std::unordered_set<std::string>::iterator> m_entry;
    bool m_bRefused = false;
};

// CPathList grows by exactly one item per addition, moving every item; reserving twice the
// count ahead keeps long outlines (use fan-out) linear.
bool bAddOutlineItem(CPathList* list, const CDrawPath* path, const CMatrix* matrix) {
    // With 8 items in a capacity of 8, the size goes to 16 and back to 8, which leaves room for
    // the next additions. The INT32_MAX / 2 test keeps the doubling from overflowing. If the
    // reservation fails, AddItem is still tried and decides the result.
    const int32_t count = list->nGetCount();
    if (count > 0 && count == list->nGetCapacity() && count <= INT32_MAX / 2 &&
        list->SetSize(count * 2, false))
        list->SetSize(count, false);
    return list->AddItem(path, matrix) != nullptr;
}

// Counts one level for the lifetime of a scope, so an early return cannot leave the counter too
// high.
class CDepthStep {
public:
    explicit CDepthStep(int32_t* depth) : m_pDepth(depth) { ++*depth; }
    ~CDepthStep() { --*m_pDepth; }
    CDepthStep(const CDepthStep&) = delete;
    CDepthStep& operator=(const CDepthStep&) = delete;

private:
    int32_t* m_pDepth;
};

// The guards of one measuring or outlining call: the element in the measuring set and one
// step deeper in the walk and in the measurement.
struct CMeasureGuards {
    // Both depths are raised even when the id is refused. The caller tests active afterwards, and
    // the destructors undo the steps on each way out.
    CMeasureGuards(std::unordered_set<std::string>* measuring, const char* id, int32_t* depth,
                   int32_t* measureDepth)
        : active(measuring, id), walkStep(depth), measureStep(measureDepth) {}
    CActiveElement active;
    CDepthStep walkStep;
    CDepthStep measureStep;
};

using FindHandler = bool (CSvgKeywordTables::*)(const char*, ESvgElementHandler*) const;

// The member pointer selects the table to search, for bounds or for clip outlines, so both
// measurements share the null checks on tables, node and name.
bool bFindHandler(IXmlNode* node, FindHandler find, ESvgElementHandler* handler) {
    const CSvgKeywordTables* tables = pGetSVGKeywordTables();
    const char* name = node != nullptr ? node->pGetName() : nullptr;
    return tables != nullptr && name != nullptr && (tables->*find)(name, handler);
}

}  // namespace

// Leaves the pre-pass results alone, because the picture calls this before each rendering. A
// different document needs Reset first; otherwise the ids and rules of the old one would stay in
// use.
void CSvgRenderer::SetDocument(IXmlDocument* document, const SvgColourScheme& colours) {
    m_pDocument = document;
    m_colours = colours;
    m_style.SetDocument(&m_servers, colours);
}

void CSvgRenderer::Reset() {
    m_rules.Clear();
    m_servers.Clear();
    // Drops the node handles, which the picture needs done before it releases the document.
    m_ids.clear();
    m_bPrePassDone = false;
    m_nTextState = 0;
}

void CSvgRenderer::Render(IDrawContext* context, IXmlNode* root) {
    if (context == nullptr || root == nullptr) return;
    EnsurePrePass(root);
    // A drawing starts from default style values, empty guard sets and zero counters, so nothing
    // of an earlier drawing affects it. What the pre-pass collected stays.
    m_style.Restore(SvgStyleValues{});
    m_active.clear();
    m_measuring.clear();
    m_nDepth = 0;
    m_nExpanded = 0;
    // Percentages of the root refer to its view box (the picture maps that onto the target);
    // without a size the picture's default side stands in.
    const STSvgDocumentSize size = ReadSvgDocumentSize(root);
    // The sides are settled separately: a view box of 200 by 0 gives a viewport of 200 by 100, and
    // a horizontal length of 25% is then 50.
    m_adViewport[0] = size.adViewBox[2] > 0 ? size.adViewBox[2] : 100.0;
    m_adViewport[1] = size.adViewBox[3] > 0 ? size.adViewBox[3] : 100.0;
    m_bInRoot = false;
    RenderElement(context, root, 0);
}

void CSvgRenderer::EnsurePrePass(IXmlNode* root) {
    if (m_bPrePassDone || root == nullptr) return;
    m_bPrePassDone = true;
    // The pre-pass changes the current style, and bHasText can start it outside Render, so the
    // caller's values are put aside and restored afterwards.
    const SvgStyleValues saved = m_style.Save();
    m_style.Restore(SvgStyleValues{});
    PrePassElement(root, 0);
    m_style.Restore(saved);
}

bool CSvgRenderer::bHasText(IXmlNode* root) {
    // The states are 0 for not asked, 1 for no text and 2 for text found. If Render has already
    // run the pre-pass, EnsurePrePass returns at once: a text found then has left 2 here, and
    // otherwise the 1 set below is the answer.
    if (m_nTextState == 0) {
        m_nTextState = 1;
        EnsurePrePass(root);
    }
    return m_nTextState == 2;
}

// The returned node is borrowed. The handle in m_ids keeps it alive until Reset, so callers must
// not release it.
IXmlNode* CSvgRenderer::pFindElementById(const char* id) const {
    if (id == nullptr) return nullptr;
    auto found = m_ids.find(MakeSvgReferenceKey(id));
    return found != m_ids.end() ? found->second.get() : nullptr;
}

// The tag check keeps a reference to an element of another kind from being used: a clip path
// reference that names a rect yields null. Case is ignored in the tag.
IXmlNode* CSvgRenderer::pFindElementByIdAndName(const char* reference, const char* tag) const {
    IXmlNode* node = pFindElementById(reference);
    if (node == nullptr || tag == nullptr) return nullptr;
    const char* name = node->pGetName();
    return name != nullptr && strcasecmp(name, tag) == 0 ? node : nullptr;
}

// False for a null or empty id and for one already in the set. Call LeaveActive just after a true
// result; after a refusal it would remove the entry of the outer holder.
bool CSvgRenderer::bEnterActive(const char* id) {
    return id != nullptr && *id != '\0' && m_active.emplace(id).second;
}

void CSvgRenderer::LeaveActive(const char* id) {
    if (id != nullptr) m_active.erase(id);
}

void CSvgRenderer::PrePassElement(IXmlNode* node, int32_t depth) {
    const CSvgKeywordTables* tables = pGetSVGKeywordTables();
    const char* name = node->pGetName();
    ESvgElementHandler handler{};
    // An element without a definitions handler has its id recorded, and its children are not
    // visited by this walk.
    if (tables == nullptr || name == nullptr || !tables->bFindDefinitionsHandler(name, &handler)) {
        RegisterElementId(node);
        return;
    }
    const SvgStyleValues saved = m_style.Save();
    const CSvgXmlNode element(node);
    m_style.ApplyElement(element, &m_rules, nullptr);
    // A subtree hidden by display contributes nothing: its ids, gradients, style sheets and text
    // are passed over.
    if (!m_style.Values().bHiddenByDisplay) {
        switch (handler) {
            case ESvgElementHandler::kSvg:
            case ESvgElementHandler::kDefs:
                PrePassChildren(node, depth);
                break;
            // A group can itself be the target of a reference, so its own id is recorded before
            // its children are visited; svg and defs just pass the walk on.
            case ESvgElementHandler::kGroup:
                RegisterElementId(node);
                PrePassChildren(node, depth);
                break;
            case ESvgElementHandler::kLinearGradient:
                StoreLinearGradient(&m_servers, element, m_colours);
                break;
            case ESvgElementHandler::kRadialGradient:
                StoreRadialGradient(&m_servers, element, m_colours);
                break;
            case ESvgElementHandler::kStyle:
                ReadStyleSheet(node);
                break;
            case ESvgElementHandler::kText:
                m_nTextState = 2;
                break;
            default:
                break;
        }
    }
    m_style.Restore(saved);
}

void CSvgRenderer::PrePassChildren(IXmlNode* node, int32_t depth) {
    // The root is at depth 0, so the deepest level visited is kSvgMaxDepth - 1. This bounds the
    // recursion for deeply nested input.
    if (depth + 1 >= kSvgMaxDepth) return;
    ForEachChildElement(node, [&](IXmlNode* child) { PrePassElement(child, depth + 1); });
}

void CSvgRenderer::RegisterElementId(IXmlNode* node) {
    const char* id = pIdOf(node);
    // When an id occurs more than once, the first element the pre-pass meets keeps it.
    if (id == nullptr || m_ids.count(id) != 0) return;
    // The map stores a handle of its own, so an entry stays valid after the walk has moved on.
    Held<IXmlNode> handle(node->pGetReference(m_pDocument, 0));
    if (handle) m_ids.emplace(id, std::move(handle));
}

void CSvgRenderer::ReadStyleSheet(IXmlNode* node) {
    const char* type = node->pGetAttribute("type");
    // A style element without a type is read as CSS, and one with a type other than "text/css" is
    // skipped.
    if (type != nullptr && strcasecmp(type, "text/css") != 0) return;
    for (int32_t i = 0;; ++i) {
        // The character data may come in several pieces. Each non-empty piece is read in order,
        // until no further child of that kind exists.
        Held<IXmlNode> text(node->pGetChild(i, kXmlMaskCharacterData));
        if (!text) break;
        const char* sheet = text->pGetText();
        if (sheet != nullptr && *sheet != '\0') m_rules.ReadCssRules(sheet);
    }
}

void CSvgRenderer::RenderElement(IDrawContext* context, IXmlNode* node, int32_t passFlags) {
    if (m_nDepth >= kSvgMaxDepth) return;
    // Re-entries of one element for its later passes count once and are not cycles.
    const bool firstPass = (passFlags & ~kPassStyleDone) == 0;
    if (firstPass) {
        // Nested use elements multiply: three levels of ten references each already draw 1000
        // copies. The budget is shared by the whole drawing, and once it is spent further elements
        // are left out.
        if (m_nExpanded >= kMaxExpandedElements) return;
        ++m_nExpanded;
    }
    // A later pass hands over no id, because the element's own id is still in the set from the
    // first pass and would be refused as a cycle.
    const CActiveElement active(&m_active, firstPass ? pIdOf(node) : nullptr);
    if (active.bRefused()) return;
    // The root's own passes keep the flag; every other element clears it for its subtree.
    const bool wasInRoot = m_bInRoot;
    if (firstPass) m_bInRoot = m_nDepth == 0;
    const CDepthStep step(&m_nDepth);

    const SvgStyleValues saved = m_style.Save();
    CSvgElementRecord record;
    if ((passFlags & kPassStyleDone) == 0) {
        m_style.ApplyElement(CSvgXmlNode(node), &m_rules, &record);
    } else {
        // The caller composites the element's opacity itself.
        SvgStyleValues opaque = saved;
        opaque.dOpacity = 1.0;
        m_style.Restore(opaque);
    }
    if (!m_style.Values().bHiddenByDisplay) RunPasses(context, node, record, passFlags);
    // Restored for hidden elements too, so the style of this element does not leak into its next
    // sibling.
    m_style.Restore(saved);
    m_bInRoot = wasInRoot;
}

// Starts at most one effect per call, in the order clip path, mask, filter, and returns, since the
// helper is responsible for the drawing. It receives the flags so that its re-entry can skip the
// steps already done: an element with a clip and a mask goes to ApplyClipPath first, and the
// re-entry with the clip marked done reaches the mask. When no effect is left, DrawElement runs.
void CSvgRenderer::RunPasses(IDrawContext* context, IXmlNode* node, const CSvgElementRecord& record,
                             int32_t passFlags) {
    // A reference that names no element of the right tag leaves the element undrawn.
    if ((passFlags & kPassClipDone) == 0 && record.bHasClipPath) {
        IXmlNode* clip = pFindElementByIdAndName(record.clipPath.c_str(), "clipPath");
        if (clip != nullptr) ApplyClipPath(this, context, node, clip, passFlags);
        return;
    }
    const char* mask = (passFlags & kPassMaskDone) == 0 ? node->pGetAttribute("mask") : nullptr;
    if (mask != nullptr) {
        IXmlNode* element = pFindElementByIdAndName(mask, "mask");
        if (element != nullptr) ApplyMask(this, context, node, element, passFlags);
        return;
    }
    if ((passFlags & kPassFilterDone) == 0 && !m_style.Values().filter.empty()) {
        IXmlNode* filter = pFindElementByIdAndName(m_style.Values().filter.c_str(), "filter");
        if (filter != nullptr) ApplyFilter(this, context, node, filter, passFlags);
        return;
    }
    DrawElement(context, node, record);
}

void CSvgRenderer::DrawElement(IDrawContext* context, IXmlNode* node,
                               const CSvgElementRecord& record) {
    const CSvgKeywordTables* tables = pGetSVGKeywordTables();
    const char* name = node->pGetName();
    ESvgElementHandler handler{};
    if (tables == nullptr || name == nullptr || !tables->bFindDrawHandler(name, &handler)) return;
    CMatrix transform;
    const bool transformed = bReadOwnTransform(node, &transform);
    // A collapsed transformation shows nothing, and the context could not be restored
    // through it.
    if (transformed && bIsSingularSvgTransform(transform)) return;
    if (transformed) {
        // The state is saved just for a transformed element and restored after the switch, so a
        // new case has to leave with break; a return would leave the context's state stack
        // unbalanced.
        context->SaveState();
        context->ConcatTransform(&transform);
    }
    switch (handler) {
        case ESvgElementHandler::kSvg:
            // The picture has already placed the root svg on the target, so its children are drawn
            // directly. An svg further down sets up a viewport and clip of its own.
            if (m_bInRoot)
                RenderChildren(context, node);
            else
                DrawNestedSvg(context, node);
            break;
        case ESvgElementHandler::kGroup:
            RenderChildren(context, node);
            break;
        case ESvgElementHandler::kSwitch:
            DrawSwitch(context, node);
            break;
        case ESvgElementHandler::kUse:
            DrawUse(context, node);
            break;
        case ESvgElementHandler::kRect:
        case ESvgElementHandler::kLine:
        case ESvgElementHandler::kCircle:
        case ESvgElementHandler::kEllipse:
        case ESvgElementHandler::kPolyline:
        case ESvgElementHandler::kPolygon:
        case ESvgElementHandler::kPath:
            DrawShape(context, node, handler, record);
            break;
        case ESvgElementHandler::kImage:
            DrawSvgImageElement(this, context, node);
            break;
        case ESvgElementHandler::kText:
            DrawSvgTextElement(this, context, node);
            break;
        default:
            break;
    }
    if (transformed) context->RestoreState();
}

void CSvgRenderer::RenderChildren(IDrawContext* context, IXmlNode* node) {
    // Children start without pass flags, so they get their own style, cycle check and effects
    // whatever pass the parent is in.
    ForEachChildElement(node, [&](IXmlNode* child) { RenderElement(context, child, 0); });
}

bool CSvgRenderer::bReadOwnTransform(IXmlNode* node, CMatrix* transform) {
    // The matrix may hold values from the caller, so it starts as the identity before the list is
    // parsed into it.
    transform->Assign(*CMatrix::pIdentity());
    return bParseTransformList(transform, node->pGetAttribute("transform"));
}

// Gives measuring the same placement that DrawElement gives the context. Where no transformation
// can be read, the parent's matrix is passed on unchanged.
CMatrix CSvgRenderer::ElementMatrix(IXmlNode* node, const CMatrix& parent) {
    CMatrix own, full;
    if (bReadOwnTransform(node, &own))
        parent.Multiply(&full, own);
    else
        full.Assign(parent);
    return full;
}

void CSvgRenderer::DrawShape(IDrawContext* context, IXmlNode* node, ESvgElementHandler shape,
                             const CSvgElementRecord& record) {
    CDrawPath path;
    STSvgShapeOutline info;
    if (!bAppendOutline(shape, node, &path, &info)) return;
    // Square rectangles on pixel-aligned, unshrunk transformations keep hard edges.
    bool crisp = false;
    if (shape == ESvgElementHandler::kRect && !info.bRounded) {
        CMatrix current;
        double sx = 0, sy = 0;
        // Both factors must reach 1: a rectangle scaled 2 by 1 is filled without anti-aliasing,
        // while one scaled 2 by 0.5 keeps it, as thin shapes could otherwise vanish between
        // pixels.
        crisp = context->bGetTransform(&current) && current.bGetScaleFactors(&sx, &sy) && sx >= 1 &&
                sy >= 1;
    }
    // A line, or an outline that encloses no area, is passed as stroke only, so that no fill is
    // attempted for it.
    DrawShapePath(context, record, &path, crisp,
                  shape == ESvgElementHandler::kLine || !bSvgOutlineHasArea(path));
}

bool CSvgRenderer::bTakeMeasureBudget() {
    if (m_nMeasureDepth == 0) m_nMeasured = 0;
    if (m_nMeasured >= kMaxExpandedElements) return false;
    ++m_nMeasured;
    return true;
}

// Built afresh for each use, because a nested svg changes the viewport and the style in force
// decides the font size.
STSvgLengthBasis CSvgRenderer::LengthBasis() const {
    return STSvgLengthBasis{m_adViewport[0], m_adViewport[1], m_style.Values().dFontSize};
}

// Drawing and measuring both get their geometry here, so they agree on the outline. Measuring
// passes a null info, as it has no use for the rounding flag.
bool CSvgRenderer::bAppendOutline(ESvgElementHandler shape, IXmlNode* node, CDrawPath* path,
                                  STSvgShapeOutline* info) {
    return bAppendSvgShapeOutline(shape, node, STSvgOutlineContext{LengthBasis(), &m_pathCache},
                                  path, info);
}

void CSvgRenderer::DrawSwitch(IDrawContext* context, IXmlNode* node) {
    // No feature or extension is evaluated: the first child that asks for none is drawn.
    auto asks = [](IXmlNode* child, const char* name) {
        const char* value = child->pGetAttribute(name);
        return value != nullptr && *value != '\0';
    };
    bool drawn = false;
    ForEachChildElement(node, [&](IXmlNode* child) {
        if (drawn || asks(child, "requiredFeatures") || asks(child, "requiredExtensions")) return;
        // Set before the child is drawn, so a chosen child that turns out to show nothing still
        // ends the search; the remaining children return at the test above.
        drawn = true;
        RenderElement(context, child, 0);
    });
}

// Shared by drawing and measuring, so that both place the target alike. Without a target, x and y
// are left as they were.
IXmlNode* CSvgRenderer::pUseTarget(IXmlNode* node, double* x, double* y) const {
    IXmlNode* target = pFindElementById(node->pGetAttribute("href"));
    if (target == nullptr) return nullptr;
    const STSvgLengthBasis basis = LengthBasis();
    *x = dReadSvgGeometryLength(node->pGetAttribute("x"), ESvgLengthAxis::kHorizontal, basis);
    *y = dReadSvgGeometryLength(node->pGetAttribute("y"), ESvgLengthAxis::kVertical, basis);
    return target;
}

IXmlNode* CSvgRenderer::pUseTargetUnder(IXmlNode* node, const CMatrix& matrix,
                                        CMatrix* moved) const {
    double x = 0, y = 0;
    IXmlNode* target = pUseTarget(node, &x, &y);
    if (target == nullptr) return nullptr;
    CMatrix translation;
    translation.SetTranslation(x, y);
    // The matrix passed in already contains the use element's own transformation, so the x and y
    // offset is added inside it, as DrawUse does on the context.
    matrix.Multiply(moved, translation);
    return target;
}

void CSvgRenderer::DrawUse(IDrawContext* context, IXmlNode* node) {
    double x = 0, y = 0;
    IXmlNode* target = pUseTarget(node, &x, &y);
    if (target == nullptr) return;
    const bool translated = x != 0 || y != 0;
    if (translated) {
        CMatrix translation;
        translation.SetTranslation(x, y);
        context->SaveState();
        context->ConcatTransform(&translation);
    }
    // The target is drawn with the use element's style still in force and so inherits from it. A
    // target that leads back to an element being drawn is refused by the active set.
    RenderElement(context, target, 0);
    if (translated) context->RestoreState();
}

void CSvgRenderer::DrawNestedSvg(IDrawContext* context, IXmlNode* node) {
    const STSvgLengthBasis basis = LengthBasis();
    auto read = [&](const char* name, ESvgLengthAxis axis, double fallback) {
        return dReadSvgGeometryLength(node->pGetAttribute(name), axis, basis, fallback);
    };
    // A missing width or height takes the whole current viewport: with x 10, y 20 and no size
    // inside 200 by 100, the box is 200 by 100 at 10, 20.
    const CDblRect viewport{read("x", ESvgLengthAxis::kHorizontal, 0.0),
                            read("y", ESvgLengthAxis::kVertical, 0.0),
                            read("width", ESvgLengthAxis::kHorizontal, m_adViewport[0]),
                            read("height", ESvgLengthAxis::kVertical, m_adViewport[1])};
    // Written as a negated comparison so that a side that is not a number is turned away along
    // with zero and negative ones.
    if (!(viewport.width > 0) || !(viewport.height > 0)) return;
    CMatrix placement;
    double inner[2] = {viewport.width, viewport.height};
    if (const char* viewBox = node->pGetAttribute("viewBox")) {
        double box[4] = {0, 0, 0, 0};
        const char* cursor = viewBox;
        for (double& value : box)
            value = ReadSvgNumber(&cursor);
        // A view box without area shows nothing.
        if (!bMapSvgViewBox(box, node->pGetAttribute("preserveAspectRatio"), viewport, &placement))
            return;
        // Percentages below refer to the view box, not to the outer size. With a view box of 50 by
        // 25 in a viewport of 200 by 100, a width of 50% is 25 units, which the scale of 4 shows
        // as 100.
        inner[0] = box[2];
        inner[1] = box[3];
    } else {
        placement.SetTranslation(viewport.x, viewport.y);
    }
    context->SaveState();
    CDrawPath clip;
    clip.AddRectangle(&viewport);
    // The viewport is given in the parent's coordinates, so the clip has to be set before the
    // placement changes them.
    context->ClipToPath(&clip, 0);
    context->ConcatTransform(&placement);
    // Held locally and put back after the children, so that later siblings resolve their
    // percentages against the outer viewport again.
    const double outer[2] = {m_adViewport[0], m_adViewport[1]};
    m_adViewport[0] = inner[0];
    m_adViewport[1] = inner[1];
    RenderChildren(context, node);
    m_adViewport[0] = outer[0];
    m_adViewport[1] = outer[1];
    context->RestoreState();
}

// The common entry of both measurements. The body runs while the guards are alive, so a nested
// measurement started from it sees this element as being measured and a reference cycle ends in
// false.
template <typename Body>
bool CSvgRenderer::bMeasureElement(IXmlNode* node, FindHandler find, const CMatrix& matrix,
                                   const Body& body) {
    ESvgElementHandler handler{};
    if (!bFindHandler(node, find, &handler) || m_nDepth >= kSvgMaxDepth) return false;
    // The measuring set is separate from the active set, since an element may be measured while it
    // is being drawn. The walk depth is shared, so that drawing and measuring together stay within
    // one recursion limit.
    const CMeasureGuards guards(&m_measuring, pIdOf(node), &m_nDepth, &m_nMeasureDepth);
    if (guards.active.bRefused() || !bTakeMeasureBudget()) return false;
    return body(handler, ElementMatrix(node, matrix));
}

// On success the rectangle includes the given matrix and the element's own transformation. On
// false the output is left as it was.
bool CSvgRenderer::bGetBounds(IDrawContext* context, IXmlNode* node, const CMatrix& matrix,
                              CIntRect* out) {
    if (context == nullptr || out == nullptr) return false;
    return bMeasureElement(node, &CSvgKeywordTables::bFindBoundsHandler, matrix,
                           [&](ESvgElementHandler handler, const CMatrix& full) {
                               return bBoundsOf(context, node, handler, full, out);
                           });
}

bool CSvgRenderer::bBoundsOf(IDrawContext* context, IXmlNode* node, ESvgElementHandler handler,
                             const CMatrix& full, CIntRect* out) {
    switch (handler) {
        case ESvgElementHandler::kGroup: {
            bool any = false;
            CIntRect unite;
            ForEachChildElement(node, [&](IXmlNode* child) {
                CIntRect part;
                if (!bGetBounds(context, child, full, &part)) return;
                // The first part is copied, not united with the empty start rectangle, which could
                // stretch the result to the origin.
                if (!any) {
                    unite = part;
                    any = true;
                    return;
                }
                // The edges are computed in 64 bits, since an x of 2000000000 plus a width of
                // 1000000000 does not fit in 32; the sides are then capped at INT32_MAX. Parts of
                // 10 by 10 at 0, 0 and at 20, 5 unite to 30 by 15 at 0, 0.
                const int64_t left = std::min<int64_t>(unite.x, part.x);
                const int64_t top = std::min<int64_t>(unite.y, part.y);
                const int64_t right =
                    std::max<int64_t>(int64_t{unite.x} + unite.width, int64_t{part.x} + part.width);
                const int64_t bottom = std::max<int64_t>(int64_t{unite.y} + unite.height,
                                                         int64_t{part.y} + part.height);
                unite = CIntRect(static_cast<int32_t>(left), static_cast<int32_t>(top),
                                 static_cast<int32_t>(std::min<int64_t>(right - left, INT32_MAX)),
                                 static_cast<int32_t>(std::min<int64_t>(bottom - top, INT32_MAX)));
            });
            if (any) *out = unite;
            return any;
        }
        case ESvgElementHandler::kUse: {
            CMatrix moved;
            IXmlNode* target = pUseTargetUnder(node, full, &moved);
            if (target == nullptr) return false;
            return bGetBounds(context, target, moved, out);
        }
        default: {
            CDrawPath path;
            if (!bAppendOutline(handler, node, &path, nullptr)) return false;
            // The bounds are taken from the path and the matrix alone; no pen is passed, so the
            // stroke width does not enter.
            context->GetPathBounds(out, &path, &full);
            return true;
        }
    }
}

// Appends the outlines found under the node to the list and tells whether one was added. Entries
// appended before a later child fails stay in the list.
bool CSvgRenderer::bAddClipOutline(IXmlNode* node, CPathList* list, const CMatrix& matrix) {
    if (list == nullptr) return false;
    return bMeasureElement(node, &CSvgKeywordTables::bFindClipOutlineHandler, matrix,
                           [&](ESvgElementHandler handler, const CMatrix& full) {
                               return bAddClipOutlineOf(node, handler, full, list);
                           });
}

bool CSvgRenderer::bAddClipOutlineOf(IXmlNode* node, ESvgElementHandler handler,
                                     const CMatrix& full, CPathList* list) {
    switch (handler) {
        case ESvgElementHandler::kGroup: {
            bool any = false;
            // The call stands before the || on purpose: the other way round, the first success
            // would short-circuit and later children would be missing from the clip.
            ForEachChildElement(
                node, [&](IXmlNode* child) { any = bAddClipOutline(child, list, full) || any; });
            return any;
        }
        case ESvgElementHandler::kUse: {
            CMatrix moved;
            IXmlNode* target = pUseTargetUnder(node, full, &moved);
            if (target == nullptr) return false;
            return bAddClipOutline(target, list, moved);
        }
        default: {
            CDrawPath path;
            if (!bAppendOutline(handler, node, &path, nullptr)) return false;
            // The path is handed over together with its matrix, so outlines under different
            // transformations can share one list.
            return bAddOutlineItem(list, &path, &full);
        }
    }
}

void CSvgRenderer::DrawShapePath(IDrawContext* context, const CSvgElementRecord& record,
                                 CDrawPath* path, bool crisp, bool strokeOnly) {
    const SvgStyleValues& values = m_style.Values();
    // Visibility is tested here at the single shape, not in the walk, so a hidden group can still
    // contain a child that makes itself visible; display cuts off the whole subtree earlier.
    if (values.bHiddenByDisplay || values.bHiddenByVisibility) return;
    path->nFillMode = record.nFillRule;
    if (!strokeOnly && m_style.bPrepareFill()) {
        CPathPaint& paint = m_style.FillPaintForDrawing();
        // The paint belongs to the style and is used again, so its anti-aliasing setting is put
        // back after a crisp fill.
        const int32_t antiAlias = paint.nAntiAlias;
        if (crisp) paint.nAntiAlias = 0;
        context->DrawPathFilled(&paint, path);
        paint.nAntiAlias = antiAlias;
    }
    // Drawn after the fill, so that the stroke lies on top of it.
    if (m_style.bPrepareStroke()) context->DrawPathOutline(&m_style.Pen(), path);
}
