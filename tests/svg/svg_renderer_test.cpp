// The SVG renderer's walk over documents parsed by the host's XML component: the definitions
// pre-pass, the element walk and its guards, groups, and filled rectangles, through a GDI+
// context that writes the calls down and draws them.
#include "svg/svg_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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
#include "svg/svg_picture.h"
#include "vm/protocol/xml_components.h"

namespace {

// Values are copied out of the paint and the path during the call, so a test can look at them
// after the renderer has finished with those objects. The colour is in blue, green, red order:
// 0xFF0000 is blue.
struct STFill {
    uint32_t colour;
    int32_t alpha;
    int32_t antiAlias;
    int32_t fillMode;
    // The path's numbers in one flat run. Lines give two points each, arcs give a box and two
    // angles, so the position alone does not tell what a number means.
    std::vector<double> coordinates;
};

// Draws on a transparent ARGB bitmap and writes down the fills, outlines and state calls.
class CRecordingContext final : public CDrawContextGdiPlus {
public:
    CRecordingContext() : CDrawContextGdiPlus(nullptr) {}

    std::vector<std::string> calls;
    std::vector<STFill> fills;

    // Writes the call down before passing it on, so it is recorded even if the base class ends up
    // drawing nothing.
    void DrawPathFilled(const CPathPaint* paint, const CDrawPath* path) override {
        calls.push_back("fill");
        STFill fill{paint->colour.nValue, paint->nAlpha, paint->nAntiAlias, path->nFillMode, {}};
        // The buffer is untyped and the count is in doubles, not bytes, so it serves directly as
        // the end of the range.
        const auto* numbers = static_cast<const double*>(path->coordinates.pGetBuffer());
        fill.coordinates.assign(numbers, numbers + path->coordinates.nGetCount());
        fills.push_back(fill);
        CDrawContextGdiPlus::DrawPathFilled(paint, path);
    }
    void DrawPathOutline(const CDrawPen* pen, const CDrawPath* path) override {
        calls.push_back("stroke");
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
    // Only the name is logged, not the matrix; tests can check the order of state calls here but
    // need pixels to see where something landed.
    void ConcatTransform(const CMatrix* matrix) override {
        calls.push_back("concat");
        CDrawContextGdiPlus::ConcatTransform(matrix);
    }

    // Alpha comes first here, then red, green and blue, so opaque blue reads 0xFF0000FF although
    // the recorded fill colour is 0xFF0000.
    uint32_t Argb(int32_t x, int32_t y) { return qxtest::nReadArgb(this, x, y); }

private:
    // Private, so a context cannot live on the stack; it is made with new and goes away through
    // its reference count.
    ~CRecordingContext() override = default;
};

Held<CRecordingContext> NewContext(int32_t width, int32_t height) {
    Held<CRecordingContext> context =
        qxtest::AttachArgbBitmap(new CRecordingContext, width, height);
    // ASSERT macros return without a value and cannot be used in a function with a result, so a
    // failed start is only noted and the test goes on.
    EXPECT_TRUE(context->bIsGdiplusStarted());
    return context;
}

class SvgRendererTest : public qxtest::SvgDocumentFixture {
protected:
    // A renderer over the loaded document with its pre-pass run.
    void PrePass(CSvgRenderer* renderer, const std::string& text) {
        // The order matters: the document must be loaded before the renderer is given it, and the
        // renderer must have it before the pre-pass reads the root. An ASSERT here leaves only
        // this helper, not the calling test.
        Load(text);
        renderer->SetDocument(picture->pGetDocument(), SvgColourScheme{});
        Held<IXmlNode> root(picture->pFindRoot());
        ASSERT_TRUE(root);
        renderer->EnsurePrePass(root.get());
    }
    // Draws through the picture and its RenderAt at scale 1, unlike the tests that drive a
    // CSvgRenderer themselves. The result is a copy of everything the context has logged so far,
    // so a reused context would also return older calls.
    std::vector<std::string> Draw(const std::string& text, CRecordingContext* context) {
        Load(text);
        EXPECT_EQ(picture->RenderAt(context, 1, 1, nullptr), 1);
        return context->calls;
    }
};

// The found node is used without being released, unlike the root, which is put into a Held. A null
// result stands for an unknown id or a missing attribute, and EXPECT_STREQ accepts null as a
// mismatch.
const char* pXOf(const CSvgRenderer& renderer, const char* id) {
    IXmlNode* node = renderer.pFindElementById(id);
    return node != nullptr ? node->pGetAttribute("x") : nullptr;
}

TEST_F(SvgRendererTest, PrePassRegistersIdsFirstWinsOnTheGroupChainOnly) {
    CSvgRenderer renderer;
    // The walk enters svg, g and defs. The clipPath is registered, but its children are not, and
    // gradients, text and hidden groups get no entry at all. The id 'a' occurs twice and must keep
    // x = 1.
    PrePass(&renderer,
            "<svg xmlns='http://www.w3.org/2000/svg'>"
            "<rect id='a' x='1'/><g id='g'><rect id='a' x='2'/><rect id='b' x='3'/></g>"
            "<defs><circle id='c' x='4'/></defs>"
            "<clipPath id='clip'><rect id='inClip' x='5'/></clipPath>"
            "<linearGradient id='grad'/><text id='t'>x</text>"
            "<g display='none'><rect id='hidden' x='6'/><style>rect { fill: red }</style></g>"
            "<g id='hiddenGroup' style='display:none'/>"
            "</svg>");
    EXPECT_STREQ(pXOf(renderer, "a"), "1") << "first in document order";
    // A leading '#' is accepted, so a reference can be looked up as written; with nothing after it
    // no element is found.
    EXPECT_STREQ(pXOf(renderer, "#b"), "3");
    EXPECT_STREQ(pXOf(renderer, "c"), "4");
    EXPECT_NE(renderer.pFindElementById("g"), nullptr);
    EXPECT_NE(renderer.pFindElementById("clip"), nullptr);
    for (const char* absent : {"inClip", "grad", "t", "hidden", "hiddenGroup", "", "#"})
        EXPECT_EQ(renderer.pFindElementById(absent), nullptr) << absent;
    Held<IXmlNode> root(picture->pFindRoot());
    EXPECT_TRUE(renderer.bHasText(root.get()));

    // Forgets the ids as well, so nodes of an old document cannot be found after a switch.
    renderer.Reset();
    EXPECT_EQ(renderer.pFindElementById("a"), nullptr);
}

TEST_F(SvgRendererTest, TextOutsideTheChainIsNotReported) {
    CSvgRenderer renderer;
    // The a element is not one of the containers the pre-pass enters, so text below it goes
    // unnoticed.
    Load("<svg xmlns='http://www.w3.org/2000/svg'><a><text>x</text></a></svg>");
    renderer.SetDocument(picture->pGetDocument(), SvgColourScheme{});
    Held<IXmlNode> root(picture->pFindRoot());
    EXPECT_FALSE(renderer.bHasText(root.get()));
}

TEST_F(SvgRendererTest, HiddenGroupsStyleSheetsAndGradientsAreNotRead) {
    Held<CRecordingContext> context = NewContext(4, 4);
    // Of the three style sheets only the text/css one outside the hidden group applies. It halves
    // the opacity, 0.5 * 255 = 127.5, cut to 127. Had the red or green rule been read, it would
    // have replaced the blue attribute. The gradient is hidden too, so the second rectangle has
    // nothing to fill with.
    Draw(
        "<svg xmlns='http://www.w3.org/2000/svg'>"
        "<g display='none'><style>rect { fill: red }</style>"
        "<linearGradient id='g'><stop stop-color='red'/></linearGradient></g>"
        "<style type='text/css'>rect { fill-opacity: 0.5 }</style>"
        "<style type='text/plain'>rect { fill: green }</style>"
        "<rect width='1' height='1' fill='blue'/><rect width='1' height='1' fill='url(#g)'/>"
        "</svg>",
        context.get());
    ASSERT_EQ(context->fills.size(), 1u) << "url(#g) names no gradient";
    EXPECT_EQ(context->fills[0].colour, 0xFF0000u);
    EXPECT_EQ(context->fills[0].alpha, 127);
}

TEST_F(SvgRendererTest, GroupOpacityMultipliesIntoTheFill) {
    Held<CRecordingContext> context = NewContext(8, 8);
    const auto calls = Draw(
        "<svg xmlns='http://www.w3.org/2000/svg'><g opacity='0.5'>"
        "<rect width='4' height='4' fill='red' opacity='0.5'/></g></svg>",
        context.get());
    // Group opacity is multiplied into the paint, not drawn through a separate layer, so no state
    // calls appear. The alpha is 0.5 * 0.5 * 255 = 63.75, cut to 63.
    EXPECT_EQ(calls, std::vector<std::string>{"fill"});
    ASSERT_EQ(context->fills.size(), 1u);
    EXPECT_EQ(context->fills[0].colour, 0x000000FFu);
    EXPECT_EQ(context->fills[0].alpha, 63);
}

TEST_F(SvgRendererTest, CrispRectangleFillsExactPixels) {
    Held<CRecordingContext> context = NewContext(8, 8);
    Draw(
        "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
        "<rect x='2' y='2' width='4' height='4' fill='blue'/></svg>",
        context.get());
    ASSERT_EQ(context->fills.size(), 1u);
    // Edges on whole pixels need no smoothing; with it, border pixels could get partial alpha and
    // the exact comparison below would fail.
    EXPECT_EQ(context->fills[0].antiAlias, 0);
    EXPECT_EQ(context->fills[0].fillMode, kFillWinding);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            // Half-open ranges: a start of 2 and a width of 4 cover pixels 2 to 5. Everything else
            // must still be fully transparent.
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_EQ(context->Argb(x, y), inside ? 0xFF0000FFu : 0u) << x << ", " << y;
        }
}

TEST_F(SvgRendererTest, RectangleGeometryAndWhatIsNotDrawn) {
    // An unrotated, unscaled square-cornered rectangle is drawn without smoothing; rounding,
    // shrinking or rotating turns it on. Sizes of zero or less draw nothing. Hidden visibility is
    // inherited but a child may override it, as the last case shows, whereas display='none' and
    // unknown elements cut off what is below them.
    const struct Case {
        const char* rect;
        size_t fills;
        int32_t antiAlias;  // of the first fill
    } cases[] = {
        {"<rect width='2' height='3'/>", 1, 0},
        {"<rect width='4' height='4' rx='1'/>", 1, 1},                  // rounded: smooth
        {"<rect width='4' height='4' transform='scale(0.5)'/>", 1, 1},  // shrunk: smooth
        {"<rect width='4' height='4' transform='rotate(10)'/>", 1, 1},
        {"<rect width='0' height='4'/>", 0, 0},
        {"<rect width='4' height='-1'/>", 0, 0},
        {"<rect width='4' height='4' fill='none'/>", 0, 0},
        {"<rect width='4' height='4' visibility='hidden'/>", 0, 0},
        {"<rect width='4' height='4' display='none'/>", 0, 0},
        {"<rect width='4' height='4' transform='scale(0)'/>", 0, 0},
        {"<circle r='0'/>", 0, 0},
        {"<unknown><rect width='4' height='4'/></unknown>", 0, 0},
        {"<g visibility='hidden'><rect width='4' height='4' visibility='visible'/></g>", 1, 0},
    };
    for (const Case& c : cases) {
        // A fresh context for each case, because fills pile up in the recorder and the count would
        // include earlier cases.
        Held<CRecordingContext> context = NewContext(8, 8);
        Draw(std::string("<svg xmlns='http://www.w3.org/2000/svg'>") + c.rect + "</svg>",
             context.get());
        ASSERT_EQ(context->fills.size(), c.fills) << c.rect;
        // Without a fill there is no first entry to look at.
        if (c.fills != 0) {
            EXPECT_EQ(context->fills[0].antiAlias, c.antiAlias) << c.rect;
        }
    }
}

TEST_F(SvgRendererTest, TransformsAreBracketedAndFillRulesReachThePath) {
    Held<CRecordingContext> context = NewContext(8, 8);
    const auto calls = Draw(
        "<svg xmlns='http://www.w3.org/2000/svg'>"
        "<g transform='translate(1 1)'><rect width='1' height='1' "
        "fill-rule='evenodd' stroke='red'/></g>"
        "<rect x='1' y='2' width='3' height='4' rx='9' ry='1'/></svg>",
        context.get());
    // The transform of the group is set between save and restore, so the second rectangle, which
    // has none, is drawn with the old state and needs no bracket. Within a shape the fill comes
    // before the stroke, which would otherwise be partly covered.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"save", "concat", "fill", "stroke", "restore", "fill"}));
    ASSERT_EQ(context->fills.size(), 2u);
    EXPECT_EQ(context->fills[0].fillMode, kFillAlternate);
    // Four lines with both end points each, 16 numbers in all. They start at 0, 0 and not 1, 1,
    // since the translation goes to the context and is not worked into the path.
    EXPECT_EQ(context->fills[0].coordinates,
              (std::vector<double>{0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0}));
    // rx is clamped to half the width: the top line shrinks to nothing.
    const std::vector<double>& rounded = context->fills[1].coordinates;
    ASSERT_GE(rounded.size(), 10u);
    // The width is 3, so rx = 9 becomes 1.5 and the top line runs from 1 + 1.5 to 4 - 1.5, both
    // 2.5. Next comes the top right arc: a box at 1, 2 of size 3 by 2, twice the radii, starting
    // at 270 degrees and sweeping 90.
    EXPECT_EQ(std::vector<double>(rounded.begin(), rounded.begin() + 10),
              (std::vector<double>{2.5, 2, 2.5, 2, 1, 2, 3, 2, 270, 90}));
}

// A chain of nested groups made on demand, deeper than the XML parser would accept, with a
// 1 x 1 rectangle at its end.
class CGroupChain final : public IXmlNode {
public:
    // level is this node's own depth and last the depth of the rectangle, so a chain has last + 1
    // elements.
    CGroupChain(int32_t level, int32_t last) : m_nLevel(level), m_nLast(last) {}
    int32_t AddRef() override { return ++m_nRefs; }
    int32_t Release() override {
        // The count is copied first, because the member no longer exists once the object has
        // deleted itself.
        const int32_t left = --m_nRefs;
        if (left == 0) delete this;
        return left;
    }
    int32_t nGetKind() override { return kXmlKindElement; }
    const char* pGetName() override { return m_nLevel == m_nLast ? "rect" : "g"; }
    const char* pGetText() override { return nullptr; }
    // Only the last node has a size; the groups answer null to every name, so they carry no
    // transform, style or id.
    const char* pGetAttribute(const char* name) override {
        const bool size = std::string(name) == "width" || std::string(name) == "height";
        return m_nLevel == m_nLast && size ? "1" : nullptr;
    }
    IXmlNode* pGetFirstChild(int32_t) override { return pGetChild(0, kXmlMaskAny); }
    // Each call makes a new node with one reference that the caller must release. Nodes exist only
    // while the walk holds them, so a chain of 100000 costs nothing until it is entered.
    IXmlNode* pGetChild(int32_t index, int32_t) override {
        return index == 0 && m_nLevel < m_nLast ? new CGroupChain(m_nLevel + 1, m_nLast) : nullptr;
    }
    bool bMoveToNextSibling(int32_t, int32_t) override { return false; }
    // Returns the node itself with one more reference, to be released separately.
    IXmlNode* pGetReference(IXmlDocument*, int32_t) override {
        AddRef();
        return this;
    }

private:
    ~CGroupChain() = default;
    int32_t m_nLevel;
    int32_t m_nLast;
    int32_t m_nRefs = 1;
};

TEST(SvgRendererWalk, NestingStopsAtTheDepthCap) {
    // Depths count from 0, so with last = 255 the rectangle is the 256th element and is still
    // drawn. With 256 it lies one level too deep. The longest chain could exhaust the stack if the
    // recursion did not stop.
    for (const int32_t last : {255, 256, 100000}) {
        Held<IXmlNode> root(new CGroupChain(0, last));
        CSvgRenderer renderer;
        Held<CRecordingContext> context = NewContext(4, 4);
        renderer.Render(context.get(), root.get());
        EXPECT_EQ(context->fills.size(), last < 256 ? 1u : 0u) << last;
        EXPECT_EQ(renderer.nExpandedElements(), std::min(last + 1, 256)) << last;
    }
}

TEST(SvgRendererWalk, MeasuringAndOutliningStopAtTheDepthCap) {
    // These walks recurse on their own, so the cap is checked for them as well. A rectangle beyond
    // it is treated as if nothing were there: both calls return false and the list stays empty.
    for (const int32_t last : {254, 256, 100000}) {
        Held<IXmlNode> root(new CGroupChain(0, last));
        CSvgRenderer renderer;
        Held<CRecordingContext> context = NewContext(4, 4);
        CIntRect bounds;
        CPathList list;
        const bool reached = last < 256;
        EXPECT_EQ(renderer.bGetBounds(context.get(), root.get(), *CMatrix::pIdentity(), &bounds),
                  reached)
            << last;
        EXPECT_EQ(renderer.bAddClipOutline(root.get(), &list, *CMatrix::pIdentity()), reached)
            << last;
        EXPECT_EQ(list.nGetCount(), reached ? 1 : 0) << last;
    }
}

TEST_F(SvgRendererTest, OneRenderingExpandsABoundedNumberOfElements) {
    std::string text = "<svg xmlns='http://www.w3.org/2000/svg'><g display='none'>";
    // More children than the whole budget allows, all inside a hidden group. Only the root, that
    // group and the empty one after it are counted, which makes 3.
    for (int64_t i = 0; i < CSvgRenderer::kMaxExpandedElements + 10; ++i)
        text += "<g/>";
    text += "</g><g/></svg>";
    CSvgRenderer renderer;
    Load(text);
    renderer.SetDocument(picture->pGetDocument(), SvgColourScheme{});
    Held<IXmlNode> root(picture->pFindRoot());
    Held<CRecordingContext> context = NewContext(4, 4);
    renderer.Render(context.get(), root.get());
    EXPECT_EQ(renderer.nExpandedElements(), 3) << "the hidden group is not entered";

    text = "<svg xmlns='http://www.w3.org/2000/svg'>";
    // Rectangles without a size draw nothing but still use up the budget, so the visible one at
    // the end is never reached.
    for (int64_t i = 0; i < CSvgRenderer::kMaxExpandedElements + 10; ++i)
        text += "<rect/>";
    text += "<rect width='1' height='1'/></svg>";
    Load(text);
    // The renderer drops what it knows of the first document before it gets the second, and root
    // is replaced too, as it still holds a node of the old one.
    renderer.Reset();
    renderer.SetDocument(picture->pGetDocument(), SvgColourScheme{});
    root.reset(picture->pFindRoot());
    renderer.Render(context.get(), root.get());
    EXPECT_EQ(renderer.nExpandedElements(), CSvgRenderer::kMaxExpandedElements);
    // The context is shared by both renderings; the first drew nothing, so any fill would come
    // from the second.
    EXPECT_TRUE(context->fills.empty()) << "the last rectangle is past the budget";
}

}  // namespace
