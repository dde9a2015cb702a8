// The GDI context's Uniscribe runs on installed faces: kerning, right-to-left carets,
// clusters of combining marks, drawing, and layouts built from them; the fallback faces.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "draw/draw_font.h"
#include "draw/gdi/text_run_uniscribe.h"
#include "draw/gdi_canvas.h"
#include "draw/model/text_format.h"
#include "draw/model/text_style.h"
#include "draw/text_layout.h"
#include "draw/text_run.h"

namespace {

using namespace qx_test;

struct Releaser {
    template <class T>
    void operator()(T* object) const {
        object->Release();
    }
};
using FontHold = std::unique_ptr<CDrawFont, Releaser>;
using RunHold = std::unique_ptr<ITextRun, Releaser>;

FontHold MakeFont(const char16_t* face, double height) {
    FontHold font(pNewGdiFont(nullptr));
    CFontDesc desc;
    desc.sFaceName = face;
    desc.dSize = height;
    desc.nSizeUnit = CFontDesc::kUnitLogical;
    desc.nWeight = 400;
    font->SetDesc(&desc);
    return font;
}

double Width(ITextRun* run) {
    double size[2] = {0, 0};
    run->GetSize(size);
    return size[0];
}

class UniscribeRunTest : public ::testing::Test {
protected:
    RunHold Run(const std::u16string& text, CDrawFont* font = nullptr) {
        return RunHold(canvas.context->pCreateTextRun(font ? font : sans.get(), text.data(),
                                                      static_cast<int32_t>(text.size()), 0));
    }
    GdiCanvas canvas{200, 60};
    FontHold sans = MakeFont(u"DejaVu Sans", -40);
};

TEST_F(UniscribeRunTest, KernsLatinPairs) {
    RunHold pair = Run(u"AV");
    ASSERT_NE(pair->pAsUniscribeRun(), nullptr);
    EXPECT_NE(pair->pGetStringAnalysis(), nullptr);
    EXPECT_LT(Width(pair.get()), Width(Run(u"A").get()) + Width(Run(u"V").get()));
    double size[2];
    pair->GetSize(size);
    EXPECT_GT(size[1], 30.0);
    EXPECT_EQ(pair->CharToX(0), 0.0);
    EXPECT_GT(pair->CharToX(1), 0.0);
    EXPECT_EQ(pair->CharToX(2), -1.0);
    int32_t trailing = 0;
    EXPECT_EQ(pair->nXToChar(1.0, &trailing), 0);
    EXPECT_EQ(trailing, 0);
    EXPECT_EQ(pair->nXToChar(Width(pair.get()) + 5, &trailing), -1);
}

TEST_F(UniscribeRunTest, RightToLeftCaretsDecrease) {
    FontHold arabic = MakeFont(u"Noto Sans Arabic", -40);
    RunHold run = Run(u"\u0633\u0644\u0627\u0645", arabic.get());
    // Leading edges of right-to-left characters are their right edges, the first rightmost.
    EXPECT_EQ(run->CharToX(0), Width(run.get()));
    EXPECT_GT(run->CharToX(0), run->CharToX(1));
    EXPECT_GT(run->CharToX(1), run->CharToX(3));
}

TEST_F(UniscribeRunTest, CombiningMarksStayInTheirCluster) {
    FontHold devanagari = MakeFont(u"Noto Sans Devanagari", -40);
    // KA + vowel sign I, then KA + virama + SSA: clusters share carets.
    RunHold run = Run(u"\u0915\u093F\u0915", devanagari.get());
    EXPECT_EQ(run->CharToX(0), run->CharToX(1));
    EXPECT_GT(run->CharToX(2), run->CharToX(0));
}

TEST_F(UniscribeRunTest, DrawsInTheStyleColourAtTheBaselineAndOnOtherContexts) {
    RunHold run = Run(u"Ink");
    const ColourValue blue(0xFF0000);
    const CTextStyle style(&blue);
    const CDblPoint origin{10, 45};
    canvas.context->DrawTextRun(run.get(), &style, &origin);
    EXPECT_GT(canvas.nCount(10, 10, 80, 36, kBlue), 30);
    EXPECT_EQ(canvas.nCount(0, 47, 200, 13, kBlue), 0);  // nothing below the baseline for "Ink"

    GdiCanvas other(200, 60);
    other.context->DrawTextRun(run.get(), &style, &origin);
    EXPECT_GT(other.nCount(10, 10, 80, 36, kBlue), 30);
}

TEST_F(UniscribeRunTest, EmptyTextGivesTheEmptyRunWithTheFont) {
    RunHold run = Run(u"");
    EXPECT_EQ(run->pAsUniscribeRun(), nullptr);
    EXPECT_EQ(run->pGetFont(), sans.get());
    EXPECT_EQ(run->CharToX(0), -1.0);
}

TEST_F(UniscribeRunTest, LayoutsWrapRealRunsAndDrawThem) {
    CTextFormat format(0, 0);
    format.nWordWrap = 1;
    const double maxSize[2] = {150, 0};
    CTextLayout* layout =
        canvas.context->pCreateTextLayout(u"wrap these words", sans.get(), &format, maxSize, 0);
    ASSERT_NE(layout, nullptr);
    EXPECT_GE(layout->nGetLineCount(), 2);
    const ColourValue black(0);
    const CTextStyle style(&black);
    const CDblPoint anchor{0, 0};
    canvas.context->DrawTextLayout(layout, &style, &anchor, 1);
    EXPECT_GT(canvas.nCount(0, 0, 150, 60, kBlack), 50);
    layout->Release();
}

TEST(FallbackFonts, FacesByScriptAndIndex) {
    const struct {
        int32_t script, index;
        const char16_t* face;  // null: none
    } cases[] = {
        {35, 0, u"latha"},    {35, 1, nullptr},
        {23, 0, u"Khmer OS"}, {23, 1, u"MoolBoran"},
        {23, 2, u"DaunPenh"}, {23, 3, u"Code2000"},
        {23, 4, nullptr},     {17, 0, u"simsun"},
        {2, 0, u"tahoma"},    {99, 0, u"lucida sans unicode"},
        {99, 1, nullptr},     {11, 4, u"GF Zemen Unicode"},
    };
    for (const auto& c : cases) {
        const WCHAR* face = GetFallbackFontName(c.script, c.index);
        if (c.face == nullptr)
            EXPECT_EQ(face, nullptr) << c.script << "," << c.index;
        else
            EXPECT_EQ(std::u16string(face), std::u16string(c.face)) << c.script << "," << c.index;
    }
}

}  // namespace
