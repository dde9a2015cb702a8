/*
 * Checks text runs from their metrics to their pixels. The empty run must answer no size and no
 * caret, the relay must pass a run's fields to a target, and a fixed-metric context must place
 * boxes, layouts and single runs. The drawing tests compare recorded origins or read pixels back
 * from a GDI canvas. Runs, fonts, layouts and contexts are given back through Release, and the
 * font goes after the objects that use it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/model/text_format.h"
#include "draw/model/text_style.h"
#include "draw/run_text_relay.h"
#include "draw/text_layout.h"
#include "draw/text_run_empty.h"
#include "draw/text_run_target.h"
#include "tests/draw/text_layout_fixture.h"

using namespace qx_test;

namespace {

TEST(TextRunEmpty, HasNoSizeCharactersOrCarets) {
    FixedFont* font = new FixedFont();
    ITextRun* run = CTextRunEmpty::pCreate(font);
    // Starting from 7 shows that GetSize really writes both zeros.
    double size[2] = {7, 7};
    run->GetSize(size);
    EXPECT_EQ(size[0], 0.0);
    EXPECT_EQ(size[1], 0.0);
    // Even index 0 has no caret, so the answer is -1 and not the left edge 0.
    EXPECT_EQ(run->CharToX(0), -1.0);
    int32_t trailing = 5;
    EXPECT_EQ(run->nXToChar(0.0, &trailing), -1);
    EXPECT_EQ(run->nGetLength(), 0);
    EXPECT_EQ(run->pGetFont(), font);
    EXPECT_EQ(run->pAsUniscribeRun(), nullptr);
    EXPECT_EQ(run->GetScale(), 1.0);
    run->Release();
    font->Release();
}

class RecordingTarget final : public ITextRunTarget {
public:
    void DrawRunText(CDrawFont* font, const CDrawBrush*, const CDblPoint* origin,
                     const STRunText* run) override {
        ++calls;
        seenFont = font;
        at = *origin;
        // Text and carets are copied by nCount, not up to a terminator, so they can be compared
        // after the call and an empty run gives two empty containers.
        text.assign(run->pText, static_cast<size_t>(run->nCount));
        carets.assign(run->pCaretX, run->pCaretX + run->nCount);
        height = run->dHeight;
        scale = run->dScale;
    }
    int32_t calls = 0;
    CDrawFont* seenFont = nullptr;
    CDblPoint at;
    std::u16string text;
    std::vector<double> carets;
    double height = 0;
    double scale = 0;
};

TEST(RunTextRelay, HandsTextCaretsHeightAndScaleToTheTarget) {
    FixedFont* font = new FixedFont();
    const CTextStyle style(nullptr);
    const CDblPoint origin{3, 4};
    // The empty text must still reach the target once; it is no reason to skip the call.
    for (const std::u16string& text : {std::u16string(u"abc"), std::u16string()}) {
        FixedRun* run = new FixedRun(font, text.data(), static_cast<int32_t>(text.size()));
        RecordingTarget target;
        EXPECT_EQ(CRunTextRelay(run, &target).bDraw(&style, &origin), 1);
        EXPECT_EQ(target.calls, 1);
        EXPECT_EQ(target.seenFont, font);
        EXPECT_EQ(target.text, text);
        std::vector<double> expected;
        // Characters are 10 wide, so "abc" gives carets 0, 10 and 20; the closing edge 30 is not
        // handed over.
        for (size_t i = 0; i < text.size(); ++i)
            expected.push_back(10.0 * static_cast<double>(i));
        EXPECT_EQ(target.carets, expected);
        EXPECT_EQ(target.height, 20.0);
        EXPECT_EQ(target.scale, 1.0);
        EXPECT_EQ(target.at.x, 3.0);
        // A missing run or target makes bDraw answer 0.
        EXPECT_EQ(CRunTextRelay(nullptr, &target).bDraw(&style, &origin), 0);
        EXPECT_EQ(CRunTextRelay(run, nullptr).bDraw(&style, &origin), 0);
        run->Release();
    }
    font->Release();
}

TEST(GdiTextRuns, EmptyTextGivesTheEmptyRun) {
    GdiCanvas canvas(10, 10);
    ITextRun* run = canvas.context->pCreateTextRun(nullptr, u"", -1, 0);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->nGetLength(), 0);
    run->Release();
}

// A fixed-run context on the white 120 x 60 bitmap of a canvas.
class DrawLayoutTest : public ::testing::Test {
protected:
    DrawLayoutTest() { context->bAttachSurface(canvas.surface); }
    ~DrawLayoutTest() override {
        // The destructor body runs before the members are destroyed, so the context lets go while
        // the canvas with its surface still exists.
        context->Release();
        font->Release();
    }
    COLORREF Pixel(int32_t x, int32_t y) const { return canvas.Pixel(x, y); }

    GdiCanvas canvas{120, 60};
    FixedFont* font = new FixedFont();
    FixedRunContext* context = new FixedRunContext();
};

TEST_F(DrawLayoutTest, DrawsEveryRunAtTheAnchoredOrigin) {
    CTextFormat format(0, 0);
    const CDblRect box{10, 5, 100, 50};
    context->DrawTextBox(u"ab\ncd", font, nullptr, &format, &box, 0);
    ASSERT_EQ(context->drawn.size(), 2u);
    // Code 1: the box's top is the point, the first baseline one ascent below.
    EXPECT_EQ(context->drawn[0].text, u"ab");
    EXPECT_EQ(context->drawn[0].origin.x, 10.0);
    // The top 5 plus an ascent of 16 gives 21; the second line stands one line height of 20 lower,
    // at 41.
    EXPECT_EQ(context->drawn[0].origin.y, 21.0);
    EXPECT_EQ(context->drawn[1].origin.y, 41.0);
}

TEST_F(DrawLayoutTest, LayoutsDrawBackgroundsOnlyWithDecorationsAndRunsAlways) {
    const ColourValue red{0x0000FF};
    CTextStyle style(nullptr);
    style.backgroundColour = red;
    style.nBackgroundOpacity = 255;
    const double maxSize[2] = {0, 0};
    CTextLayout* layout = context->pCreateTextLayout(u"abc", font, nullptr, maxSize, 0);
    const CDblPoint anchor{10, 30};
    context->DrawTextLayout(layout, &style, &anchor, 0);
    // Colour and full opacity are set, yet the pixel stays white because the style has no
    // decoration.
    EXPECT_EQ(Pixel(15, 25), kWhite);

    style.nUnderline = 1;
    context->DrawTextLayout(layout, &style, &anchor, 0);
    EXPECT_EQ(Pixel(15, 25), kRed);  // background box {10, 14, 30, 20}
    EXPECT_EQ(Pixel(45, 25), kWhite);
    layout->Release();

    style.nUnderline = 0;
    ITextRun* run = context->pCreateTextRun(font, u"ab", 2, 0);
    const CDblPoint other{60, 30};
    // A single run paints its background without any decoration: two characters from x 60 cover 60
    // to 80, so 65 is red and 85 is not.
    context->DrawTextRunAnchored(run, &style, &other, 0);
    EXPECT_EQ(Pixel(65, 25), kRed);
    EXPECT_EQ(Pixel(85, 25), kWhite);
    run->Release();
}

}  // namespace
