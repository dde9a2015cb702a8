/*
 * Feeds elements, style sheets and single properties into a CSvgStyle and checks the state, fill
 * paint and pen that come out. Values go in through ApplyElement or SetProperty and come back
 * through Save or Values. Paints and pens take one step more: bPrepareFill or bPrepareStroke must
 * answer true before FillPaint or Pen is read. Paint servers and the colour substitution reach a
 * style through SetDocument, so the cases that use them call it before setting properties.
 */
#include "svg/svg_style.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "svg/svg_colour_substitution.h"
#include "svg/svg_css_rules.h"
#include "svg/svg_declarations.h"
#include "svg/svg_paint_servers.h"
#include "tests/support/fake_svg_node.h"

namespace {

using qxtest::FakeSvgNode;

// Packed colours hold red in the low byte and blue in the high one, the reverse of CSS hex
// notation: "#ffff00" is expected as 0x00FFFF below.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;

// Applies the cascade of each element from the outermost down, as the renderer's walk does,
// and answers the state for the last.
SvgStyleValues Cascade(const std::vector<FakeSvgNode>& chain, const CSvgCssRules* rules = nullptr,
                       CSvgElementRecord* record = nullptr) {
    // One style object runs through the whole chain with no Restore in between, so each node sees
    // the values left by the one before it, as a child sees its parent's. A given record is
    // likewise shared by the whole chain.
    CSvgStyle style;
    for (const FakeSvgNode& node : chain)
        style.ApplyElement(node, rules, record);
    return style.Save();
}

// Loads the saved values into a fresh style and prepares the fill there. No document is set, so
// this suits plain colours, not url() fills. The answer 0xFFFFFFFF means "no fill" and cannot be
// mistaken for a packed colour, which uses 24 bits here.
uint32_t FillColour(const SvgStyleValues& values) {
    CSvgStyle style;
    style.Restore(values);
    if (!style.bPrepareFill()) return 0xFFFFFFFF;
    return style.FillPaint().colour.nValue;
}

// The first rect has a value at three levels, lime from its attribute, yellow from the type rule
// and blue from its style, and must end up blue. Each later case takes away the strongest
// remaining source: yellow wins for the second rect, lime for the circle that no rule matches, and
// the group's red for the bare circle.
TEST(SvgStyleCascade, StyleAttributeBeatsTypeRuleBeatsPresentationAttribute) {
    CSvgCssRules rules;
    rules.ReadCssRules("rect { fill: #ffff00 }");
    const FakeSvgNode group("g", {{"fill", "red"}});
    const struct {
        FakeSvgNode node;
        uint32_t fill;
    } cases[] = {
        {FakeSvgNode("rect", {{"fill", "lime"}, {"style", "fill:blue"}}), kBlue},
        {FakeSvgNode("rect", {{"fill", "lime"}}), 0x00FFFF},
        {FakeSvgNode("circle", {{"fill", "lime"}}), 0x00FF00},
        {FakeSvgNode("circle", {}), kRed},  // inherited from the group
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillColour(Cascade({group, c.node}, &rules)), c.fill) << c.node.pGetName();
}

// Both sheets go into the same rules object, and the second adds to the first instead of replacing
// it. The selectors that must not match set opacity to 0, so a wrong match would show in dOpacity.
TEST(SvgStyleCascade, SheetsAndClassesApplyInOrderAndOtherSelectorsNever) {
    CSvgCssRules rules;
    rules.ReadCssRules(
        "rect { fill: red; stroke: blue }\n.a { stroke-width: 2 } .b{stroke-width:3;}");
    // The list ".a, .c" has to reach class a. The rect below has a g parent, the id "id" and class
    // a, so the id, descendant, universal and compound selectors would hit it if they were
    // honoured.
    rules.ReadCssRules(
        "rect{fill:lime} .a, .c {stroke-width:4}\n"
        "#id { opacity: 0 } g rect { opacity: 0 } * { opacity: 0 } rect.a { opacity: 0 }"
        " { opacity: 0 } .unterminated { opacity: 0");
    const FakeSvgNode group("g", {});
    const SvgStyleValues ab =
        Cascade({group, FakeSvgNode("rect", {{"id", "id"}, {"class", "a b"}})}, &rules);
    EXPECT_EQ(FillColour(ab), 0x00FF00u);  // the later sheet's value
    // The second rect rule names no stroke, so the first sheet's value has to survive the later
    // rule for the same type.
    EXPECT_EQ(ab.stroke, "blue");
    EXPECT_EQ(ab.dStrokeWidth, 3.0);  // a (2, then 4), then b
    EXPECT_EQ(ab.dOpacity, 1.0);
    // Classes apply in the order of the attribute, not of the sheets: b sets 3, then a sets 2 and
    // 4, giving 4, where "a b" ended at 3. Tabs and repeated spaces separate the names.
    const SvgStyleValues ba = Cascade({FakeSvgNode("rect", {{"class", "\tb  a "}})}, &rules);
    EXPECT_EQ(ba.dStrokeWidth, 4.0);
    EXPECT_EQ(ba.dOpacity, 1.0);
    // A descendant selector is kept whole as a type name. It stays without effect because no
    // element name contains a space.
    EXPECT_STREQ(rules.pGetElementRule("g rect"), "opacity: 0");
}

// The group's 0.5 and the rect's 50% multiply to 0.25, while the red fill is inherited because the
// rect sets none.
TEST(SvgStyleCascade, OpacitiesMultiplyAndRestoreAfterTheElement) {
    const FakeSvgNode group("g", {{"opacity", "0.5"}, {"fill", "red"}});
    CSvgStyle style;
    style.ApplyElement(group, nullptr, nullptr);
    // The snapshot has to be taken after the group and before the rect. Taken later it would
    // already hold 0.25, and siblings of the rect would be drawn too faint.
    const SvgStyleValues saved = style.Save();
    style.ApplyElement(FakeSvgNode("rect", {{"opacity", "50%"}}), nullptr, nullptr);
    ASSERT_TRUE(style.bPrepareFill());
    EXPECT_EQ(style.FillPaint().nKind, CPathPaint::kSolid);
    EXPECT_EQ(style.FillPaint().colour.nValue, kRed);
    EXPECT_EQ(style.FillPaint().nAlpha, 63);  // 0.25 x 255 truncated
    style.Restore(saved);
    EXPECT_EQ(style.Values().dOpacity, 0.5);
}

// Numbers are brought into range instead of being refused: 150% opacity becomes 1 and -1 becomes
// 0. A miter limit has to be above 1 to count, so both 0.5 and 1 give 4. "larger" multiplies the
// inherited 10 by 1.2 to 12, 12pt is 12 x 96 / 72 = 16, and a width of "inf" reads as 0.
TEST(SvgStyleCascade, PropertyValuesAsWritten) {
    const struct {
        const char* name;
        const char* value;
        const char* inherited;  // a value set on the parent first, or null
        // A member pointer lets one table check different fields; the integer table below does the
        // same.
        double SvgStyleValues::*field;
        double expected;
    } reals[] = {
        {"stroke-miterlimit", "0.5", nullptr, &SvgStyleValues::dMiterLimit, 4.0},
        {"stroke-miterlimit", "1", nullptr, &SvgStyleValues::dMiterLimit, 4.0},
        {"stroke-miterlimit", "8", nullptr, &SvgStyleValues::dMiterLimit, 8.0},
        {"stroke-opacity", "150%", nullptr, &SvgStyleValues::dStrokeOpacity, 1.0},
        {"fill-opacity", "-1", nullptr, &SvgStyleValues::dFillOpacity, 0.0},
        {"font-size", " larger ", "10", &SvgStyleValues::dFontSize, 12.0},
        {"font-size", "12pt", nullptr, &SvgStyleValues::dFontSize, 16.0},
        {"stroke-width", "inf", nullptr, &SvgStyleValues::dStrokeWidth, 0.0},
    };
    for (const auto& c : reals) {
        CSvgStyle style;
        // Setting the parent's value on the same object stands in for inheritance, since a child
        // starts from its parent's state.
        if (c.inherited) style.SetProperty(c.name, c.inherited, nullptr);
        style.SetProperty(c.name, c.value, nullptr);
        EXPECT_DOUBLE_EQ(style.Values().*c.field, c.expected) << c.name << " " << c.value;
    }
    // Relative weights move by 100: "lighter" after bold (700) gives 600, and from the initial
    // state it stays at 100. Weights above 900 are cut to 900, while 550 is kept unrounded.
    // Unknown words differ by property: "heavy" replaces an inherited bold with 100, but "middel"
    // leaves the inherited anchor 2 in place. Keywords match in either case.
    const struct {
        const char* name;
        const char* value;
        const char* inherited;
        int32_t SvgStyleValues::*field;
        int32_t expected;
    } integers[] = {
        {"font-weight", "1000", nullptr, &SvgStyleValues::nFontWeight, 900},
        {"font-weight", "bolder", nullptr, &SvgStyleValues::nFontWeight, 200},
        {"font-weight", "Lighter", nullptr, &SvgStyleValues::nFontWeight, 100},
        {"font-weight", "lighter", "bold", &SvgStyleValues::nFontWeight, 600},
        {"font-weight", "normal", nullptr, &SvgStyleValues::nFontWeight, 400},
        {"font-weight", "550", nullptr, &SvgStyleValues::nFontWeight, 550},
        {"font-weight", "heavy", "bold", &SvgStyleValues::nFontWeight, 100},
        {"stroke-linecap", "ROUND", nullptr, &SvgStyleValues::nLineCap, 2},
        {"stroke-linecap", "square", nullptr, &SvgStyleValues::nLineCap, 1},
        {"stroke-linecap", "butt", "round", &SvgStyleValues::nLineCap, 4},
        {"stroke-linejoin", "round", nullptr, &SvgStyleValues::nLineJoin, 0},
        {"stroke-linejoin", "square", nullptr, &SvgStyleValues::nLineJoin, 1},
        {"stroke-linejoin", "bevel", "round", &SvgStyleValues::nLineJoin, 3},
        {"text-anchor", "middle", nullptr, &SvgStyleValues::nTextAnchor, 1},
        {"text-anchor", "middel", "end", &SvgStyleValues::nTextAnchor, 2},
    };
    for (const auto& c : integers) {
        CSvgStyle style;
        if (c.inherited) style.SetProperty(c.name, c.inherited, nullptr);
        style.SetProperty(c.name, c.value, nullptr);
        EXPECT_EQ(style.Values().*c.field, c.expected) << c.name << " " << c.value;
    }
}

// The two flags are inherited differently. A display of none on the group still holds when the
// child says "inherit", whereas a child's "visible" clears the inherited visibility flag.
TEST(SvgStyleCascade, DisplayHidesTheSubtreeAndVisibilityCanBeUndone) {
    const FakeSvgNode none("g", {{"display", "none"}});
    const FakeSvgNode hidden("g", {{"visibility", "hidden"}});
    EXPECT_TRUE(Cascade({none, FakeSvgNode("rect", {})}).bHiddenByDisplay);
    EXPECT_TRUE(Cascade({none, FakeSvgNode("rect", {{"display", "inherit"}})}).bHiddenByDisplay);
    EXPECT_TRUE(Cascade({hidden, FakeSvgNode("rect", {})}).bHiddenByVisibility);
    // An unknown visibility word keeps the inherited state; it does not count as visible.
    EXPECT_TRUE(
        Cascade({hidden, FakeSvgNode("rect", {{"visibility", "other"}})}).bHiddenByVisibility);
    EXPECT_FALSE(Cascade({hidden, FakeSvgNode("rect", {{"style", "visibility: visible"}})})
                     .bHiddenByVisibility);
    EXPECT_TRUE(Cascade({FakeSvgNode("g", {{"visibility", "collapse"}})}).bHiddenByVisibility);
}

// The two properties come from different sources, an attribute and the style text, and both must
// arrive in the record. The clip path keeps its url() form there, and evenodd is stored as 0.
TEST(SvgStyleCascade, ClipPathAndFillRuleGoToTheRecordOnly) {
    const FakeSvgNode node("path", {{"clip-path", "url(#c)"}, {"style", "fill-rule: evenodd"}});
    CSvgElementRecord record;
    Cascade({node}, nullptr, &record);
    EXPECT_TRUE(record.bHasClipPath);
    EXPECT_EQ(record.clipPath, "url(#c)");
    EXPECT_EQ(record.nFillRule, 0);
    // Without a record nothing is kept and nothing else changes.
    const SvgStyleValues style = Cascade({node});
    EXPECT_EQ(style.fill, "black");
}

// Spaces and tabs around names and values are trimmed, but those inside a value stay. Empty
// declarations and text without a colon are dropped, while "x :" is still reported with an empty
// value.
TEST(SvgDeclarations, SplitsNamesAndValues) {
    // Holds strings of its own because the callback receives views, which need not stay valid once
    // it returns.
    std::vector<std::pair<std::string, std::string>> seen;
    ParseDeclarations(
        "  fill : red ;stroke:blue;;no colon; x :  ;\tfont-family: a, 'b c' ;",
        [&seen](std::string_view name, std::string_view value) { seen.emplace_back(name, value); });
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"fill", "red"}, {"stroke", "blue"}, {"x", ""}, {"font-family", "a, 'b c'"}};
    EXPECT_EQ(seen, expected);
}

// Dashes are measured in pen widths: 6,3 at width 2 becomes 3 and 1.5. Round caps lengthen each
// dash by 0.9999 and shorten each gap by as much, giving 3.9999 and 0.5001, with gaps stopping at
// 0. A negative entry, a list of zeros or a quotient that overflows, such as 1e300 / 1e-300, makes
// the line solid.
TEST(SvgStroke, DashArrays) {
    const struct {
        const char* list;
        const char* width;
        const char* cap;
        std::vector<double> dashes;  // empty: a solid line
    } cases[] = {
        {"6,3", "2", "butt", {3, 1.5}},
        {"6 3", "2", "butt", {3, 1.5}},
        {"6 ,\t3", "2", "butt", {3, 1.5}},
        {"6,3", "2", "round", {3.9999, 0.5001}},
        {"1,0.5", "1", "round", {1.9999, 0.0}},  // a gap shorter than the caps closes
        {"5", "1", "butt", {5, 5}},              // an odd list is repeated
        {"4 2 1", "1", "butt", {4, 2, 1, 4, 2, 1}},
        {"-1", "1", "butt", {}},
        {"4,-1", "1", "butt", {}},
        {"0 0", "1", "butt", {}},
        {"0", "1", "butt", {}},
        {"none", "1", "butt", {}},
        {"", "1", "butt", {}},
        {"1e300 1e300", "1e-300", "butt", {}},
    };
    for (const auto& c : cases) {
        CSvgStyle style;
        style.SetProperty("stroke", "red", nullptr);
        // The list is set before the width and the cap it depends on, so the dashes can only be
        // worked out in bPrepareStroke, not when the property is read.
        style.SetProperty("stroke-dasharray", c.list, nullptr);
        style.SetProperty("stroke-width", c.width, nullptr);
        style.SetProperty("stroke-linecap", c.cap, nullptr);
        // An unusable dash list must not cancel the stroke; the line is still drawn, but solid.
        ASSERT_TRUE(style.bPrepareStroke()) << c.list;
        const CDrawPen& pen = style.Pen();
        int32_t count = 0;
        const double* dashes = pen.pGetDashes(&count);
        if (c.dashes.empty()) {
            EXPECT_EQ(pen.nStyle, CDrawPen::kSolid) << c.list;
            continue;
        }
        EXPECT_EQ(pen.nStyle, CDrawPen::kCustomDashes) << c.list;
        // Stops here on a wrong count, since the loop below indexes the array by it.
        ASSERT_EQ(count, static_cast<int32_t>(c.dashes.size())) << c.list;
        for (int32_t i = 0; i < count; ++i)
            EXPECT_NEAR(dashes[i], c.dashes[i], 1e-12) << c.list;
        EXPECT_EQ(style.Values().dashList, c.list);  // the property keeps its text
    }
}

// A stroke needs a plain colour, a finite width above zero and an alpha above zero. With no
// properties at all there is no stroke, because the initial stroke is none.
TEST(SvgStroke, PenFromTheStateOrNoStroke) {
    CSvgPaintServers servers;
    CPathPaint gradient;
    gradient.nKind = CPathPaint::kLinear;
    // The stop matters: without it the refusal of url(#gradient) could be put down to an empty
    // gradient instead of to gradients not being used for strokes.
    gradient.AddStop(0, nullptr, 255);
    servers.bStore("gradient", gradient);
    const struct {
        std::vector<std::pair<const char*, const char*>> properties;
        bool stroked;
    } cases[] = {
        {{{"stroke", "none"}}, false},
        {{{"stroke", "NONE"}}, false},
        {{}, false},
        {{{"stroke", "url(#gradient)"}}, false},
        {{{"stroke", "red"}, {"stroke-width", "0"}}, false},
        {{{"stroke", "red"}, {"stroke-width", "-2"}}, false},
        {{{"stroke", "red"}, {"stroke-width", "nan"}}, false},
        {{{"stroke", "red"}, {"stroke-width", "1e400"}}, false},
        {{{"stroke", "red"}, {"stroke-opacity", "0"}}, false},
        {{{"stroke", "red"}, {"opacity", "0"}}, false},
        {{{"stroke", "red"}}, true},
    };
    for (const auto& c : cases) {
        CSvgStyle style;
        style.SetDocument(&servers, {});
        for (const auto& [name, value] : c.properties)
            style.SetProperty(name, value, nullptr);
        EXPECT_EQ(style.bPrepareStroke(), c.stroked) << c.properties.size();
    }

    CSvgStyle style;
    // Half opacity gives 127.5, cut to 127. The width is kept twice, exactly as 2.5 in dWidth and
    // as the whole number 3 in nWidth.
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, const char*>>{{"stroke", "#0000ff"},
                                                          {"stroke-width", "2.5"},
                                                          {"stroke-opacity", "0.5"},
                                                          {"stroke-linecap", "round"},
                                                          {"stroke-linejoin", "round"},
                                                          {"stroke-miterlimit", "6"}})
        style.SetProperty(name, value, nullptr);
    ASSERT_TRUE(style.bPrepareStroke());
    const CDrawPen& pen = style.Pen();
    EXPECT_EQ(pen.colour.nValue, kBlue);
    EXPECT_EQ(pen.nAlpha, 127);
    EXPECT_EQ(pen.nWidth, 3);
    EXPECT_EQ(pen.dWidth, 2.5);
    EXPECT_EQ(pen.nEndCap, 2);
    EXPECT_EQ(pen.nLineJoin, 0);
    EXPECT_EQ(pen.dMiterLimit, 6.0);
    EXPECT_EQ(pen.nAntiAlias, 1);
}

TEST(SvgFill, ColoursPaintServersAndNone) {
    CSvgPaintServers servers;
    CPathPaint gradient;
    gradient.nKind = CPathPaint::kLinear;
    gradient.dX2 = 1;
    const ColourValue red(kRed);
    // Stored before the stop is added. The url(#empty) case relies on the stored gradient staying
    // as it was at this moment.
    servers.bStore("empty", gradient);
    gradient.AddStop(0.5, &red, 200);
    servers.bStore("g", gradient);
    CColorSubstitution substitution;
    substitution.Set(kRed, kBlue);

    // An empty fill paints nothing for shapes but falls back to black for text, while "none" turns
    // the fill off for both. A reference to a missing or empty gradient gives no fill instead of a
    // substitute colour.
    const struct {
        const char* fill;
        bool forText;
        bool filled;
        int32_t kind;
        uint32_t colour;
    } cases[] = {
        {"red", false, true, CPathPaint::kSolid, kBlue},  // through the picture's substitution
        {"url(#g)", false, true, CPathPaint::kLinear, 0},
        {"url(#missing)", false, false, 0, 0},
        {"url(#empty)", false, false, 0, 0},  // a gradient without stops
        {"none", false, false, 0, 0},
        {"", false, false, 0, 0},
        {"", true, true, CPathPaint::kSolid, 0x000000},
        {"none", true, false, 0, 0},
    };
    for (const auto& c : cases) {
        CSvgStyle style;
        // Both objects are passed by pointer and declared outside the loop, so they outlive each
        // style.
        style.SetDocument(&servers, {false, &substitution});
        style.SetProperty("fill", c.fill, nullptr);
        ASSERT_EQ(style.bPrepareFill(c.forText), c.filled) << c.fill;
        if (!c.filled) continue;
        EXPECT_EQ(style.FillPaint().nKind, c.kind) << c.fill;
        // A gradient has no single colour to compare, so it is recognised by the alpha of 200
        // given to its stop.
        if (c.kind == CPathPaint::kSolid)
            EXPECT_EQ(style.FillPaint().colour.nValue, c.colour);
        else
            EXPECT_EQ(style.FillPaint().pGetStop(0)->nAlpha, 200);
    }
}

}  // namespace
