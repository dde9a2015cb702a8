#include "draw/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/box_anchor.h"
#include "draw/model/text_format.h"
#include "draw/model/text_style.h"
#include "tests/draw/text_layout_fixture.h"

using namespace qx_test;

namespace {

constexpr int32_t kNoFormat = -1;

// A layout of the text on a fixed-run context; format size kNoFormat: no format.
class LayoutTest : public ::testing::Test {
protected:
    LayoutTest() : format(0, 0) {}
    ~LayoutTest() override {
        if (layout) layout->Release();
        SetLayoutUnicode(STLayoutUnicode{});
        context->Release();
        font->Release();
    }

    CTextLayout* Build(const std::u16string& text, const double* maxSize = nullptr,
                       int32_t formatSize = static_cast<int32_t>(sizeof(CTextFormat)),
                       int32_t flags = 0) {
        if (layout) layout->Release();
        format.nSize = formatSize;
        layout = context->pCreateTextLayoutLen(text.data(), static_cast<int32_t>(text.size()), font,
                                               formatSize == kNoFormat ? nullptr : &format, maxSize,
                                               flags);
        return layout;
    }
    std::u16string Text() {
        CXString out;
        layout->GetText(out);
        return std::u16string(out.pGetText(), static_cast<size_t>(out.nGetLength()));
    }
    std::u16string RunText(int32_t index) {
        ITextRun* run = layout->pGetRun(index)->pGetRun();
        CXString out;
        run->GetText(out);
        run->Release();
        return std::u16string(out.pGetText(), static_cast<size_t>(out.nGetLength()));
    }
    CDblPoint RunAt(int32_t index) { return *layout->pGetRun(index)->pGetPosition(); }
    std::vector<double> RunXs() {
        std::vector<double> xs;
        for (int32_t i = 0; i < layout->nGetRunCount(); ++i)
            xs.push_back(RunAt(i).x);
        return xs;
    }

    FixedFont* font = new FixedFont();
    FixedRunContext* context = new FixedRunContext();
    CTextFormat format;
    CTextLayout* layout = nullptr;
};

TEST_F(LayoutTest, PreparesPrefixesAndCarriageReturns) {
    const struct {
        std::u16string text;
        int32_t formatSize;
        int32_t noPrefix;
        std::u16string laidOut;
    } cases[] = {
        {u"a&&b&c", 40, 1, u"a&bc"},  // a short record always processes prefixes
        {u"a&&b&c", kNoFormat, 0, u"a&&b&c"},
        {u"a&&b&c", sizeof(CTextFormat), 1, u"a&&b&c"},
        {u"a&&b&c", sizeof(CTextFormat), 0, u"a&bc"},
        {u"&&&x&", sizeof(CTextFormat), 0, u"&x"},
        // Placeholder-like texts are kept as they are.
        {u"____ETCOMMERCIAL___&&", sizeof(CTextFormat), 0, u"____ETCOMMERCIAL___&"},
        {u"a\r\nb\r", kNoFormat, 0, u"a\nb"},
    };
    for (const auto& c : cases) {
        format.nNoPrefix = c.noPrefix;
        Build(c.text, nullptr, c.formatSize);
        EXPECT_EQ(Text(), c.laidOut) << std::string(c.text.begin(), c.text.end());
    }
}

TEST_F(LayoutTest, CrLfMakesTwoLinesAndCountsBothCharacters) {
    Build(u"a\r\nb");
    ASSERT_EQ(layout->nGetLineCount(), 2);
    double origin[2];
    layout->GetLineOrigin(origin, 1);
    EXPECT_EQ(origin[1], 20.0);
    EXPECT_EQ(RunAt(0).y, 0.0);
    EXPECT_EQ(RunAt(1).y, 20.0);
    double size[2];
    layout->GetSize(size);
    EXPECT_EQ(size[0], 10.0);
    EXPECT_EQ(size[1], 40.0);
    const double far[2] = {1000, 1000};
    EXPECT_EQ(layout->nHitTest(far, 0), 4);
}

TEST_F(LayoutTest, EmptyTextIsOneEmptyLine) {
    Build(u"");
    EXPECT_EQ(layout->nGetLineCount(), 1);
    EXPECT_EQ(layout->nGetRunCount(), 0);
    double size[2];
    layout->GetSize(size);
    EXPECT_EQ(size[0], 0.0);
    EXPECT_EQ(size[1], 20.0);
}

TEST_F(LayoutTest, WithoutNewlineBreaksALineFeedIsABlank) {
    format.nMultiLine = 0;
    Build(u"a\nb");
    EXPECT_EQ(layout->nGetLineCount(), 1);
    EXPECT_EQ(RunXs(), (std::vector<double>{0, 20}));
}

TEST_F(LayoutTest, WrapsWordsAndAlignsLines) {
    const struct {
        int32_t align;
        std::vector<double> xs;
    } cases[] = {{0, {0, 40, 0}}, {1, {2.5, 42.5, 22.5}}, {2, {5, 45, 45}}, {3, {0, 45, 0}}};
    const double maxSize[2] = {75, 0};
    format.nWordWrap = 1;
    for (const auto& c : cases) {
        format.nHorizontalAlign = c.align;
        Build(u"aaa bbb ccc", maxSize);
        EXPECT_EQ(RunXs(), c.xs) << c.align;
        ASSERT_EQ(layout->nGetLineCount(), 2);
        EXPECT_EQ(RunAt(2).y, 20.0);
        double line[2];
        layout->GetLineSize(line, 0);
        EXPECT_EQ(line[0], 70.0);
        layout->GetLineSize(line, 1);
        EXPECT_EQ(line[0], 30.0);
    }
}

TEST_F(LayoutTest, ALineThatPassesTheMaxHeightIsNotStarted) {
    const double maxSize[2] = {75, 30};
    format.nWordWrap = 1;
    Build(u"aaa bbb ccc", maxSize);
    EXPECT_EQ(layout->nGetLineCount(), 1);
    EXPECT_EQ(layout->nGetRunCount(), 2);
}

TEST_F(LayoutTest, BreaksAWordWiderThanTheLineAndMovesLaterWordsWhole) {
    const double maxSize[2] = {45, 0};
    format.nWordWrap = 1;
    Build(u"abcdefghij", maxSize);
    ASSERT_EQ(layout->nGetRunCount(), 2);
    EXPECT_EQ(RunText(0), u"abcde");
    EXPECT_EQ(RunText(1), u"fghij");
    EXPECT_EQ(RunAt(1).y, 20.0);

    Build(u"ab abcd", maxSize);
    ASSERT_EQ(layout->nGetRunCount(), 2);
    EXPECT_EQ(RunText(1), u"abcd");
    EXPECT_EQ(RunAt(1).x, 0.0);
}

TEST_F(LayoutTest, EllipsisModesThroughBuild) {
    const struct {
        int32_t mode;
        std::u16string text;
        double width;
        std::u16string laidOut;
    } cases[] = {
        {CTextFormat::kEllipsisEnd, u"abcdefgh", 50, u"ab..."},
        {CTextFormat::kEllipsisCut, u"abcdefgh", 50, u"abcde"},
        {CTextFormat::kEllipsisPath, u"abcdefgh", 50, u"abcdefgh"},  // fits nothing: too short
        {CTextFormat::kEllipsisWord, u"one two three", 90, u"one..."},
        // A blank line keeps its line feed: the text fits whole.
        {CTextFormat::kEllipsisEnd, u"a\n\nb", 50, u"a\n\nb"},
    };
    for (const auto& c : cases) {
        format.nEllipsis = c.mode;
        const double maxSize[2] = {c.width, 100};
        Build(c.text, maxSize);
        EXPECT_EQ(Text(), c.laidOut) << c.mode;
    }
}

TEST(ShortenForEllipsis, ShortensByMode) {
    const struct {
        int32_t mode;
        const char16_t* text;
        int32_t excess;
        const char16_t* shortened;
    } cases[] = {
        {CTextFormat::kEllipsisEnd, u"abcdefgh", 3, u"ab..."},
        {CTextFormat::kEllipsisPath, u"abcdefgh", 3, u"a...h"},
        {CTextFormat::kEllipsisCut, u"abcdefgh", 3, u"abcde"},
        {CTextFormat::kEllipsisWord, u"one two three", 2, u"one two..."},
        {CTextFormat::kEllipsisWord, u"one\ttwothree", 2, u"one..."},
        {CTextFormat::kEllipsisWord, u"abcdefgh", 2, u"abc..."},
        {CTextFormat::kEllipsisEnd, u"abcd", 2, u"abcd"},  // shorter than excess + 3
        {CTextFormat::kEllipsisCut, u"abcd", 4, u""},
        {0x1234, u"abcdefgh", 3, u"abcdefgh"},
    };
    CTextFormat format(0, 0);
    for (const auto& c : cases) {
        format.nEllipsis = c.mode;
        CXString text(c.text);
        ShortenForEllipsis(&format, c.excess, text);
        EXPECT_EQ(std::u16string(text.pGetText()), std::u16string(c.shortened)) << c.mode;
    }
}

TEST_F(LayoutTest, TabsInTheFourSettings) {
    static const int32_t stops[] = {50};
    const struct {
        int32_t expand;
        int32_t tabLength;
        int32_t stopCount;
        double bX;
    } cases[] = {{0, -1, 0, 90}, {1, -1, 0, 80}, {1, -1, 1, 130}, {0, 4, 0, 50}};
    for (const auto& c : cases) {
        format.nExpandTabs = c.expand;
        format.nTabLength = c.tabLength;
        format.nTabStopCount = c.stopCount;
        format.pTabStops = stops;
        Build(u"a\tb");
        ASSERT_EQ(layout->nGetRunCount(), 2);
        EXPECT_EQ(RunAt(1).x, c.bX) << c.expand << c.tabLength << c.stopCount;
    }
    format.nExpandTabs = 1;
    format.nTabStopCount = 0;
    Build(u"\tb");  // on a multiple already: x stays
    EXPECT_EQ(RunAt(0).x, 0.0);
}

TEST_F(LayoutTest, LeadingBlanksAdvanceTwice) {
    Build(u"  a");
    EXPECT_EQ(RunAt(0).x, 40.0);
}

TEST_F(LayoutTest, OutOfRangeQueriesAnswerNullOrZeros) {
    Build(u"ab cd");
    const int32_t runs = layout->nGetRunCount();
    EXPECT_EQ(layout->pGetRun(-1), nullptr);
    EXPECT_EQ(layout->pGetRun(runs), nullptr);
    EXPECT_EQ(layout->pGetLine(1), nullptr);
    CTextLine* line = layout->pGetLine(0);
    EXPECT_EQ(line->pGetRun(5), nullptr);
    EXPECT_EQ(line->pGetRun(-1), nullptr);
    EXPECT_EQ(line->nGetRunCount(), runs);  // no growth
    double out[2] = {7, 7};
    layout->GetLineSize(out, 3);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    out[0] = out[1] = 7;
    layout->GetLineOrigin(out, -2);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
}

TEST_F(LayoutTest, FitScaleStaysOneForAFontWithoutMetrics) {
    font->bFillsMetrics = false;
    font->SetFontScale(2.0);
    Build(u"ab", nullptr, sizeof(CTextFormat), 1);
    EXPECT_EQ(layout->dGetFitScale(), 1.0);
}

TEST_F(LayoutTest, DecoratedFontsAreDrawnWithAPlainClone) {
    font->SetDecorations(1, 1);
    Build(u"ab");
    CDrawFont* drawing = layout->pPeekDrawingFont();
    ASSERT_NE(drawing, font);
    CFontDesc desc;
    drawing->GetDesc(&desc);
    EXPECT_EQ(desc.nUnderline, 0);
    EXPECT_EQ(desc.nStrikeOut, 0);
    CDrawFont* given = layout->pGetFont();
    EXPECT_EQ(given, font);
    given->Release();
}

int32_t nTestScript(uint32_t c) {
    if (c == 0x1D400) return 5;  // a letter beyond the 16-bit plane
    if (c >= u'a' && c <= u'z') return 25;
    if (c >= 0x3B1 && c <= 0x3C9) return 14;
    return 0;
}

// Reverses and appends two characters more than it was given.
bool bTestReorder(const WCHAR* text, int32_t length, CXString& out) {
    std::u16string reversed(text, static_cast<size_t>(length));
    std::reverse(reversed.begin(), reversed.end());
    reversed += u"!!";
    out.nAssignN(reversed.data(), static_cast<int32_t>(reversed.size()));
    return true;
}

TEST_F(LayoutTest, ScriptChangesCutItemsAndCommonCharactersStay) {
    Build(u"ab1\u03b1\u03b2 cd");
    std::vector<std::u16string> texts;
    for (int32_t i = 0; i < layout->nGetRunCount(); ++i)
        texts.push_back(RunText(i));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"ab1\u03b1\u03b2", u"cd"}));

    SetLayoutUnicode(STLayoutUnicode{&nTestScript, nullptr});
    Build(u"ab1\u03b1\u03b2 cd");
    texts.clear();
    for (int32_t i = 0; i < layout->nGetRunCount(); ++i)
        texts.push_back(RunText(i));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"ab1", u"\u03b1\u03b2", u"cd"}));

    Build(u"a\U0001D400");  // both halves of the pair have the pair's script
    EXPECT_EQ(layout->nGetRunCount(), 2);
    EXPECT_EQ(RunText(1), u"\U0001D400");
}

TEST_F(LayoutTest, RightToLeftReordersItemsInPlaceAndReversesRuns) {
    format.nRightToLeft = 1;
    Build(u"ab cd");  // without the renderer the characters stay
    EXPECT_EQ(Text(), u"ab cd");
    EXPECT_EQ(RunText(0), u"cd");
    EXPECT_EQ(RunText(1), u"ab");
    EXPECT_EQ(RunXs(), (std::vector<double>{0, 30}));

    SetLayoutUnicode(STLayoutUnicode{nullptr, &bTestReorder});
    Build(u"a(b x");
    // The longer answer is cut to the item; brackets are mirrored.
    EXPECT_EQ(Text(), u"b)a x");
}

TEST(AlignBoxToAnchor, PlacesTheBoxByCode) {
    const double ascent = 16;
    const struct {
        int32_t code;
        double x, y;
    } cases[] = {{0, 100, 100}, {1, 100, 116}, {6, 50, 96},
                 {9, 0, 116},   {11, 0, 76},   {12, 100, 116}};
    for (const auto& c : cases) {
        const CDblPoint at = AlignBoxToAnchor(CDblPoint{100, 100}, &ascent, 100, 40, c.code);
        EXPECT_EQ(at.x, c.x) << c.code;
        EXPECT_EQ(at.y, c.y) << c.code;
    }
}

}  // namespace
