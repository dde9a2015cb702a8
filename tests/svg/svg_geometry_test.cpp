// SVG geometry: shape outlines through the renderer's bounds, clip outlines and drawing, the
// points reader, the path cache, units and percentages, "use", "switch" and nested viewports.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/model/draw_path.h"
#include "draw/model/matrix.h"
#include "draw/model/path_list.h"
#include "draw/model/path_paint.h"
#include "foundation/held_reference.h"
#include "foundation/vm_links.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "support/argb_bitmap_context.h"
#include "support/svg_document_fixture.h"
#include "svg/svg_lengths.h"
#include "svg/svg_path_cache.h"
#include "svg/svg_picture.h"
#include "svg/svg_renderer.h"
#include "vm/protocol/xml_components.h"

namespace {

// Writes down what reaches the context ("fill N", "stroke N" with N path commands,
// "translate x y" for concatenated translations, "save", "restore", "clip") and draws it.
class CGeometryRecorder final : public CDrawContextGdiPlus {
public:
    // The base context is built with no target; NewRecorder attaches the bitmap afterwards, so a
    // recorder should come from there if its drawing is to land anywhere.
    CGeometryRecorder() : CDrawContextGdiPlus(nullptr) {}
    // Entries stand in call order. The overrides append before they forward to the base, so the
    // list shows the order in which the renderer asked, and tests compare it as a whole.
    std::vector<std::string> calls;

    // Forwarding keeps the bitmap real, which lets one test check both the call list and the
    // pixels. The number is the path's command count, not its point count: a rectangle gives "fill
    // 5", a whole polygon "fill 1".
    void DrawPathFilled(const CPathPaint* paint, const CDrawPath* path) override {
        calls.push_back("fill " + std::to_string(path->nGetCommandCount()));
        CDrawContextGdiPlus::DrawPathFilled(paint, path);
    }
    void DrawPathOutline(const CDrawPen* pen, const CDrawPath* path) override {
        calls.push_back("stroke " + std::to_string(path->nGetCommandCount()));
        CDrawContextGdiPlus::DrawPathOutline(pen, path);
    }
    void SaveState() override {
        calls.push_back("save");
        CDrawContextGdiPlus::SaveState();
    }
    void RestoreState() override {
        calls.push_back("restore");
        CDrawContextGdiPlus::RestoreState();
    }
    void ClipToPath(const CDrawPath* path, int32_t mode) override {
        calls.push_back("clip");
        CDrawContextGdiPlus::ClipToPath(path, mode);
    }
    void ConcatTransform(const CMatrix* m) override {
        // The comparison is exact: only a matrix whose linear part is precisely the identity is
        // written as a translation, with its offsets from column 2. Anything that scales, rotates
        // or skews becomes a bare "concat", so a test that needs its effect has to read pixels
        // instead.
        calls.push_back(m->At(0, 0) == 1 && m->At(1, 1) == 1 && m->At(0, 1) == 0 && m->At(1, 0) == 0
                            ? "translate " + Number(m->At(0, 2)) + " " + Number(m->At(1, 2))
                            : "concat");
        CDrawContextGdiPlus::ConcatTransform(m);
    }

private:
    // Private, so that a recorder cannot live on the stack or be deleted directly by a test; its
    // lifetime runs through Held.
    ~CGeometryRecorder() override = default;
    static std::string Number(double v) {
        char text[32];
        // "%g" keeps six significant digits and drops trailing zeros. The expected strings depend
        // on this: 5.0 is written "5", and 1mm, which is 96 / 25.4 = 3.7795275..., is written
        // "3.77953".
        snprintf(text, sizeof text, "%g", v);
        return text;
    }
};

// The size matters only to tests that read pixels. Those that look at calls or bounds pass
// something tiny such as 4 by 4.
Held<CGeometryRecorder> NewRecorder(int32_t width, int32_t height) {
    return qxtest::AttachArgbBitmap(new CGeometryRecorder, width, height);
}

// googletest builds a new fixture for each test, so the renderer and its path cache start fresh
// there, but they are shared by the Render calls made within one test.
class SvgGeometryTest : public qxtest::SvgDocumentFixture {
protected:
    // Loads the document into the test's renderer and renders it once on `context`.
    void Render(const std::string& body, IDrawContext* context,
                const char* root =
                    "<svg xmlns='http://www.w3.org/2000/svg' width='200' "
                    "height='100'>") {
        // `root` must be an open start tag, since the closing tag is added here. The default root
        // gives a 200 by 100 viewport, the base for the percentages in most tables below.
        Load(std::string(root) + body + "</svg>");
        // The renderer is reset before it is given the new document, because a test may call
        // Render repeatedly and state from the previous document must not carry over. The path
        // cache is the exception, as OnePathTextIsParsedOnceAndTheCacheSurvivesResets checks.
        renderer.Reset();
        renderer.SetDocument(picture->pGetDocument(), SvgColourScheme{});
        rootNode.reset(picture->pFindRoot());
        // A failed ASSERT returns from this helper only, not from the calling test, which then
        // goes on with an empty rootNode.
        ASSERT_TRUE(rootNode);
        renderer.Render(context, rootNode.get());
    }
    // The root's first child element.
    Held<IXmlNode> First() { return Held<IXmlNode>(rootNode->pGetChild(0, kXmlMaskElements)); }

    CSvgRenderer renderer;
    // Replaced by each Render, so nodes fetched through First() belong to the latest document.
    Held<IXmlNode> rootNode;
};

std::string Box(const CIntRect& r) {
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height);
}

// Works on the default 200 by 100 root. Rows with a null `bounds` expect bGetBounds to return
// false, which is different from returning an empty box.
TEST_F(SvgGeometryTest, ShapeBoundsWithUnitsAndPercentages) {
    // Edges are rounded, then subtracted. For '-.5,+.5 9.5-2' the points are (-0.5, 0.5) and (9.5,
    // -2); the x edges become 0 and 10, the y edges -2 and 1, giving "0 -2 10 3". The circle of
    // r='10%' has radius 0.1 * sqrt((200^2 + 100^2) / 2) = 15.8, hence -16 to 16. A polygon stops
    // at the first token that is no number, but an odd count of coordinates voids it entirely.
    const struct {
        const char* element;
        const char* bounds;  // null: no outline
    } cases[] = {
        {"<rect x='1' y='2' width='30' height='40'/>", "1 2 30 40"},
        {"<rect width='50%' height='25%'/>", "0 0 100 25"},
        {"<rect x='1in' y='3pt' width='2.54cm' height='10mm'/>", "96 4 96 38"},
        {"<rect width='1pc' height='2em' style='font-size:10px'/>", "0 0 16 24"},
        {"<rect width='4ex' height=' 7px '/>", "0 0 24 7"},
        {"<rect width='0' height='4'/>", nullptr},
        {"<rect width='4' height='-1'/>", nullptr},
        {"<rect width='4' height='x'/>", nullptr},
        {"<line x1='10' y1='20' x2='50%' y2='30'/>", "10 20 90 10"},
        {"<circle cx='50' cy='50' r='10'/>", "40 40 20 20"},
        {"<circle cx='0' cy='0' r='10%'/>", "-16 -16 32 32"},  // of sqrt((w^2+h^2)/2)
        {"<circle r='0'/>", nullptr},
        {"<ellipse cx='20' cy='10' rx='10%' ry='10%'/>", "0 0 40 20"},
        {"<ellipse rx='5' ry='-1'/>", nullptr},
        {"<polyline points='10,10 20,30 40 15'/>", "10 10 30 20"},
        {"<polyline points='-.5,+.5 9.5-2'/>", "0 -2 10 3"},
        {"<polygon points='0 0 10 0 10 10 x 99 99'/>", "0 0 10 10"},
        {"<polygon points='10 10 20 20 30'/>", nullptr},
        {"<polyline points=''/>", nullptr},
        {"<polyline/>", nullptr},
        {"<path d='M 5 5 h 10 v 20 z'/>", "5 5 10 20"},
        {"<path d=''/>", nullptr},
        {"<path/>", nullptr},
        {"<image x='3' y='4' width='50%' height='10' href='a.png'/>", "3 4 100 10"},
        {"<image width='10' height='0'/>", nullptr},
        {"<rect width='10' height='10' transform='translate(5 6) scale(2)'/>", "5 6 20 20"},
        {"<g><rect x='5' width='10' height='10'/><circle cx='50' cy='50' r='5'/></g>", "5 0 50 55"},
        {"<g><circle r='0'/></g>", nullptr},
        {"<text>no outline</text>", nullptr},
    };
    for (const auto& c : cases) {
        // The bitmap is far smaller than most of the shapes, so the expected boxes also show that
        // bounds are not cut to the drawing surface.
        Held<CGeometryRecorder> context = NewRecorder(4, 4);
        Render(c.element, context.get());
        Held<IXmlNode> node = First();
        ASSERT_TRUE(node) << c.element;
        CIntRect bounds;
        const bool any =
            renderer.bGetBounds(context.get(), node.get(), *CMatrix::pIdentity(), &bounds);
        EXPECT_EQ(any, c.bounds != nullptr) << c.element;
        // Both sides are checked again because EXPECT_EQ does not stop the test: on a mismatch
        // `c.bounds` may be null and must not be compared as text, or `bounds` may not have been
        // filled in.
        if (any && c.bounds != nullptr) {
            EXPECT_EQ(Box(bounds), c.bounds) << c.element;
        }
    }
}

// The list pairs each outline with its own matrix instead of transforming the path, so the checks
// read position from the matrix and shape from the path.
TEST_F(SvgGeometryTest, ClipOutlinesCarryEachShapeUnderItsMatrix) {
    Held<CGeometryRecorder> context = NewRecorder(4, 4);
    Render(
        "<g transform='translate(10 0)'><circle r='3'/><path d='M0 0 L 4 4'/>"
        "<use href='#r' x='7'/><polygon points='1 2 3 x'/></g>"
        "<defs><rect id='r' width='2' height='2'/></defs>",
        context.get());
    CPathList list;
    Held<IXmlNode> group = First();
    ASSERT_TRUE(renderer.bAddClipOutline(group.get(), &list, *CMatrix::pIdentity()));
    // The polygon '1 2 3 x' yields three coordinates, an odd count, and so adds no entry. The
    // ASSERT also protects the GetItem calls below, which use indexes up to 2.
    ASSERT_EQ(list.nGetCount(), 3) << "circle, path and the used rect; not the broken polygon";
    CDrawPath* path = nullptr;
    CMatrix* matrix = nullptr;
    list.GetItem(0, &path, &matrix);
    // Items follow document order, so index 0 is the circle. Its outline opens directly with an
    // arc command.
    EXPECT_EQ(path->nGetCommand(0), kPathArc);
    EXPECT_EQ(matrix->At(0, 2), 10);
    // Index 2 is the rectangle reached through "use". Its x offset adds up along the way: 10 from
    // the group plus 7 from the use makes 17.
    list.GetItem(2, &path, &matrix);
    EXPECT_EQ(matrix->At(0, 2), 17) << "the use's x after the group's translation";
    // Five commands is the outline of a rectangle, the same count that shows as "fill 5" in the
    // call lists of other tests.
    EXPECT_EQ(path->nGetCommandCount(), 5);
}

TEST_F(SvgGeometryTest, LinesAreOnlyStrokedAndPolylinesFilledAndStroked) {
    Held<CGeometryRecorder> context = NewRecorder(40, 40);
    Render(
        "<line x1='1' y1='1' x2='30' y2='30' fill='red' stroke='blue'/>"
        "<line x1='1' y1='1' x2='30' y2='30' fill='red'/>"
        "<polyline points='1 1 30 1 30 30' fill='red' stroke='blue'/>"
        "<polygon points='1 1 30 1 30 30' stroke='blue'/>"
        "<ellipse cx='9' cy='9' rx='5' ry='3' stroke='blue'/>"
        "<path d='M 1 5 H 30 L 2 5' stroke='blue'/><polyline points='3 1 3 9' stroke='blue'/>",
        context.get());
    // Read in document order: the first line gives one stroke and the second, with fill only,
    // gives nothing. Polyline and polygon give a fill and a stroke of one command each, the
    // polygon through the default fill. The ellipse gives "fill 3" and "stroke 3". The last path
    // and polyline run back and forth on a straight line, so only their strokes remain.
    EXPECT_EQ(context->calls,
              (std::vector<std::string>{"stroke 1", "fill 1", "stroke 1", "fill 1", "stroke 1",
                                        "fill 3", "stroke 3", "stroke 3", "stroke 1"}))
        << "a fill without area is left out";
}

TEST_F(SvgGeometryTest, BrokenPointListsEndAtOnceAndDrawNothing) {
    // Long enough that a reader which rescans or copies the rest of the text at each step would
    // show up in the time limit below.
    const std::string junk(200000, 'x');
    // A list that keeps one point draws its stroke only (a fill without area is left out).
    const struct {
        std::string points;
        bool onePoint;
    } cases[] = {
        {"10 10 x", true},         {"10 10 " + junk, true}, {"1e400 5 - 6", true},
        {"10 10 20 20 30", false}, {"x 10 10", false},      {"10,", false},
    };
    for (const auto& c : cases) {
        Held<CGeometryRecorder> context = NewRecorder(20, 20);
        const auto start = std::chrono::steady_clock::now();
        Render("<polygon stroke='red' points='" + c.points + "'/>", context.get());
        // The limit is generous on purpose: it catches a hang or runaway scan without depending on
        // the speed of the machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(context->calls,
                  c.onePoint ? std::vector<std::string>{"stroke 1"} : std::vector<std::string>{})
            << c.points.substr(0, 20);
    }
}

// The cache is keyed by the text of the "d" attribute, not by the shape it describes.
TEST_F(SvgGeometryTest, OnePathTextIsParsedOnceAndTheCacheSurvivesResets) {
    Held<CGeometryRecorder> context = NewRecorder(20, 20);
    std::string body;
    for (int i = 0; i < 50; ++i)
        body += "<path d='M1 1 L 9 9 L 1 9 z'/>";
    // Differs from the other fifty only in the case of the closing letter. It draws the same
    // outline but is a different text, which accounts for the second parse.
    body += "<path d='M1 1 L 9 9 L 1 9 Z'/>";
    Render(body, context.get());
    EXPECT_EQ(renderer.rPathCache().nParses(), 2);
    // Cached paths must still be drawn every time: 51 elements, each with the default fill and no
    // stroke, give 51 calls.
    EXPECT_EQ(context->calls.size(), 51u);
    Render("<path d='M1 1 L 9 9 L 1 9 z'/>", context.get());  // Render resets the maps
    // The count stays at 2 although a new document was loaded, so entries do not depend on the
    // nodes they were first read for.
    EXPECT_EQ(renderer.rPathCache().nParses(), 2);
}

TEST(SvgPathCache, StaysWithinItsBytesDroppingTheOldest) {
    // The argument is the byte bound that nBytes() is held to after each lookup, chosen so that
    // some but not all of the hundred short texts fit.
    CSvgPathCache cache(2000);
    std::vector<std::string> texts;
    for (int i = 0; i < 100; ++i)
        texts.push_back("M 0 0 L " + std::to_string(i) + " 1");
    for (const std::string& text : texts) {
        EXPECT_EQ(cache.rFind(text.c_str()).nGetCommandCount(), 2);
        // Checked after each insertion, not just at the end, so a cache that overshoots and trims
        // later would fail.
        EXPECT_LE(cache.nBytes(), 2000u);
    }
    // The two limits together show partial eviction: more than one entry left rules out emptying
    // the cache on each insertion, and fewer than 100 proves that something was dropped.
    EXPECT_GT(cache.nEntries(), 1u);
    EXPECT_LT(cache.nEntries(), 100u);
    // Taken before the two probes. The order matters: looking up the newest text is a hit and
    // changes nothing, while looking up the oldest parses it again and may push out others.
    const int64_t parses = cache.nParses();
    cache.rFind(texts.back().c_str());
    EXPECT_EQ(cache.nParses(), parses) << "the newest is kept";
    cache.rFind(texts.front().c_str());
    EXPECT_EQ(cache.nParses(), parses + 1) << "the oldest was dropped";

    // Longer than the whole bound: parsed, answered, not kept.
    std::string huge = "M 0 0";
    for (int i = 0; i < 300; ++i)
        huge += " L 1 1";
    // One move plus 300 lines makes 301 commands, so the caller gets the complete path even though
    // it cannot be stored within the bound.
    EXPECT_EQ(cache.rFind(huge.c_str()).nGetCommandCount(), 301);
    EXPECT_LE(cache.nBytes(), 2000u);
}

TEST(SvgLengths, UnitsAndPercentagesOfTheViewport) {
    // The members are viewport width, viewport height and font size: 10% is 30 horizontally and 40
    // vertically, and 2em is 40. An ex counts as half an em, so 2ex is 20.
    const STSvgLengthBasis basis{300, 400, 20};
    // The default passed below is -1, which marks the rows where no number could be read, such as
    // "px". An unknown unit is ignored, so "7furlongs" is 7. "1e308in" does hold a number, but
    // multiplying by 96 overflows a double, and the result is 0 rather than infinity or the
    // default.
    const struct {
        const char* text;
        ESvgLengthAxis axis;
        double expected;
    } cases[] = {
        {"12", ESvgLengthAxis::kOther, 12},
        {"12px", ESvgLengthAxis::kOther, 12},
        {"3pt", ESvgLengthAxis::kOther, 4},
        {"1pc", ESvgLengthAxis::kOther, 16},
        {"25.4mm", ESvgLengthAxis::kOther, 96},
        {"2.54cm", ESvgLengthAxis::kOther, 96},
        {"0.5in", ESvgLengthAxis::kOther, 48},
        {"2em", ESvgLengthAxis::kOther, 40},
        {"2ex", ESvgLengthAxis::kOther, 20},
        {"10%", ESvgLengthAxis::kHorizontal, 30},
        {"10%", ESvgLengthAxis::kVertical, 40},
        {"-1e1", ESvgLengthAxis::kOther, -10},
        {"10%", ESvgLengthAxis::kOther, 0.1 * std::sqrt((300.0 * 300 + 400.0 * 400) / 2)},
        {"7furlongs", ESvgLengthAxis::kOther, 7},
        {"px", ESvgLengthAxis::kOther, -1},
        {"1e308in", ESvgLengthAxis::kOther, 0},
        {"", ESvgLengthAxis::kOther, -1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(dReadSvgGeometryLength(c.text, c.axis, basis, -1), c.expected) << c.text;
    // A missing attribute arrives as a null pointer and has to give the default as well.
    EXPECT_EQ(dReadSvgGeometryLength(nullptr, ESvgLengthAxis::kOther, basis, -1), -1);
}

using Calls = std::vector<std::string>;

TEST_F(SvgGeometryTest, UseTranslatesByItsXAndYAndResolvesOnlyRegisteredIds) {
    // Zero offsets add no save, translate or restore around the content. The width and height on a
    // use of a plain rectangle have no effect. With both a transform and an x, the transform is
    // applied first and the offset inside it, each in its own save and restore pair. 50% of x is
    // taken from the 200 wide viewport, giving 100.
    const struct {
        const char* body;
        Calls calls;
    } cases[] = {
        {"<use href='#r' x='5' y='7'/>", {"save", "translate 5 7", "fill 5", "restore"}},
        {"<use xlink:href='#r' x='50%'/>", {"save", "translate 100 0", "fill 5", "restore"}},
        {"<use href='#r' x='0' y='0'/>", {"fill 5"}},
        {"<use href='#r' y='1mm' width='9' height='9'/>",
         {"save", "translate 0 3.77953", "fill 5", "restore"}},
        {"<use href='#missing'/>", {}},
        {"<use href='#grad'/>", {}},    // gradients are not in the id map
        {"<use href='#inClip'/>", {}},  // nor what a clipPath holds
        {"<use href='#r' transform='translate(1 2)' x='3'/>",
         {"save", "translate 1 2", "save", "translate 3 0", "fill 5", "restore", "restore"}},
    };
    for (const auto& c : cases) {
        Held<CGeometryRecorder> context = NewRecorder(4, 4);
        Render(std::string("<defs><rect id='r' width='2' height='2'/>"
                           "<linearGradient id='grad'/></defs>"
                           "<clipPath><rect id='inClip' width='2' height='2'/></clipPath>") +
                   c.body,
               context.get(),
               "<svg xmlns='http://www.w3.org/2000/svg' "
               "xmlns:xlink='http://www.w3.org/1999/xlink' width='200' height='100'>");
        // The whole list is compared, so the rows expecting no calls also prove that the defs and
        // the clipPath placed before the use draw nothing themselves.
        EXPECT_EQ(context->calls, c.calls) << c.body;
    }
}

TEST_F(SvgGeometryTest, UsedElementsInheritTheUsesStyleAndKeepTheirOwn) {
    Held<CGeometryRecorder> context = NewRecorder(8, 4);
    Render(
        "<defs><rect id='r' width='2' height='2'/>"
        "<rect id='blue' width='2' height='2' fill='#0000ff'/></defs>"
        "<use href='#r' fill='#ff0000'/><use href='#blue' fill='#ff0000' x='4'/>",
        context.get());
    // The first rectangle has no fill of its own and takes red from its use. The second, moved to
    // columns 4 and 5, keeps its own blue against the red of its use.
    EXPECT_EQ(qxtest::nReadArgb(context.get(), 1, 1), 0xFFFF0000u);
    EXPECT_EQ(qxtest::nReadArgb(context.get(), 5, 1), 0xFF0000FFu);
    // Column 3 lies in the gap between the two squares and stays fully transparent, so the offset
    // of the second use really was applied.
    EXPECT_EQ(qxtest::nReadArgb(context.get(), 3, 1), 0u);
}

TEST_F(SvgGeometryTest, UseBoundsFollowTheTranslation) {
    Held<CGeometryRecorder> context = NewRecorder(4, 4);
    Render(
        "<use href='#r' x='10' y='20' transform='scale(2)'/><defs><rect id='r' x='1' "
        "width='3' height='4'/></defs><use href='#nothing'/>",
        context.get());
    Held<IXmlNode> use = First();
    CIntRect bounds;
    ASSERT_TRUE(renderer.bGetBounds(context.get(), use.get(), *CMatrix::pIdentity(), &bounds));
    // The offset is applied inside the scale: x is (10 + 1) * 2 = 22, y is 20 * 2 = 40, and 3 by 4
    // becomes 6 by 8. The use stands before the defs it refers to, so ids must resolve forward
    // too.
    EXPECT_EQ(Box(bounds), "22 40 6 8");
    // Index 2 counts the defs element: the children are the use, the defs and the dangling use.
    Held<IXmlNode> unresolved(rootNode->pGetChild(2, kXmlMaskElements));
    EXPECT_FALSE(
        renderer.bGetBounds(context.get(), unresolved.get(), *CMatrix::pIdentity(), &bounds));
}

TEST_F(SvgGeometryTest, SwitchDrawsTheFirstChildThatAsksForNothing) {
    // Choice and drawing are separate steps. A child naming a required feature or extension is
    // passed over, the next one is taken, and the rest are ignored. In the last row the first
    // rectangle is chosen although it has no size, and the switch does not fall through to the
    // second.
    const struct {
        const char* body;
        Calls calls;
    } cases[] = {
        {"<rect requiredFeatures='x' width='1' height='1'/><rect width='2' height='2'/>"
         "<rect width='3' height='3'/>",
         {"fill 5"}},
        {"<rect requiredExtensions='http://example.org/e' width='1' height='1'/>"
         "<g requiredFeatures='' transform='translate(1 1)'><rect width='1' height='1'/></g>",
         {"save", "translate 1 1", "fill 5", "restore"}},
        {"<rect requiredFeatures='a' width='1' height='1'/>", {}},
        {"<rect width='0' height='0'/><rect width='1' height='1'/>", {}},  // the first is taken
    };
    for (const auto& c : cases) {
        Held<CGeometryRecorder> context = NewRecorder(4, 4);
        Render(std::string("<switch>") + c.body + "</switch>", context.get());
        EXPECT_EQ(context->calls, c.calls) << c.body;
    }
}

TEST_F(SvgGeometryTest, ReferenceCyclesAndFanOutEndQuickly) {
    std::string fanOut = "<defs><rect id='a0' width='1' height='1'/>";
    // Each level refers ten times to the one below, so six levels would reach 10^6 rectangles from
    // the single use of a6 if nothing stopped the expansion.
    for (int level = 1; level <= 6; ++level) {
        fanOut += "<g id='a" + std::to_string(level) + "'>";
        for (int i = 0; i < 10; ++i)
            fanOut += "<use href='#a" + std::to_string(level - 1) + "'/>";
        fanOut += "</g>";
    }
    fanOut += "</defs><use href='#a6'/>";
    // The first three rows are cycles: a reference to an element already being expanded is
    // refused, while the rest is still drawn. The last row has no cycle, and only the element
    // budget ends it. Its exact count depends on kMaxExpandedElements and on what is charged to
    // it, so changing either moves this number.
    const struct {
        std::string body;
        size_t fills;
    } cases[] = {
        {"<use id='self' href='#self'/><rect width='1' height='1'/>", 1},
        {"<g id='a'><rect width='1' height='1'/><use href='#b'/></g>"
         "<g id='b'><use href='#a'/></g>",
         2},  // a draws, its b's a is refused; then b's a draws again
        {"<g id='up'><g><use href='#up'/></g></g>", 0},
        // The budget: each ten rectangles cost a group, its use and ten uses.
        {fanOut, 44997},
    };
    for (const auto& c : cases) {
        Held<CGeometryRecorder> context = NewRecorder(4, 4);
        const auto start = std::chrono::steady_clock::now();
        Render(c.body, context.get());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        size_t fills = 0;
        // rfind with position 0 tests only for the prefix, and the bool adds 0 or 1. Saves and
        // restores are thereby left out of the count.
        for (const std::string& call : context->calls)
            fills += call.rfind("fill", 0) == 0;
        EXPECT_EQ(fills, c.fills) << c.body.substr(0, 60);
        EXPECT_LE(renderer.nExpandedElements(), CSvgRenderer::kMaxExpandedElements);

        // Measuring and outlining refuse the same cycles.
        CIntRect bounds;
        CPathList list;
        // Has no upper bound of its own; it ends when pGetChild returns no further element.
        for (int32_t i = 0;; ++i) {
            Held<IXmlNode> child(rootNode->pGetChild(i, kXmlMaskElements));
            if (!child) break;
            // The results are ignored here, since the point is that both walks come to an end.
            // They take separate routes from Render, so a guard in drawing alone would not be
            // enough.
            renderer.bGetBounds(context.get(), child.get(), *CMatrix::pIdentity(), &bounds);
            renderer.bAddClipOutline(child.get(), &list, *CMatrix::pIdentity());
        }
        // `start` was taken before Render, so the 30 seconds cover drawing, measuring and
        // outlining together.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
}

TEST_F(SvgGeometryTest, NestedSvgEstablishesAClippedViewport) {
    Held<CGeometryRecorder> context = NewRecorder(100, 100);
    Render(
        "<svg x='10' y='20' width='50' height='40' viewBox='0 0 5 4'>"
        "<rect x='-10' y='-10' width='100' height='100' fill='#ff0000'/>"
        "<rect width='50%' height='50%' fill='#0000ff'/></svg>",
        context.get(), "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>");
    // The clip comes before the concat, so it is set in the outer coordinates, where the viewport
    // is 50 by 40 at (10, 20). The matrix scales by 10 and is therefore logged as "concat".
    EXPECT_EQ(context->calls, (Calls{"save", "clip", "concat", "fill 5", "fill 5", "restore"}));
    // The red rectangle reaches far past the view box on all sides, so these four pixels, just
    // outside the left, right, top and bottom edges, stay empty only because of the clip.
    EXPECT_EQ(qxtest::nReadArgb(context.get(), 9, 30), 0u) << "clipped to the viewport";
    EXPECT_EQ(qxtest::nReadArgb(context.get(), 60, 30), 0u);
    EXPECT_EQ(qxtest::nReadArgb(context.get(), 30, 19), 0u);
    EXPECT_EQ(qxtest::nReadArgb(context.get(), 30, 60), 0u);
    EXPECT_EQ(qxtest::nReadArgb(context.get(), 11, 21), 0xFF0000FFu)
        << "50% of the view box: 2.5 x 2 units";
    // 2.5 by 2 units at scale 10 are 25 by 20 pixels, so blue ends at x = 35 and y = 40. (34, 39)
    // is the last blue pixel and (36, 41) lies just beyond, in the red.
    EXPECT_EQ(qxtest::nReadArgb(context.get(), 34, 39), 0xFF0000FFu);
    EXPECT_EQ(qxtest::nReadArgb(context.get(), 36, 41), 0xFFFF0000u);
    EXPECT_EQ(qxtest::nReadArgb(context.get(), 59, 59), 0xFFFF0000u);
}

TEST_F(SvgGeometryTest, NestedViewBoxesAlignAsPreserveAspectRatioAsks) {
    const struct {
        const char* aspect;
        // `right` is exclusive. The viewport is 100 by 50 and the view box 10 by 10: "meet" scales
        // by 5 to a 50 pixel square, centred at (100 - 50) / 2 = 25, hence 25 to 75. "slice"
        // scales by 10 and "none" stretches each axis separately, and both fill all 100 columns.
        int32_t left, right;  // the blue square's columns on row 10
    } cases[] = {
        {nullptr, 25, 75},  // xMidYMid meet
        {"xMinYMax meet", 0, 50},   {"xMaxYMid", 50, 100},
        {"xMidYMid slice", 0, 100}, {"none", 0, 100},
    };
    for (const auto& c : cases) {
        Held<CGeometryRecorder> context = NewRecorder(100, 50);
        std::string svg = "<svg width='100' height='50' viewBox='0 0 10 10'";
        if (c.aspect != nullptr) svg += std::string(" preserveAspectRatio='") + c.aspect + "'";
        Render(svg + "><rect width='10' height='10' fill='#0000ff'/></svg>", context.get(),
               "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>");
        const char* name = c.aspect != nullptr ? c.aspect : "default";
        // At column 0 there is no pixel to the left to read; the check on `right` below guards the
        // other edge of the bitmap in the same way.
        if (c.left > 0) {
            EXPECT_EQ(qxtest::nReadArgb(context.get(), c.left - 1, 10), 0u) << name;
        }
        EXPECT_EQ(qxtest::nReadArgb(context.get(), c.left, 10), 0xFF0000FFu) << name;
        EXPECT_EQ(qxtest::nReadArgb(context.get(), c.right - 1, 10), 0xFF0000FFu) << name;
        if (c.right < 100) {
            EXPECT_EQ(qxtest::nReadArgb(context.get(), c.right, 10), 0u) << name;
        }
    }
    // A viewport or view box without a positive size has no usable scale, so the nested element is
    // skipped before anything is saved or clipped, not merely drawn invisibly.
    for (const char* empty : {"width='0'", "viewBox='0 0 0 10'", "height='-5'"}) {
        Held<CGeometryRecorder> context = NewRecorder(10, 10);
        Render(std::string("<svg ") + empty + "><rect width='5' height='5'/></svg>", context.get());
        EXPECT_TRUE(context->calls.empty()) << empty;
    }
}

}  // namespace
