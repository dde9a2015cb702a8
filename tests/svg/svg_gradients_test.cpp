/*
 * Checks how gradient elements become stored paints that fills can look up by id. Each test builds
 * fake nodes, passes them through Define into a CSvgPaintServers in document order, then fetches
 * paints with bFindPaintServer and compares geometry, units, transform and stops. The order of the
 * nodes matters: a reference finds a gradient that is already stored, and a later gradient with
 * the same id hides the earlier one.
 */
#include "svg/svg_gradients.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "draw/model/path_paint.h"
#include "svg/svg_colour_substitution.h"
#include "svg/svg_paint_servers.h"
#include "tests/support/fake_svg_node.h"

namespace {

using qxtest::FakeSvgNode;

// Colours hold red in the low byte and blue in the third, so pure red is 0x0000FF, the reverse of
// the usual #RRGGBB reading.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kLime = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;

// A flat copy of one gradient stop, so that whole lists compare in one EXPECT_EQ. The offsets
// compare exactly, without a tolerance.
struct Stop {
    double offset;
    uint32_t colour;
    int alpha;
    bool operator==(const Stop&) const = default;
};

// Copies the stops out by value, so the list stays valid when the same paint object is filled by
// the next lookup.
std::vector<Stop> Stops(const CPathPaint& paint) {
    std::vector<Stop> stops;
    for (int32_t i = 0; i < paint.nGetStopCount(); ++i) {
        const STGradientStop* s = paint.pGetStop(i);
        stops.push_back({s->dOffset, s->colour.nValue, s->nAlpha});
    }
    return stops;
}

FakeSvgNode StopNode(std::map<std::string, std::string> attributes) {
    return FakeSvgNode("stop", std::move(attributes));
}

// Defines the gradients in order, as the definitions pre-pass meets them.
void Define(CSvgPaintServers* servers, const std::vector<FakeSvgNode>& nodes,
            const SvgColourScheme& colours = {}) {
    for (const FakeSvgNode& node : nodes) {
        // The match is exact and case-sensitive, and any other name goes to the radial branch, so
        // a misspelt element name in a test would be stored as a radial gradient.
        if (std::string(node.pGetName()) == "linearGradient")
            StoreLinearGradient(servers, node, colours);
        else
            StoreRadialGradient(servers, node, colours);
    }
}

TEST(SvgGradients, LinearGeometryUnitsAndTransform) {
    CSvgPaintServers servers;
    const std::vector<FakeSvgNode> stops = {StopNode({{"offset", "0"}, {"stop-color", "red"}}),
                                            StopNode({{"offset", "1"}, {"stop-color", "blue"}})};
    // The first gradient carries nothing but an id, which leaves every default visible. The second
    // mixes plain numbers, a percentage and an upper-case units keyword, and omits y2.
    Define(&servers, {FakeSvgNode("linearGradient", {{"id", "defaults"}}, stops),
                      FakeSvgNode("linearGradient",
                                  {{"id", "user"},
                                   {"gradientUnits", "USERSPACEONUSE"},
                                   {"x1", "10"},
                                   {"y1", "20%"},
                                   {"x2", "200"},
                                   {"gradientTransform", "translate(5) scale(2)"}},
                                  stops)});
    CPathPaint paint;
    // References are accepted as url(#id), as #id and, in the tests below, as the bare id.
    ASSERT_TRUE(servers.bFindPaintServer("url(#defaults)", &paint));
    EXPECT_EQ(paint.nKind, CPathPaint::kLinear);
    // 1 is the value without a gradientUnits attribute; the user-space gradient below gives 0.
    EXPECT_EQ(paint.nUnits, 1);
    EXPECT_EQ((std::vector<double>{paint.dX1, paint.dY1, paint.dX2, paint.dY2}),
              (std::vector<double>{0, 0, 1, 0}));
    EXPECT_TRUE(paint.transform.bIsIdentity());
    EXPECT_EQ(Stops(paint), (std::vector<Stop>{{0, kRed, 255}, {1, kBlue, 255}}));

    ASSERT_TRUE(servers.bFindPaintServer("#user", &paint));
    EXPECT_EQ(paint.nUnits, 0);
    // 20% is stored as 0.2 even in user space, and the missing y2 stays 0.
    EXPECT_EQ((std::vector<double>{paint.dX1, paint.dY1, paint.dX2, paint.dY2}),
              (std::vector<double>{10, 0.2, 200, 0}));
    // The scale applies first and the translation after it: x' = 2x + 5 and y' = 2y. In the other
    // order the x offset would be 10. A single scale factor covers both axes, and a missing y
    // translation counts as 0.
    EXPECT_EQ((std::vector<double>{paint.transform.At(0, 0), paint.transform.At(0, 2),
                                   paint.transform.At(1, 1), paint.transform.At(1, 2)}),
              (std::vector<double>{2, 5, 2, 0}));
}

TEST(SvgGradients, RadialDefaultsAndExplicitRadius) {
    CSvgPaintServers servers;
    Define(
        &servers,
        {FakeSvgNode("radialGradient", {{"id", "r"}}),
         FakeSvgNode("radialGradient",
                     {{"id", "set"}, {"cx", "0.25"}, {"cy", "75%"}, {"r", "0"}, {"fx", "0.1"}})});
    CPathPaint paint;
    ASSERT_TRUE(servers.bFindPaintServer("r", &paint));
    EXPECT_EQ(paint.nKind, CPathPaint::kRadial);
    EXPECT_EQ((std::vector<double>{paint.dX1, paint.dY1, paint.dRadius}),
              (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(paint.nGetStopCount(), 0);  // stored, and a fill with it draws nothing
    ASSERT_TRUE(servers.bFindPaintServer("set", &paint));
    // An explicit radius of 0 is kept and not replaced by the default 0.5.
    EXPECT_EQ((std::vector<double>{paint.dX1, paint.dY1, paint.dRadius}),
              (std::vector<double>{0.25, 0.75, 0}));
}

TEST(SvgGradients, StopsColoursOpacitiesAndOffsets) {
    CSvgPaintServers servers;
    CColorSubstitution substitution;
    // Lime is drawn as blue. Red has no entry, so a red stop stays red.
    substitution.Set(kLime, kBlue);
    Define(&servers,
           {FakeSvgNode(
               "linearGradient", {{"id", "g"}},
               {
                   StopNode({{"offset", "-0.5"}}),  // default colour, opaque
                   StopNode({{"offset", "40%"}, {"stop-color", "lime"}, {"stop-opacity", "0.5"}}),
                   FakeSvgNode("notastop", {{"offset", "0.5"}}),
                   StopNode({{"offset", "0.3"},
                             {"stop-color", "lime"},
                             {"style", "stop-color: red; STOP-OPACITY: 50%"}}),
                   StopNode({{"offset", "1.5"}, {"stop-color", "bogus"}}),
                   FakeSvgNode("STOP", {{"offset", "2"}, {"stop-opacity", "7"}}),
               })},
           {false, &substitution});
    CPathPaint paint;
    ASSERT_TRUE(servers.bFindPaintServer("g", &paint));
    // Offsets are clamped to 0 to 1 and never fall below the one before: -0.5 gives 0, 0.3 after
    // 0.4 gives 0.4, 1.5 and 2 give 1. Opacity 0.5 is 127.5 of 255 and is cut to 127, while 7 is
    // clamped to 255. The style's red beats the attribute's lime, an unknown colour gives black,
    // "STOP" counts as a stop and "notastop" does not.
    EXPECT_EQ(Stops(paint), (std::vector<Stop>{{0, 0x000000, 255},
                                               {0.4, kBlue, 127},  // lime through the picture
                                               {0.4, kRed, 127},   // never backwards
                                               {1, 0x000000, 255},
                                               {1, 0x000000, 255}}));
}

TEST(SvgGradients, ReferencesIdsAndDegenerateGradients) {
    CSvgPaintServers servers;
    // Red sits at 0.6 and blue at 0.2, so that joining red before blue makes the offsets run
    // backwards and shows the correction.
    const FakeSvgNode red = StopNode({{"offset", "0.6"}, {"stop-color", "red"}});
    const FakeSvgNode blue = StopNode({{"offset", "0.2"}, {"stop-color", "blue"}});
    Define(&servers,
           {
               FakeSvgNode("linearGradient", {{"href", "#later"}, {"id", "early"}}, {blue}),
               FakeSvgNode("linearGradient", {{"id", "later"}, {"x2", "0.5"}}, {red}),
               FakeSvgNode("radialGradient", {{"id", "both"}, {"href", "#later"}}, {blue}),
               FakeSvgNode("linearGradient", {{"id", "twice"}}, {red}),
               FakeSvgNode("linearGradient", {{"id", "twice"}}, {blue}),
               FakeSvgNode("linearGradient", {{"x1", "0"}}, {red}),  // no id: ignored
               FakeSvgNode("linearGradient", {{"id", "flat"}, {"x2", "0"}}, {blue, red}),
               FakeSvgNode("linearGradient", {{"id", "flat-empty"}, {"x2", "0%"}}),
           });
    CPathPaint paint;
    ASSERT_TRUE(servers.bFindPaintServer("early", &paint));  // "later" was not yet stored
    EXPECT_EQ(Stops(paint), (std::vector<Stop>{{0.2, kBlue, 255}}));

    // The referenced stops first; the geometry, kind and units are the element's own.
    ASSERT_TRUE(servers.bFindPaintServer("both", &paint));
    EXPECT_EQ(paint.nKind, CPathPaint::kRadial);
    // The default radius, as the linear gradient it refers to has none to give.
    EXPECT_EQ(paint.dRadius, 0.5);
    // Blue's own 0.2 is raised to 0.6 because the referenced red stop precedes it.
    EXPECT_EQ(Stops(paint), (std::vector<Stop>{{0.6, kRed, 255}, {0.6, kBlue, 255}}));

    ASSERT_TRUE(servers.bFindPaintServer("twice", &paint));
    // One blue stop, although the paint held two from the previous lookup: the list is replaced,
    // not extended.
    EXPECT_EQ(Stops(paint), (std::vector<Stop>{{0.2, kBlue, 255}}));
    // The gradient without an id is not reachable by an empty name either.
    EXPECT_FALSE(servers.bFindPaintServer("", &paint));

    // Start at the end: the last stop's colour as a solid paint, or nothing without stops.
    ASSERT_TRUE(servers.bFindPaintServer("flat", &paint));
    EXPECT_EQ(paint.nKind, CPathPaint::kSolid);
    // The stops are blue then red, so the last one gives the solid colour.
    EXPECT_EQ(paint.colour.nValue, kRed);
    EXPECT_EQ(paint.nAlpha, 255);
    EXPECT_FALSE(servers.bFindPaintServer("flat-empty", &paint));
}

}  // namespace
