// CSvgStyle: the style state the renderer carries down the tree: the inherited properties,
// the cascade that sets them for one element, and the pen and fill paint made from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "draw/model/draw_pen.h"
#include "draw/model/path_paint.h"
#include "svg/svg_document_colour.h"

class CSvgCssRules;
class CSvgPaintServers;
class ISvgNode;

// The properties an element hands to its children (saved and restored around each element).
struct SvgStyleValues {
    std::string stroke;  // empty: none
    double dStrokeWidth = 1.0;
    double dStrokeOpacity = 1.0;
    std::string dashList;
    int32_t nLineCap = 4;   // the pen's codes: 4 flat, 2 round, 1 square
    int32_t nLineJoin = 3;  // 3 miter, 0 round, 1 bevel ("square")
    std::string fill = "black";
    double dFillOpacity = 1.0;
    double dMiterLimit = 4.0;
    double dOpacity = 1.0;  // the product of the element's and its ancestors' opacities
    std::string filter;
    int32_t nFontWeight = 100;
    double dFontSize = 12.0;
    std::string fontFamily;
    int32_t nTextAnchor = 0;  // 0 start, 1 middle, 2 end
    bool bHiddenByDisplay = false;
    bool bHiddenByVisibility = false;
};

// What one element's cascade sets that its children do not inherit.
struct CSvgElementRecord {
    std::string clipPath;
    bool bHasClipPath = false;
    int32_t nFillRule = 1;  // 1 nonzero (winding), 0 even-odd (alternate)
};

class CSvgStyle {
public:
    // The paint servers and colour scheme of the document being drawn (either may change
    // between documents; the servers may be null).
    void SetDocument(const CSvgPaintServers* servers, const SvgColourScheme& colours);

    // The cascade for one element: presentation attributes, the rule for its tag name, the
    // rules of its classes in order, then its "style" attribute. With a null record
    // "clip-path" and "fill-rule" are ignored.
    void ApplyElement(const ISvgNode& node, const CSvgCssRules* rules, CSvgElementRecord* record);
    // One property by name, from an attribute or a declaration; unknown names are ignored.
    void SetProperty(std::string_view name, std::string_view value, CSvgElementRecord* record);

    SvgStyleValues Save() const { return m_values; }
    void Restore(const SvgStyleValues& saved) { m_values = saved; }
    const SvgStyleValues& Values() const { return m_values; }

    // Builds the pen; false when nothing is to be stroked.
    bool bPrepareStroke();
    // Builds the fill paint; false when nothing is to be filled. Text fills with black when
    // no fill is given.
    bool bPrepareFill(bool forText = false);

    const CDrawPen& Pen() const { return m_pen; }
    const CPathPaint& FillPaint() const { return m_fill; }
    // The prepared fill for a drawing that changes a flag of it for one call.
    CPathPaint& FillPaintForDrawing() { return m_fill; }

private:
    SvgStyleValues m_values;
    const CSvgPaintServers* m_servers = nullptr;
    SvgColourScheme m_colours;
    CDrawPen m_pen;
    std::vector<double> m_dashes;  // the pen's dash array
    CPathPaint m_fill;
};
