// The style cascade and the paint servers over a document parsed by the host's XML component.
#include <gtest/gtest.h>

#include <string>

#include "draw/model/path_paint.h"
#include "host/components/xml_manager.h"
#include "svg/svg_css_rules.h"
#include "svg/svg_gradients.h"
#include "svg/svg_paint_servers.h"
#include "svg/svg_style.h"
#include "svg/svg_xml_node.h"
#include "vm/protocol/xml_components.h"

namespace {

// Parses an SVG text into nodes, stores its two gradients as paint servers, then applies a group
// and the rectangle inside it to one CSvgStyle and checks the fill, stroke and opacity that
// result. The style is given the servers before an element is applied, and the gradients stand
// before the group in the text, so url(#round) has something to find. The node, document and
// manager are released last, once the wrappers around the nodes are done with.
TEST(SvgXmlStyle, GradientAndCascadeFromAParsedDocument) {
    const std::string text = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
        xmlns:xlink="http://www.w3.org/1999/xlink">
      <linearGradient id="base"><stop offset="0" stop-color="red"/><!-- c -->text
        <stop offset="1" style="stop-color:#00f; stop-opacity:.5"/></linearGradient>
      <radialGradient id="round" xlink:href="#base" gradientUnits="userSpaceOnUse" r="20"/>
      <g fill="url(#round)" opacity="0.5"><rect class="x" style="opacity:.5"/></g>
    </svg>)svg";
    auto* manager = static_cast<IXmlManagerProxy*>(qxhost::NewXmlManager());
    IXmlDocument* document = manager->pParseMemory(text.data(), text.size(), 0, nullptr);
    ASSERT_NE(document, nullptr);
    IXmlNode* root = document->pGetTopNode(0);
    ASSERT_NE(root, nullptr);

    CSvgPaintServers servers;
    CSvgCssRules rules;
    rules.ReadCssRules(".x { stroke: lime }");
    CSvgStyle style;
    style.SetDocument(&servers, {});
    SvgStyleValues inGroup;
    CSvgXmlNode(root).ForEachChildElement([&](const ISvgNode& child) {
        const std::string name = child.pGetName();
        if (name == "linearGradient") StoreLinearGradient(&servers, child, {});
        if (name == "radialGradient") StoreRadialGradient(&servers, child, {});
        if (name != "g") return;
        style.ApplyElement(child, &rules, nullptr);
        child.ForEachChildElement([&](const ISvgNode& rect) {
            // Applied on top of the group with no restore between, so the opacities multiply to
            // 0.5 * 0.5 = 0.25 and the group's fill stays current for bPrepareFill below.
            style.ApplyElement(rect, &rules, nullptr);
            inGroup = style.Save();
        });
    });

    EXPECT_EQ(inGroup.stroke, "lime");
    EXPECT_DOUBLE_EQ(inGroup.dOpacity, 0.25);
    ASSERT_TRUE(style.bPrepareFill());
    const CPathPaint& fill = style.FillPaint();
    EXPECT_EQ(fill.nKind, CPathPaint::kRadial);
    EXPECT_EQ(fill.nUnits, 0);
    EXPECT_EQ(fill.dRadius, 20.0);
    // Both stops come from base through the href; the comment and the loose text between them
    // count for nothing.
    ASSERT_EQ(fill.nGetStopCount(), 2);
    // The value keeps red in its low byte, so red reads 0x0000FF and #00f reads 0xFF0000.
    EXPECT_EQ(fill.pGetStop(0)->colour.nValue, 0x0000FFu);
    EXPECT_EQ(fill.pGetStop(1)->colour.nValue, 0xFF0000u);
    // 0.5 * 255 = 127.5 is cut to 127, not rounded up.
    EXPECT_EQ(fill.pGetStop(1)->nAlpha, 127);

    root->Release();
    document->Release();
    manager->Release();
}

}  // namespace
