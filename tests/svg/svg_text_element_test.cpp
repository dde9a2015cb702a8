// SVG "text" and "tspan": positions, anchors, font families, fills and nesting, through a
// GDI+ context that writes the text calls down and draws them.
#include "svg/svg_text_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw/draw_font.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/model/font_desc.h"
#include "draw/model/text_format.h"
#include "foundation/held_reference.h"
#include "foundation/vm_links.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "svg/svg_picture.h"
#include "svg/svg_renderer.h"
#include "vm/protocol/xml_components.h"

namespace {

// Copies everything of interest out of one call, because the font and the format belong to the
// caller and may change or go away afterwards.
struct STTextCall {
    std::u16string text;
    POINT at;
    // 0 for start, 1 for middle and 2 for end, as the anchor cases below expect.
    int32_t anchor;
    int32_t vertical;
    // Packed with red in the low byte; the tests mask it to 24 bits or swap its bytes before
    // comparing.
    uint32_t colour;
    int32_t alpha;
    std::u16string face;
    double size;
    int16_t unit;
    int32_t weight;
};

// Notes each call and then hands it on to the real GDI+ context, so one drawing can be checked
// both by its arguments and by its pixels.
class CTextRecordingContext final : public CDrawContextGdiPlus {
public:
    CTextRecordingContext() : CDrawContextGdiPlus(nullptr) {}

    std::vector<STTextCall> texts;
    std::vector<std::u16string> familyQueries;
    std::vector<std::u16string> knownFamilies;  // empty: ask the real context

    void DrawTextAtLegacy(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                          const POINT* origin, const CIntRect* box) override {
        CFontDesc desc;
        font->GetDesc(&desc);
        // The face name can be null, and a string must not be built from a null pointer, hence the
        // empty text in the record.
        const WCHAR* face = desc.sFaceName.pGetText();
        texts.push_back({text, *origin, format->nGetHorizontalAlign(), format->nGetVerticalAlign(),
                         format->GetColour().nValue, format->nGetAlpha(),
                         face != nullptr ? face : u"", desc.dSize, desc.nSizeUnit, desc.nWeight});
        CDrawContextGdiPlus::DrawTextAtLegacy(font, format, text, origin, box);
    }
    // Notes the question before answering it, so failed lookups are logged too. With knownFamilies
    // filled, the answer depends on an exact comparison and not on the fonts installed on the
    // machine.
    bool bIsFontFamilyAvailable(const WCHAR* family) override {
        familyQueries.emplace_back(family);
        if (knownFamilies.empty()) return CDrawContextGdiPlus::bIsFontFamilyAvailable(family);
        for (const std::u16string& known : knownFamilies)
            if (known == family) return true;
        return false;
    }

    // A pixel that cannot be read counts as fully transparent, so a wrong coordinate looks like an
    // empty spot and not like an error.
    uint32_t Alpha(int32_t x, int32_t y) {
        PackedColour c;
        const POINT at{x, y};
        return bReadPixel(&at, &c) ? c.nAlpha : 0;
    }

private:
    ~CTextRecordingContext() override = default;
};

// Puts its own services into the global gpVMServices for the length of one test. The XML component
// is registered first, as loading a picture has to parse XML.
class SvgTextTest : public ::testing::Test {
protected:
    SvgTextTest() : saved(gpVMServices) {
        qxhost::RegisterXmlComponent(services);
        gpVMServices = &services;
        CDrawServices drawServices(nullptr);
        const SIZE size{120, 60};
        surface.reset(
            drawServices.pCreateBitmapSurface(&size, draw_bitmap_types::kGdiPlusArgb32, 0));
        context.reset(new CTextRecordingContext);
        EXPECT_TRUE(surface && context->bAttachSurface(surface.get()));
    }
    // The order matters: the picture, the context and then the surface the context is attached to
    // are released while this fixture's services are still installed, and the previous pointer
    // comes back last.
    ~SvgTextTest() override {
        picture.reset();
        context.reset();
        surface.reset();
        gpVMServices = saved;
    }

    // Wraps the body in an svg element the size of the surface, loads it and renders it. The
    // answer refers to the context's own log, which grows with each drawing, so a test that draws
    // more than once clears it first.
    const std::vector<STTextCall>& Draw(const std::string& body) {
        const std::string text =
            "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='60'>" + body + "</svg>";
        auto* made = new CSvgPicture(nullptr);
        made->AddRef();
        picture.reset(made);
        const STMemoryBytes bytes{text.data(), text.size()};
        EXPECT_TRUE(picture->bLoadFromMemory(&bytes, 0, nullptr)) << text;
        EXPECT_EQ(picture->RenderAt(context.get(), 1, 1, nullptr), 1);
        return context->texts;
    }

    qxhost::Services services;
    IVMServices* saved;
    Held<IDrawSurface> surface;
    Held<CTextRecordingContext> context;
    std::unique_ptr<CSvgPicture, PictureRelease> picture;
};

// Coordinates are cut toward zero, 10.9 to 10 and -3.5 to -3, an unreadable one is 0, and huge
// ones stop at the limits of int32_t. The anchor does not move the point: it is passed on as the
// horizontal alignment.
TEST_F(SvgTextTest, PositionsAnchorsAndTheFontDescription) {
    const struct Case {
        const char* element;
        POINT at;
        int32_t anchor;
    } cases[] = {
        {"<text x='10.9' y='20.7'>A</text>", {10, 20}, 0},
        {"<text x='-3.5' y='bad'>A</text>", {-3, 0}, 0},
        {"<text x='60' y='30' text-anchor='start'>A</text>", {60, 30}, 0},
        {"<text x='60' y='30' text-anchor='middle'>A</text>", {60, 30}, 1},
        {"<text x='60' y='30' style='text-anchor:end'>A</text>", {60, 30}, 2},
        {"<text x='1e300' y='-1e300'>A</text>", {INT32_MAX, INT32_MIN}, 0},
    };
    for (const Case& c : cases) {
        context->texts.clear();
        const auto& texts = Draw(c.element);
        ASSERT_EQ(texts.size(), 1u) << c.element;
        EXPECT_EQ(texts[0].at.x, c.at.x) << c.element;
        EXPECT_EQ(texts[0].at.y, c.at.y) << c.element;
        EXPECT_EQ(texts[0].anchor, c.anchor) << c.element;
        EXPECT_EQ(texts[0].vertical, 3) << c.element;
    }
    // A bold weight arrives as 700 and the size in pixels. Arial is the face used when no family
    // is given.
    context->texts.clear();
    const auto& texts = Draw("<text font-size='20' font-weight='bold'>A</text>");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].size, 20);
    EXPECT_EQ(texts[0].unit, CFontDesc::kUnitPixels);
    EXPECT_EQ(texts[0].weight, 700);
    EXPECT_EQ(texts[0].face, u"Arial");
}

TEST_F(SvgTextTest, FamilyListsTakeTheFirstAvailableEntryAsWritten) {
    // The second name starts with a space, so the entry after "Foo," can be found exactly as it is
    // written.
    context->knownFamilies = {u"Verdana", u" Verdana"};
    // A quoted name does not match the bare one and ends in Arial. Empty entries are passed over
    // without a query, and the fallback to Arial is not queried either.
    const struct Case {
        const char* family;
        std::vector<std::u16string> queries;
        std::u16string face;
    } cases[] = {
        {"Foo,Verdana", {u"Foo", u"Verdana"}, u"Verdana"},
        // Entries keep their spaces and quotes.
        {"Foo, Verdana", {u"Foo", u" Verdana"}, u" Verdana"},
        {"'Verdana',Bar", {u"'Verdana'", u"Bar"}, u"Arial"},
        {",,Verdana", {u"Verdana"}, u"Verdana"},
        {"Foo,Bar", {u"Foo", u"Bar"}, u"Arial"},
        {"", {}, u"Arial"},
    };
    for (const Case& c : cases) {
        context->texts.clear();
        context->familyQueries.clear();
        // The attribute uses double quotes because one of the lists contains single ones.
        const auto& texts = Draw(std::string("<text font-family=\"") + c.family + "\">A</text>");
        ASSERT_EQ(texts.size(), 1u) << c.family;
        EXPECT_EQ(context->familyQueries, c.queries) << c.family;
        EXPECT_EQ(texts[0].face, c.face) << c.family;
    }
}

// Full opacity reaches the format as 254, not 255, while 0.5 gives 127.5, cut to 127. A gradient
// cannot fill text: it becomes black at 254, and the fill-opacity of 0.2 is then ignored. With
// "none" there is no text call at all.
TEST_F(SvgTextTest, FillColourAndAlpha) {
    const struct Case {
        const char* element;
        size_t count;
        uint32_t colour;
        int32_t alpha;
    } cases[] = {
        {"<text>A</text>", 1, 0x000000, 254},  // no fill: black, 255 lowered
        {"<text fill='#00ff00' fill-opacity='0.5'>A</text>", 1, 0x00FF00, 127},
        {"<text fill='none'>A</text>", 0, 0, 0},
        {"<defs><linearGradient id='g'><stop stop-color='red'/></linearGradient></defs>"
         "<text fill='url(#g)' fill-opacity='0.2'>A</text>",
         1, 0x000000, 254},
    };
    for (const Case& c : cases) {
        context->texts.clear();
        const auto& texts = Draw(c.element);
        // Checked with ASSERT because the lines below index the first call.
        ASSERT_EQ(texts.size(), c.count) << c.element;
        if (c.count == 0) continue;
        EXPECT_EQ(texts[0].colour & 0xFFFFFF, c.colour) << c.element;
        EXPECT_EQ(texts[0].alpha, c.alpha) << c.element;
    }
}

// A tspan without a position starts at its parent's point, not behind the text already drawn. Its
// own coordinates are rounded up, 40.2 to 41 and 50.1 to 51, unlike those of text, and a bad one
// keeps the parent's value. The last piece shows that position, colour and size all return once
// the tspans end. CDATA counts as text, the rect's content does not.
TEST_F(SvgTextTest, TspansTakeTheirOwnPositionAndStyle) {
    const auto& texts = Draw(
        "<text x='5' y='30' fill='blue'>one<tspan>two</tspan><TSPAN x='40.2' y='bad'"
        " fill='red' font-size='30'>three<tspan y='50.1'>four</tspan></TSPAN>"
        "<rect>skipped</rect><![CDATA[five]]></text>");
    ASSERT_EQ(texts.size(), 5u);
    const struct Expected {
        const char16_t* text;
        POINT at;
        uint32_t colour;
        double size;
    } expected[] = {{u"one", {5, 30}, 0x0000FF, 12},
                    {u"two", {5, 30}, 0x0000FF, 12},
                    {u"three", {41, 30}, 0xFF0000, 30},
                    {u"four", {41, 51}, 0xFF0000, 30},
                    {u"five", {5, 30}, 0x0000FF, 12}};
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_EQ(texts[i].at.x, expected[i].at.x) << i;
        EXPECT_EQ(texts[i].at.y, expected[i].at.y) << i;
        // Colours are stored blue-green-red.
        const uint32_t c = texts[i].colour;
        // Swaps the outer bytes so that the table can be written red first: a stored 0x0000FF
        // becomes 0xFF0000.
        EXPECT_EQ(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF), expected[i].colour) << i;
        EXPECT_EQ(texts[i].size, expected[i].size) << i;
    }
}

// A "text" element with nested tspans made on demand, deeper than the XML parser would
// accept: each element holds the text "x", then the next tspan.
class CTspanChain final : public IXmlNode {
public:
    CTspanChain(int32_t level, int32_t last, bool text)
        : m_nLevel(level), m_nLast(last), m_bText(text) {}
    int32_t AddRef() override { return ++m_nRefs; }
    // The count is copied first, since the member no longer exists after the delete.
    int32_t Release() override {
        const int32_t left = --m_nRefs;
        if (left == 0) delete this;
        return left;
    }
    int32_t nGetKind() override { return m_bText ? kXmlKindText : kXmlKindElement; }
    const char* pGetName() override { return m_bText ? nullptr : m_nLevel == 0 ? "text" : "tspan"; }
    const char* pGetText() override { return m_bText ? "x" : nullptr; }
    const char* pGetAttribute(const char*) override { return nullptr; }
    // An element's first child is its text node at the same level, made anew on each call and
    // owned by the caller. Nodes therefore exist only for levels that are visited.
    IXmlNode* pGetFirstChild(int32_t) override {
        return m_bText ? nullptr : new CTspanChain(m_nLevel, m_nLast, true);
    }
    IXmlNode* pGetChild(int32_t, int32_t) override { return nullptr; }
    // Changes this node in place: the text at level n turns into the tspan at level n + 1.
    // Elements have no next sibling, and the text at the last level ends the chain.
    bool bMoveToNextSibling(int32_t, int32_t) override {
        if (!m_bText || m_nLevel >= m_nLast) return false;
        ++m_nLevel;
        m_bText = false;
        return true;
    }
    IXmlNode* pGetReference(IXmlDocument*, int32_t) override {
        AddRef();
        return this;
    }

private:
    ~CTspanChain() = default;
    int32_t m_nLevel;
    int32_t m_nLast;
    bool m_bText;
    // Starts at one for whoever made the node, so a single Release without an AddRef deletes it.
    int32_t m_nRefs = 1;
};

// Levels 0 to 10 each hold one "x", which makes 11 calls. With 100000 levels drawing has to stop
// after 255, or the nesting could use up the stack. The renderer is called directly, so no parser
// limit comes first.
TEST_F(SvgTextTest, NestedTspansStopAtTheDepthCap) {
    for (const int32_t last : {10, 100000}) {
        context->texts.clear();
        Held<IXmlNode> root(new CTspanChain(0, last, false));
        CSvgRenderer renderer;
        renderer.Render(context.get(), root.get());
        if (last == 10)
            EXPECT_EQ(context->texts.size(), 11u);
        else
            EXPECT_EQ(context->texts.size(), 255u) << "the text element is one level down";
    }
}

// An alpha above 128 counts as ink, which leaves out faint smoothed edges. The letter H has no
// descender, so ink may reach one row past the baseline at 40 and no further.
TEST_F(SvgTextTest, TextShowsInPixels) {
    Draw("<text x='10' y='40' font-size='32' fill='black'>HH</text>");
    int32_t inked = 0;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 120; ++x)
            if (context->Alpha(x, y) > 128) {
                ++inked;
                EXPECT_GE(x, 10);
                EXPECT_LE(y, 41);  // on and above the baseline
            }
    // Without a minimum, an empty surface would pass the loop above.
    EXPECT_GT(inked, 100);
    // Nothing to the left of the start or below the baseline's descent.
    EXPECT_EQ(context->Alpha(5, 30), 0u);
    EXPECT_EQ(context->Alpha(30, 55), 0u);
}

}  // namespace
