// Text and fonts through the language functions: fonts from face names and font values, text
// at a point and in a box, inverted text, first lines only, and the pen's colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/draw_attributes.h"
#include "component/functions/text_functions.h"
#include "draw/draw_font.h"
#include "draw/model/font_desc.h"
#include "foundation/vm_links.h"
#include "tests/component/functions_test_destination.h"
#include "vm/protocol/font_value.h"
#include "vm/protocol/markup_text.h"

namespace {

using qx_test::DrawingInstance;
using qx_test::kPaper;
using qx_test::TestDestination;

// The tests set a font or pen colour on a destination, paint through the component, then check
// either the attributes left on the destination or the pixels of its bitmap. The attributes belong
// to the destination and not to the instance, so one instance can serve several bitmaps, each set
// up on its own. The markup test at the end replaces the global service pointer with fakes that
// write their calls into one shared log, and compares that log with the expected order.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The destination must already have been given attributes by an earlier call. A missing font is
// reported without stopping, and the default description is returned, so the caller's own checks
// still run.
CFontDesc CurrentDesc(TestDestination& destination) {
    CFontDesc desc;
    CDrawFont* font = destination.pAttributes()->pGetFont();
    EXPECT_NE(font, nullptr);
    if (font != nullptr) font->GetDesc(&desc);
    return desc;
}

// The characters are copied into the returned string, so the result stays valid when the
// description passed in is a temporary.
std::u16string Face(const CFontDesc& desc) {
    return reinterpret_cast<const char16_t*>(desc.sFaceName.pGetText());
}

// Ink that is not paper in {x, y, w, h}.
int32_t nInk(const TestDestination& d, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Subtracting the paper pixels counts text of whatever colour, blended edges included. The box
    // must stay inside the bitmap: GetPixel answers CLR_INVALID outside it, which is not paper and
    // would count as ink. The box {0, 28, 200, 32} on a 200 x 60 bitmap ends exactly at the last
    // row.
    return w * h - d.nCount(x, y, w, h, kPaper);
}

TEST(TextFunctions, FontFromFaceNameSizesAndStyles) {
    struct Case {
        int32_t size;
        int32_t style;
        double height;
        int32_t weight;
    };
    // Each row gives size, style, expected height and expected weight. Style 8 raises the weight
    // from 500 to 700.
    const Case cases[] = {
        {12, 0, -16.0, 500},  // 12 x -96 / 72, in integers
        {10, 0, -13.0, 500},  // -13.33 truncated
        {11, 8, -14.0, 700},  // -14.67 truncated
    };
    for (const Case& c : cases) {
        TestDestination destination(20, 20);
        DrawingInstance instance;
        // Bits 0x4 and 0x10 are on in each case. Together they must show as italic and strike-out
        // while underline stays 0, so a style bit read as the wrong attribute fails here.
        instance->SetFont(&destination, u"Arial", c.size, c.style | 0x4 | 0x10, 30);
        const CFontDesc desc = CurrentDesc(destination);
        EXPECT_EQ(desc.dSize, c.height) << c.size;
        EXPECT_EQ(desc.nSizeUnit, CFontDesc::kUnitLogical);
        EXPECT_EQ(desc.nWeight, c.weight);
        EXPECT_EQ(desc.nCharSet, 1);
        EXPECT_EQ(desc.nItalic, 1);
        EXPECT_EQ(desc.nUnderline, 0);
        EXPECT_EQ(desc.nStrikeOut, 1);
        EXPECT_EQ(desc.dAngle, 30.0);
        EXPECT_EQ(Face(desc), u"Arial");
    }
}

TEST(TextFunctions, FontFromValueRoundsPointsAndKeepsThePenWithoutColour) {
    struct Case {
        double points;
        int32_t style;
        double height;
        int32_t weight;
    };
    // 11 points give 14.67, rounded to 15, where the face name route truncates to 14. 10.9 points
    // would give 14.53 and so 15 as well, yet 13 is expected, the same as for 10: the fraction of
    // the points is dropped before the conversion. The normal weight is 400 here, not 500.
    const Case cases[] = {{11.0, 8, -15.0, 700}, {10.0, 0, -13.0, 400}, {10.9, 0, -13.0, 400}};
    for (const Case& c : cases) {
        STVMFontValue value;
        value.pFaceName = u"Liberation Serif";
        value.nStyle = c.style;
        value.dSize = c.points;
        CFontDesc desc;
        FontDescFromValue(&value, &desc);
        EXPECT_EQ(desc.dSize, c.height) << c.points;
        EXPECT_EQ(desc.nWeight, c.weight);
        EXPECT_EQ(desc.nReserved, 1);
    }
    // Other units are taken as they stand.
    STVMFontValue pixels;
    // The half pixel and the positive sign must both survive, which shows that neither the
    // rounding nor the negation used for points is applied.
    pixels.dSize = 17.5;
    pixels.nSizeUnit = CFontDesc::kUnitPixels;
    CFontDesc desc;
    FontDescFromValue(&pixels, &desc);
    EXPECT_EQ(desc.dSize, 17.5);
    EXPECT_EQ(desc.nSizeUnit, CFontDesc::kUnitPixels);

    TestDestination destination(20, 20);
    DrawingInstance instance;
    // The pen is blue before the font is set, so a font value without a colour has something it
    // could wrongly overwrite.
    instance->SetPenColour(&destination, kBlue);
    STVMFontValue noColour;
    noColour.pFaceName = u"Liberation Sans";
    noColour.dSize = 9;
    instance->SetFontFromValue(&destination, &noColour);
    EXPECT_EQ(destination.pAttributes()->pGetPen()->GetColour().nValue, kBlue);
    // Only the colour differs from the value before, so the change of pen can come from nothing
    // else.
    STVMFontValue red = noColour;
    red.nColour = RGB(255, 0, 0);
    instance->SetFontFromValue(&destination, &red);
    EXPECT_EQ(destination.pAttributes()->pGetPen()->GetColour().nValue, RGB(255, 0, 0));
    EXPECT_EQ(Face(CurrentDesc(destination)), u"Liberation Sans");
}

TEST(TextFunctions, NonAntialiasedOnDestinationsThatKeepAlpha) {
    TestDestination::Options options;
    options.keepsAlpha = true;
    TestDestination keeps(20, 20, options);
    TestDestination plain(20, 20);
    // One instance serves both destinations, which shows that the quality is chosen from the
    // destination at hand and is not remembered from the one before.
    DrawingInstance instance;
    instance->SetFont(&keeps, u"Arial", 12, 0, 0);
    instance->SetFont(&plain, u"Arial", 12, 0, 0);
    // In GDI's numbering 3 is NONANTIALIASED_QUALITY and 0 is DEFAULT_QUALITY.
    EXPECT_EQ(CurrentDesc(keeps).nQuality, 3);
    EXPECT_EQ(CurrentDesc(plain).nQuality, 0);
}

TEST(TextFunctions, TextAtAPointInTheGivenColourAndFirstLineOnly) {
    TestDestination destination(200, 60);
    DrawingInstance instance;
    instance->SetFont(&destination, u"Liberation Sans", 14, 0, 0);
    // The last argument, true, places the text at a point; false would draw it in a box.
    instance->PaintText(&destination, 5, 5, u"Hello\r\nSecond line", kBlue, true);
    // Only pixels of exactly the given blue count. Smoothed edges are blends and do not match, so
    // the limit is kept well below the area of the letters.
    EXPECT_GT(destination.nCount(5, 5, 80, 25, kBlue), 20);
    // Nothing of the second line, nor a box for the carriage return.
    EXPECT_EQ(nInk(destination, 0, 28, 200, 32), 0);
    // The vector must hold an entry before back() may be called, hence the fatal check first. The
    // last invalidation has to cover the whole destination, meaning a null rectangle.
    ASSERT_FALSE(destination.invalidations.empty());
    EXPECT_TRUE(destination.invalidations.back().all);

    // The same line drawn alone gives the same pixels.
    TestDestination alone(200, 60);
    instance->SetFont(&alone, u"Liberation Sans", 14, 0, 0);
    instance->PaintText(&alone, 5, 5, u"Hello", kBlue, true);
    // The fatal form stops at the first difference; otherwise a shifted line could report up to
    // 12,000 pixels.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(destination.Pixel(x, y), alone.Pixel(x, y)) << x << ", " << y;
}

TEST(TextFunctions, NoColourTakesThePenAndANoneColourPenDrawsBlack) {
    TestDestination destination(120, 40);
    DrawingInstance instance;
    instance->SetFont(&destination, u"Liberation Sans", 14, 8, 0);
    // A pen of this value carries no usable colour, and text that falls back to it must still
    // appear, in black.
    instance->SetPenColour(&destination, 0xFF000000);
    instance->PaintText(&destination, 2, 2, u"Ink", kColourNotGiven, true);
    EXPECT_GT(destination.nCount(0, 0, 120, 40, kBlack), 10);

    // Black alone could also come from a fixed default. Repeating the calls with a blue pen proves
    // that the colour is taken from the pen.
    TestDestination blue(120, 40);
    instance->SetFont(&blue, u"Liberation Sans", 14, 8, 0);
    instance->SetPenColour(&blue, kBlue);
    instance->PaintText(&blue, 2, 2, u"Ink", kColourNotGiven, true);
    EXPECT_GT(blue.nCount(0, 0, 120, 40, kBlue), 10);
}

TEST(TextFunctions, WithoutAFontTheSystemFaceIsSet) {
    TestDestination destination(120, 40);
    DrawingInstance instance;
    // The destination starts with null attributes, so both the attributes and the font read
    // afterwards were put there by this call.
    instance->PaintText(&destination, 2, 2, u"Sys", kBlack, true);
    EXPECT_EQ(Face(CurrentDesc(destination)), u"System");
    EXPECT_GT(nInk(destination, 0, 0, 120, 40), 0);
}

TEST(TextFunctions, TextRunsBeforeAnyFontTakeTheSystemFaceAtTheDestinationScale) {
    // The empty text shows that the font is chosen even when there is nothing to draw.
    for (const char16_t* text : {u"", u"Sys"}) {
        TestDestination destination(120, 40);
        DrawingInstance instance;
        // Drawing is begun explicitly in text run mode, so that PaintText finds the attributes
        // present but without a font.
        ASSERT_TRUE(instance->bBeginDrawing(&destination, IDrawAttributes::kFlagTextRuns));
        instance->PaintText(&destination, 2, 2, text, kBlack, true);
        EXPECT_EQ(Face(CurrentDesc(destination)), u"System");
        // The font made in this mode must carry the destination's scale as its unit size.
        EXPECT_EQ(destination.pAttributes()->pGetFont()->dGetUnitSize(), destination.dGetScale());
        EXPECT_TRUE(destination.dcFlags.empty());  // the run path asks for no device context
    }
}

TEST(TextFunctions, BoxProcessesPrefixesAndPointDoesNot) {
    // Position flag 0 draws in a box with "&" marking a mnemonic; at a point "&" is drawn.
    TestDestination box(200, 40);
    TestDestination point(200, 40);
    TestDestination plain(200, 40);
    DrawingInstance instance;
    // The three bitmaps get the same font and start position, so the rightmost inked column can
    // stand for the width of the text.
    for (TestDestination* d : {&box, &point, &plain})
        instance->SetFont(d, u"Liberation Sans", 14, 0, 0);
    instance->PaintText(&box, 2, 2, u"&File", kBlack, false);
    instance->PaintText(&point, 2, 2, u"&File", kBlack, true);
    instance->PaintText(&plain, 2, 2, u"File", kBlack, true);
    // The ampersand widens the text at a point; the box draws "File" underlined instead.
    auto right = [](const TestDestination& d) {
        // Stays -1 when the bitmap holds nothing but paper.
        int32_t edge = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                if (d.Pixel(x, y) != kPaper) edge = std::max(edge, x);
        return edge;
    };
    // The margin of 5 asks for a whole extra character, more than smoothing could add; the box
    // below may differ from the plain text by one pixel at most.
    EXPECT_GT(right(point), right(plain) + 5);
    EXPECT_LE(right(box), right(plain) + 1);
}

TEST(TextFunctions, XorTextTwiceRestoresEveryPixel) {
    TestDestination destination(160, 50);
    DrawingInstance instance;
    // A pattern under the text, so that inversion shows on every colour.
    for (int x = 0; x < 160; x += 8) {
        // Stripes are 4 wide at a step of 8, so half the columns stay paper. Red runs from 0 to
        // 152 and green from 255 down to 103, giving the text many different backgrounds.
        HBRUSH brush = CreateSolidBrush(RGB(x, 255 - x, 128));
        const RECT stripe{x, 0, x + 4, 50};
        HDC dc = destination.hGetDC(0, 32);
        FillRect(dc, &stripe, brush);
        DeleteObject(brush);
    }
    // Filled row by row, so pixel (x, y) is at index y * 160 + x. The later loops advance their
    // index in the same order and must keep it.
    std::vector<COLORREF> before;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 160; ++x)
            before.push_back(destination.Pixel(x, y));
    instance->SetFont(&destination, u"Liberation Sans", 16, 8, 0);
    // Mode 7 is R2_XORPEN in GDI. Applying the same operand twice gives back the first value,
    // which is what the test relies on.
    instance->SetRasterMode(&destination, 7, false);
    instance->PaintText(&destination, 10, 10, u"XOR text", kBlue, true);
    int32_t changed = 0;
    for (int y = 0, i = 0; y < 50; ++y)
        for (int x = 0; x < 160; ++x, ++i)
            changed += destination.Pixel(x, y) != before[size_t(i)] ? 1 : 0;
    // Without this check, text that was not drawn at all would pass the comparison below.
    EXPECT_GT(changed, 50);
    // Text, place, colour and mode must be the same as the first time, or the two drawings would
    // not cancel out.
    instance->PaintText(&destination, 10, 10, u"XOR text", kBlue, true);
    for (int y = 0, i = 0; y < 50; ++y)
        for (int x = 0; x < 160; ++x, ++i)
            ASSERT_EQ(destination.Pixel(x, y), before[size_t(i)]) << x << ", " << y;
}

}  // namespace

namespace markup {

// The fakes hold this by reference, so calls made on different objects end up in one sequence and
// their relative order can be checked.
struct Log {
    std::vector<std::string> events;
};

// Lives as a member of the factory, so Release only records the call and frees nothing.
class Renderer final : public IMarkupRenderer {
public:
    explicit Renderer(Log& log) : log_(log) {}
    void Release() override { log_.events.push_back("release renderer"); }
    Log& log_;
};

// Also a member of the factory. Layout and Draw write down the numbers they receive, which turns
// the geometry computed by the caller into text that can be compared.
class Document final : public IMarkupDocument {
public:
    explicit Document(Log& log) : log_(log) {}
    void Release() override { log_.events.push_back("release document"); }
    void Layout(IMarkupRenderer*, const POINT* extent) override {
        log_.events.push_back("layout " + std::to_string(extent->x) + "," +
                              std::to_string(extent->y));
    }
    void Draw(IMarkupRenderer*, const RECT* box) override {
        log_.events.push_back("draw " + std::to_string(box->left) + "," + std::to_string(box->top) +
                              "," + std::to_string(box->right) + "," + std::to_string(box->bottom));
    }
    Log& log_;
};

// Hands out pointers to its own members, so document and renderer stay valid as long as the
// factory does, even after their Release has been logged.
class Factory final : public IMarkupFactoryProxy {
public:
    explicit Factory(Log& log) : log_(log), document_(log), renderer_(log) {}
    int32_t nGetProtocol() override { return 1; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return 5; }
    void Release() override { log_.events.push_back("release factory"); }
    IMarkupDocument* pParse(const char* text, int32_t start, int32_t length) override {
        // The text is read up to its terminating zero, whatever length was passed; start and
        // length are logged as they came.
        log_.events.push_back("parse " + std::string(text) + " " + std::to_string(start) + " " +
                              std::to_string(length));
        return &document_;
    }
    IMarkupRenderer* pCreateRenderer(IDrawContext* context) override {
        // Tells a renderer made on a real context from one made on null, so the expected log also
        // proves that a context was supplied.
        log_.events.push_back(context != nullptr ? "renderer" : "renderer without context");
        return &renderer_;
    }
    Log& log_;
    Document document_;
    Renderer renderer_;
};

// Answers a request for the one factory the test needs, and null for other names or while it is
// switched off.
class Services final : public IVMServices {
public:
    explicit Services(Log& log) : factory(log) {}
    IComposanteProxy* pQueryComposanteProxy(int32_t code, int32_t composante, LPCWSTR name,
                                            CXError*) override {
        // Packs both codes into one number, so 2 and 5 become 205. It is stored before the answer
        // is decided, so a refused request is recorded too.
        asked = code * 100 + composante;
        return available && std::u16string(name) == u"ParseurFactory" ? &factory : nullptr;
    }
    void* pCreateComposanteObject(int32_t, int32_t, int32_t, int32_t, LPCWSTR, int32_t,
                                  int32_t) override {
        return nullptr;
    }
    int32_t nGetServiceValue(int32_t, int32_t) override { return 0; }
    Factory factory;
    bool available = true;
    int32_t asked = 0;
};

TEST(MarkupText, ParsesLaysOutAndDrawsThroughTheFactoryInOrder) {
    Log log;
    Services services(log);
    // The pointer is global and the fake is local, so the old value must be put back before the
    // function ends. The checks in between are therefore the non-fatal kind, as a fatal one would
    // return early and leave a dangling pointer.
    IVMServices* saved = gpVMServices;
    gpVMServices = &services;
    {
        TestDestination destination(120, 40);
        DrawingInstance instance;
        // Start and length reach the parser as 0 and -1, and the accented letter arrives as the
        // single byte E9. With -1 for both sizes, layout gets the full 120 x 40, while the draw
        // box runs from (10, 5) to the destination's far corner rather than to 130, 45.
        instance->PaintMarkupText(&destination, 10, 5, u"<b>caf\u00e9</b>", -1, -1);
        EXPECT_EQ(services.asked, 205);
        EXPECT_EQ(log.events,
                  (std::vector<std::string>{"parse <b>caf\xe9</b> 0 -1", "renderer",
                                            "layout 120,40", "draw 10,5,120,40", "release renderer",
                                            "release factory", "release document"}));
        // Emptied so that the second call is judged alone: without a factory it must return with
        // nothing parsed, drawn or released.
        log.events.clear();
        services.available = false;
        instance->PaintMarkupText(&destination, 0, 0, u"x", 5, 5);
        EXPECT_TRUE(log.events.empty());
    }
    // Runs after the inner block has destroyed the instance and destination, so their clean-up
    // still finds the fake services in place.
    gpVMServices = saved;
}

}  // namespace markup
