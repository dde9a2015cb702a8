/*
 * Works out the style of an element and turns it into a pen and a fill. ApplyElement sends every
 * source of style through SetProperty, which changes the running values in m_values or, for clip
 * path and fill rule, the element's own record. bPrepareStroke and bPrepareFill then read those
 * values and build m_pen and m_fill, and a false answer means there is nothing to draw.
 * SetDocument supplies the colours and paint servers they look up, so it has to come before them.
 */
#include "svg/svg_style.h"

#include <cmath>
#include <string>

#include "svg/svg_css_rules.h"
#include "svg/svg_declarations.h"
#include "svg/svg_node.h"
#include "svg/svg_paint_servers.h"
#include "svg/svg_text_views.h"
#include "svg/svg_value_parsers.h"

namespace {

// The properties presentation attributes may set, in the order they are applied.
constexpr const char* kPresentationAttributes[] = {
    "stroke",          "stroke-width", "stroke-opacity", "stroke-dasharray",  "stroke-linecap",
    "stroke-linejoin", "fill",         "fill-opacity",   "stroke-miterlimit", "opacity",
    "filter",          "font-weight",  "font-size",      "font-family",       "text-anchor",
    "display",         "visibility",   "clip-path",      "fill-rule",
};

// The decimal integer at the start of the text (after white space and a sign), saturated;
// 0 without digits.
int64_t nLeadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsSvgSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Digits are dropped once the value reaches a million, so a long run cannot overflow:
    // "12345678" gives 1234567. Reading stops at the first other character, so "650.5" gives 650.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 1000000) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

int32_t nClampWeight(int64_t weight) {
    return static_cast<int32_t>(weight < 100 ? 100 : (weight > 900 ? 900 : weight));
}

// The dash entries of a list separated by commas and/or white space.
std::vector<double> ReadDashEntries(const std::string& list) {
    std::vector<double> entries;
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (IsSvgSpace(list[i]) || list[i] == ','))
            ++i;
        // Separators at the end of the list must not add an empty entry.
        if (i == list.size()) break;
        size_t end = i;
        while (end < list.size() && !IsSvgSpace(list[end]) && list[end] != ',')
            ++end;
        entries.push_back(dReadSvgDouble(list.substr(i, end - i).c_str()));
        i = end;
    }
    return entries;
}

}  // namespace

// The servers are kept by pointer and must stay alive while fills are prepared. With null,
// bPrepareFill can resolve plain colours but no references.
void CSvgStyle::SetDocument(const CSvgPaintServers* servers, const SvgColourScheme& colours) {
    m_servers = servers;
    m_colours = colours;
}

// Names match in any case and unknown ones are ignored. With a null record, clip-path and
// fill-rule are ignored too, as they belong to one element and not to the running values.
void CSvgStyle::SetProperty(std::string_view name, std::string_view value,
                            CSvgElementRecord* record) {
    const std::string text(value);
    auto is = [name](const char* property) { return bSvgEqualsNoCase(name, property); };
    auto valueIs = [&value](const char* word) { return bSvgEqualsNoCase(value, word); };
    SvgStyleValues& v = m_values;
    if (is("stroke")) {
        v.stroke = text;
    } else if (is("stroke-width")) {
        v.dStrokeWidth = dReadSvgDouble(text.c_str());
    } else if (is("stroke-opacity")) {
        v.dStrokeOpacity = ReadOpacity(text.c_str());
    } else if (is("stroke-dasharray")) {
        v.dashList = text;
    } else if (is("stroke-linecap")) {
        // An unknown word gives 4 and does not keep the earlier cap. The value 2 is tested again
        // in bPrepareStroke, so the two places must agree.
        v.nLineCap = valueIs("round") ? 2 : (valueIs("square") ? 1 : 4);
    } else if (is("stroke-linejoin")) {
        v.nLineJoin = valueIs("round") ? 0 : (valueIs("square") ? 1 : 3);
    } else if (is("fill")) {
        v.fill = text;
    } else if (is("fill-opacity")) {
        v.dFillOpacity = ReadOpacity(text.c_str());
    } else if (is("stroke-miterlimit")) {
        const double limit = dReadSvgDouble(text.c_str());
        // A limit of 1 or less, or NaN, keeps the earlier one.
        if (limit > 1.0) v.dMiterLimit = limit;
    } else if (is("opacity")) {
        // Multiplied, not replaced, so that nested elements fade together: 0.5 inside 0.5 gives
        // 0.25.
        v.dOpacity *= ReadOpacity(text.c_str());
    } else if (is("filter")) {
        v.filter = text;
    } else if (is("font-weight")) {
        // "bolder" and "lighter" step from the current weight, and the result stays within 100 to
        // 900: 900 made bolder is still 900.
        if (valueIs("normal"))
            v.nFontWeight = 400;
        else if (valueIs("bold"))
            v.nFontWeight = 700;
        else if (valueIs("bolder"))
            v.nFontWeight = nClampWeight(v.nFontWeight + 100);
        else if (valueIs("lighter"))
            v.nFontWeight = nClampWeight(v.nFontWeight - 100);
        else
            v.nFontWeight = nClampWeight(nLeadingInteger(text));
    } else if (is("font-size")) {
        v.dFontSize = ReadFontSize(std::string(TrimSvgSpace(value)).c_str(), v.dFontSize);
    } else if (is("font-family")) {
        v.fontFamily = text;
    } else if (is("text-anchor")) {
        if (valueIs("start"))
            v.nTextAnchor = 0;
        else if (valueIs("middle"))
            v.nTextAnchor = 1;
        else if (valueIs("end"))
            v.nTextAnchor = 2;
    } else if (is("display")) {
        if (!valueIs("inherit")) v.bHiddenByDisplay = valueIs("none");
    } else if (is("visibility")) {
        // Kept apart from the display flag, so a "visible" child can undo a hidden parent without
        // touching display. Other words change nothing.
        if (valueIs("hidden") || valueIs("collapse"))
            v.bHiddenByVisibility = true;
        else if (valueIs("visible"))
            v.bHiddenByVisibility = false;
    } else if (record != nullptr && is("clip-path")) {
        record->clipPath = text;
        record->bHasClipPath = true;
    } else if (record != nullptr && is("fill-rule")) {
        if (valueIs("nonzero"))
            record->nFillRule = 1;
        else if (valueIs("evenodd"))
            record->nFillRule = 0;
    }
}

// The order of sources sets their priority: attributes, the tag's rule, class rules in the order
// the "class" attribute lists them, then inline style. A later source replaces an earlier value,
// except for opacity, which multiplies. With fill "red" as attribute, "blue" from a class and
// "green" inline, the fill ends as "green".
void CSvgStyle::ApplyElement(const ISvgNode& node, const CSvgCssRules* rules,
                             CSvgElementRecord* record) {
    for (const char* name : kPresentationAttributes)
        if (const char* value = node.pGetAttribute(name)) SetProperty(name, value, record);

    auto apply = [this, record](const char* declarations) {
        if (declarations == nullptr) return;
        ParseDeclarations(declarations, [this, record](std::string_view n, std::string_view v) {
            SetProperty(n, v, record);
        });
    };
    if (rules != nullptr) {
        apply(rules->pGetElementRule(node.pGetName()));
        if (const char* classes = node.pGetAttribute("class")) {
            std::string_view list(classes);
            while (!list.empty()) {
                size_t start = 0;
                while (start < list.size() && IsSvgSpace(list[start]))
                    ++start;
                size_t end = start;
                while (end < list.size() && !IsSvgSpace(list[end]))
                    ++end;
                if (end > start)
                    apply(
                        rules->pGetClassRule(std::string(list.substr(start, end - start)).c_str()));
                // The end is past at least one character whenever the list is not empty, so the
                // loop always finishes.
                list.remove_prefix(end);
            }
        }
    }
    apply(node.pGetAttribute("style"));
}

bool CSvgStyle::bPrepareStroke() {
    const SvgStyleValues& v = m_values;
    const double alpha = v.dOpacity * v.dStrokeOpacity;
    // A width that is not finite cannot be rounded to the pen's integer width: no stroke.
    if (!(v.dStrokeWidth > 0.0) || !std::isfinite(v.dStrokeWidth) || v.stroke.empty() ||
        bSvgEqualsNoCase(v.stroke, "none") || !(alpha > 0.0))
        return false;
    ColourValue colour;
    if (!m_colours.bParse(v.stroke.c_str(), &colour)) return false;

    m_pen = CDrawPen();
    m_pen.colour = colour;
    // The fraction is cut off: opacity 0.5 with stroke opacity 0.5 gives 63.
    m_pen.nAlpha = static_cast<uint8_t>(alpha * 255.0);
    m_pen.SetWidth(v.dStrokeWidth);
    m_pen.nEndCap = v.nLineCap;
    m_pen.nLineJoin = v.nLineJoin;
    m_pen.dMiterLimit = v.dMiterLimit;
    m_pen.nAntiAlias = 1;
    m_pen.nStyle = CDrawPen::kSolid;
    // Emptied before the early returns below, which leave the fresh pen solid and without a dash
    // pointer.
    m_dashes.clear();
    if (v.dashList.empty() || v.dashList == "none") return true;

    std::vector<double> entries = ReadDashEntries(v.dashList);
    double sum = 0.0;
    for (double entry : entries) {
        // A negative length or a pattern of no length draws a solid line.
        if (entry < 0.0) return true;
        sum += entry;
    }
    // Also catches a list of separators alone, whose sum is 0.
    if (!(sum > 0.0) || !std::isfinite(sum)) return true;
    // An odd list repeats once so that dashes and gaps keep their roles in every cycle.
    if (entries.size() % 2 == 1) entries.insert(entries.end(), entries.begin(), entries.end());
    for (size_t i = 0; i < entries.size(); ++i) {
        // The pen takes dash lengths in stroke widths: an entry of 10 at width 2 becomes 5. The
        // width was checked above, so this never divides by zero.
        double length = entries[i] / v.dStrokeWidth;
        // Round caps reach half a width beyond each dash: lengthen dashes, shorten gaps.
        if (v.nLineCap == 2) length += (i % 2 == 1) ? -0.9999 : 0.9999;
        // A tiny width can push the quotient out of range; the pen is still solid here, because
        // its style changes after the loop.
        if (!std::isfinite(length)) {
            m_dashes.clear();
            return true;
        }
        // With round caps, a gap of 1 at width 2 comes to 0.5 - 0.9999 and is raised to 0.
        m_dashes.push_back(length < 0.0 ? 0.0 : length);
    }
    m_pen.nStyle = CDrawPen::kCustomDashes;
    // Taken once the list is complete, since growth could move its storage. The pen borrows it, so
    // it holds until m_dashes next changes.
    m_pen.pDashes = m_dashes.data();
    m_pen.nDashCount = static_cast<int32_t>(m_dashes.size());
    return true;
}

// An empty fill paints nothing for a shape but black for text. The text is tried as a colour first
// and as a paint server reference after that.
bool CSvgStyle::bPrepareFill(bool forText) {
    const SvgStyleValues& v = m_values;
    const double alpha = v.dOpacity * v.dFillOpacity;
    if (bSvgEqualsNoCase(v.fill, "none") || !(alpha > 0.0) || (v.fill.empty() && !forText))
        return false;
    const std::string text = v.fill.empty() ? "black" : v.fill;
    ColourValue colour;
    if (m_colours.bParse(text.c_str(), &colour)) {
        const CPathPaint solid(&colour, static_cast<uint8_t>(alpha * 255.0));
        m_fill.Assign(solid);
        return true;
    }
    if (m_servers == nullptr || !m_servers->bFindPaintServer(text.c_str(), &m_fill)) return false;
    // A gradient without stops has no colour to paint with and counts as no fill.
    return m_fill.nKind == CPathPaint::kSolid || m_fill.nGetStopCount() > 0;
}
