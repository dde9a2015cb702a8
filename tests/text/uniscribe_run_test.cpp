// The GDI context's Uniscribe runs on installed faces: kerning, right-to-left carets,
// clusters of combining marks, drawing, and layouts built from them; the fallback faces.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw/draw_font.h"
#include "draw/gdi/text_run_uniscribe.h"
#include "draw/gdi_canvas.h"
#include "draw/model/text_format.h"
#include "draw/model/text_style.h"
#include "draw/text_layout.h"
#include "draw/text_run.h"
#include "foundation/vm_links.h"
#include "platform/win32/gdi_text.h"
#include "text/unicode_manager_link.h"
#include "vm/protocol/unicode_components.h"

namespace {

using namespace qx_test;

// A template, so that one deleter serves fonts and runs: both give back a reference through
// Release.
struct Releaser {
    template <class T>
    void operator()(T* object) const {
        object->Release();
    }
};
using FontHold = std::unique_ptr<CDrawFont, Releaser>;
using RunHold = std::unique_ptr<ITextRun, Releaser>;

// The callers pass negative heights, which by GDI's convention ask for the em height and not the
// cell height. A letter spacing other than 0 leads to the runs that are shaped item by item.
FontHold MakeFont(const char16_t* face, double height, double letterSpacing = 0.0) {
    FontHold font(pNewGdiFont(nullptr));
    CFontDesc desc;
    desc.sFaceName = face;
    desc.dSize = height;
    desc.nSizeUnit = CFontDesc::kUnitLogical;
    desc.nWeight = 400;
    desc.dLetterSpacing = letterSpacing;
    font->SetDesc(&desc);
    return font;
}

// GetSize fills width first, then height.
double Width(ITextRun* run) {
    double size[2] = {0, 0};
    run->GetSize(size);
    return size[0];
}

class UniscribeRunTest : public ::testing::Test {
protected:
    // A null font means the fixture's sans. The holder takes the reference that comes with the new
    // run.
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
    // Text without letter spacing is analysed as one string. The spaced runs further down have no
    // such analysis, and this is how the tests tell the two kinds apart.
    EXPECT_NE(pair->pGetStringAnalysis(), nullptr);
    // Kerning pulls the pair together, so it is narrower than its letters measured alone.
    EXPECT_LT(Width(pair.get()), Width(Run(u"A").get()) + Width(Run(u"V").get()));
    double size[2];
    pair->GetSize(size);
    EXPECT_GT(size[1], 30.0);
    EXPECT_EQ(pair->CharToX(0), 0.0);
    EXPECT_GT(pair->CharToX(1), 0.0);
    // The index equal to the length is already out of range and gives -1, as does an x beyond the
    // run's width.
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
    // Index 2 is not compared: lam and alef join into one ligature, so the alef's caret depends on
    // how that ligature is divided.
    EXPECT_GT(run->CharToX(1), run->CharToX(3));
}

TEST_F(UniscribeRunTest, CombiningMarksStayInTheirCluster) {
    FontHold devanagari = MakeFont(u"Noto Sans Devanagari", -40);
    // KA + vowel sign I, then KA + virama + SSA: clusters share carets.
    RunHold run = Run(u"\u0915\u093F\u0915", devanagari.get());
    // Indexes 0 and 1 are the consonant and its vowel sign, one cluster with one caret. Index 2
    // starts the next cluster, further right.
    EXPECT_EQ(run->CharToX(0), run->CharToX(1));
    EXPECT_GT(run->CharToX(2), run->CharToX(0));
}

TEST_F(UniscribeRunTest, DrawsInTheStyleColourAtTheBaselineAndOnOtherContexts) {
    RunHold run = Run(u"Ink");
    // The red byte is the lowest in a GDI colour, so 0xFF0000 is blue.
    const ColourValue blue(0xFF0000);
    const CTextStyle style(&blue);
    const CDblPoint origin{10, 45};
    canvas.context->DrawTextRun(run.get(), &style, &origin);
    // The origin's y of 45 is the baseline, not the top: the ink is looked for in the rows from 10
    // to 45, and none may appear from row 47 down.
    EXPECT_GT(canvas.nCount(10, 10, 80, 36, kBlue), 30);
    EXPECT_EQ(canvas.nCount(0, 47, 200, 13, kBlue), 0);  // nothing below the baseline for "Ink"

    // The run was made by another context. It must carry enough to be drawn on a device context it
    // was not shaped with.
    GdiCanvas other(200, 60);
    other.context->DrawTextRun(run.get(), &style, &origin);
    EXPECT_GT(other.nCount(10, 10, 80, 36, kBlue), 30);
}

TEST_F(UniscribeRunTest, EmptyTextGivesTheEmptyRunWithTheFont) {
    RunHold run = Run(u"");
    // Empty text still gives a run object, just not a Uniscribe one. It keeps the font, and even
    // index 0 is out of range.
    EXPECT_EQ(run->pAsUniscribeRun(), nullptr);
    EXPECT_EQ(run->pGetFont(), sans.get());
    EXPECT_EQ(run->CharToX(0), -1.0);
}

TEST_F(UniscribeRunTest, LayoutsWrapRealRunsAndDrawThem) {
    CTextFormat format(0, 0);
    format.nWordWrap = 1;
    // The 16 characters at height 40 do not fit into a width of 150, so wrapping must give at
    // least two lines.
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

// ICU's script codes for the scripts these tests use; 0 (common) for everything else.
class ScriptManager final : public IUnicodeManagerProxy {
public:
    int32_t nGetProtocol() override { return 1; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return 59; }
    void Release() override {}
    int32_t nGetScriptCode(uint32_t c) override {
        if (c >= 0x1780 && c <= 0x17FF) return 23;  // Khmer
        if (c >= 0x0B80 && c <= 0x0BFF) return 35;  // Tamil
        if (c >= 0x0E00 && c <= 0x0E7F) return 38;  // Thai
        if (c >= 0x05D0 && c <= 0x05EA) return 19;  // Hebrew
        // Setting bit 0x20 folds ASCII capitals onto small letters: 'A' 0x41 becomes 0x61. Digits,
        // spaces and symbols stay outside the range and fall through to 0, which the test of
        // common text depends on.
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return 25;
        return 0;
    }
};

class ScriptServices final : public IVMServices {
public:
    // Goes by the name alone and ignores the codes. The renderer is answered with null.
    IComposanteProxy* pQueryComposanteProxy(int32_t, int32_t, LPCWSTR name, CXError*) override {
        return std::u16string(name) == u"UnicodeManager" ? &manager : nullptr;
    }
    void* pCreateComposanteObject(int32_t, int32_t, int32_t, int32_t, LPCWSTR, int32_t,
                                  int32_t) override {
        return nullptr;
    }
    int32_t nGetServiceValue(int32_t, int32_t) override { return 0; }
    ScriptManager manager;
};

// The watcher hands back the pointer it was registered with, here the vector that collects the
// face names in order of creation.
void RecordFace(const LOGFONTW* logFont, void* faces) {
    static_cast<std::vector<std::u16string>*>(faces)->push_back(logFont->lfFaceName);
}

// Counts whatever is not pure white over the full 200 x 60 canvas, so the grey edges of smoothed
// glyphs count as well.
int32_t nInk(const GdiCanvas& canvas) {
    int32_t n = 0;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 200; ++x)
            n += canvas.Pixel(x, y) != RGB(255, 255, 255) ? 1 : 0;
    return n;
}

// Letter-spaced runs: shaped item by item, fallback faces from the table by script.
class SpacedRunTest : public UniscribeRunTest {
protected:
    // Forgetting first makes the link ask this fixture's services instead of keeping a manager
    // fetched earlier.
    SpacedRunTest() {
        ForgetUnicodeComponents();
        saved = gpVMServices;
        gpVMServices = &services;
    }
    // The watcher is removed here too, in case a test ends while it is set. The link forgets the
    // manager before services, which contains it, is destroyed.
    ~SpacedRunTest() override {
        QxWatchFontCreation(nullptr, nullptr);
        ForgetUnicodeComponents();
        gpVMServices = saved;
    }
    // The faces of the fonts made while the run is created (the font's own is made first).
    std::vector<std::u16string> FacesMadeFor(CDrawFont* font, const std::u16string& text,
                                             RunHold* run) {
        // Makes the font's own GDI font before the watch starts. Otherwise its face would stand
        // first in the list and look like a fallback.
        Run(u"x", font);
        std::vector<std::u16string> faces;
        QxWatchFontCreation(&RecordFace, &faces);
        *run = Run(text, font);
        // The watcher points at the local vector, so it must be off before the function returns.
        QxWatchFontCreation(nullptr, nullptr);
        return faces;
    }
    ScriptServices services;
    IVMServices* saved = nullptr;
};

TEST_F(SpacedRunTest, SpacingFollowsEveryClusterInWholeUnits) {
    FontHold spaced = MakeFont(u"DejaVu Sans", -40, 2.0);
    RunHold plain = Run(u"abcd");
    RunHold run = Run(u"abcd", spaced.get());
    ASSERT_NE(run->pAsUniscribeRun(), nullptr);
    EXPECT_EQ(run->pGetStringAnalysis(), nullptr);
    // Four clusters of 2 units each: the last one is followed by spacing as well, hence 8 and not
    // 6.
    EXPECT_EQ(Width(run.get()), Width(plain.get()) + 8);
    double size[2], plainSize[2];
    run->GetSize(size);
    plain->GetSize(plainSize);
    EXPECT_EQ(size[1], plainSize[1]);
    // Each caret moves by the spacing of the clusters before it: 0, 2, 4 and 6.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(run->CharToX(i), plain->CharToX(i) + 2 * i) << i;
    EXPECT_EQ(run->CharToX(4), -1.0);
    EXPECT_EQ(run->CharToX(-1), -1.0);
    // A run with letter spacing does not map positions to characters: inside or beyond its width,
    // the answer is -1.
    for (double x : {0.0, 30.0, 500.0}) {
        int32_t trailing = 7;
        EXPECT_EQ(run->nXToChar(x, &trailing), -1);
    }
    // Fractions are dropped, not rounded.
    FontHold fraction = MakeFont(u"DejaVu Sans", -40, 1.9);
    // 1.9 is cut to 1, so four clusters add 4. Rounding would add 8.
    EXPECT_EQ(Width(Run(u"abcd", fraction.get()).get()), Width(plain.get()) + 4);
}

TEST_F(SpacedRunTest, ARightToLeftItemsLastClusterGetsNoSpacing) {
    FontHold hebrew = MakeFont(u"Noto Sans Hebrew", -40);
    FontHold spaced = MakeFont(u"Noto Sans Hebrew", -40, 2.0);
    const std::u16string word = u"\u05D0\u05D1\u05D2";
    RunHold plain = Run(word, hebrew.get());
    RunHold run = Run(word, spaced.get());
    // Three clusters but only two spacings, 2 x 2 = 4, unlike the left-to-right run above where
    // every cluster has one.
    EXPECT_EQ(Width(run.get()), Width(plain.get()) + 4);
    // The first character leads at the right end; carets decrease through the word.
    EXPECT_EQ(run->CharToX(0), Width(run.get()));
    EXPECT_GT(run->CharToX(1), run->CharToX(2));
    EXPECT_GT(run->CharToX(2), 0.0);
}

TEST_F(SpacedRunTest, FallbackFacesAreTriedInTableOrderOncePerAttempt) {
    FontHold spaced = MakeFont(u"DejaVu Sans", -40, 1.0);
    RunHold run;
    const std::vector<std::u16string> faces =
        FacesMadeFor(spaced.get(), u"\u1780\u1781", &run);  // Khmer
    const std::vector<std::u16string> order{u"Khmer OS", u"MoolBoran", u"DaunPenh", u"Code2000"};
    // Has to be fatal: with more faces than the table has, the end iterator built below would lie
    // outside order.
    ASSERT_LE(faces.size(), order.size());
    // The search stops at the first face that works, so the faces tried are the start of the
    // table's order, however long. Which of them are installed does not matter.
    EXPECT_EQ(faces, std::vector<std::u16string>(order.begin(),
                                                 order.begin() + std::ptrdiff_t(faces.size())));
    // Here no face of the table has the script: every one was tried, the run is empty.
    if (Width(run.get()) == 0.0) {
        // An empty run is allowed only after the search has gone through the complete list.
        EXPECT_EQ(faces, order);
        EXPECT_EQ(run->CharToX(0), -1.0);
    }
}

TEST_F(SpacedRunTest, ATamilItemIsShapedAndDrawnWithItsFallbackFace) {
    FontHold spaced = MakeFont(u"DejaVu Sans", -30, 1.0);
    RunHold run;
    // The Latin letters need no fallback, so only the Tamil item asks for a face, and just one is
    // made.
    EXPECT_EQ(FacesMadeFor(spaced.get(), u"ab\u0B95\u0BBE", &run),
              (std::vector<std::u16string>{u"latha"}));
    EXPECT_GT(run->CharToX(2), run->CharToX(1));
    const ColourValue black(0);
    const CTextStyle style(&black);
    const CDblPoint origin{5, 45};
    canvas.context->DrawTextRun(run.get(), &style, &origin);
    // Ink right of the Latin letters: the Tamil glyphs of the fallback face.
    const int32_t left = static_cast<int32_t>(run->CharToX(2)) + 5;
    int32_t tamilInk = 0;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = left; x < 200; ++x)
            tamilInk += canvas.Pixel(x, y) != RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(tamilInk, 40);
}

TEST_F(SpacedRunTest, CommonTextMakesNoFallbackFont) {
    FontHold spaced = MakeFont(u"Arial", -30, 1.0);
    RunHold run;
    // A star the face lacks: its default glyph stays, as the text has no script.
    EXPECT_TRUE(FacesMadeFor(spaced.get(), u"\u2B50 1", &run).empty());
    EXPECT_GT(Width(run.get()), 0.0);
}

TEST_F(SpacedRunTest, ThaiSaraAmDrawsEveryGlyphOfItsCluster) {
    FontHold thai = MakeFont(u"Noto Sans Thai", -40);
    FontHold spaced = MakeFont(u"Noto Sans Thai", -40, 1.0);
    const std::u16string text = u"\u0E01\u0E33";  // KO KAI, SARA AM: three glyphs
    const ColourValue black(0);
    const CTextStyle style(&black);
    const CDblPoint origin{10, 45};
    // The run without spacing is the measure. Each run gets its own canvas, so that their ink is
    // counted apart.
    canvas.context->DrawTextRun(Run(text, thai.get()).get(), &style, &origin);
    GdiCanvas other(200, 60);
    other.context->DrawTextRun(Run(text, spaced.get()).get(), &style, &origin);
    const int32_t whole = nInk(canvas), spacedInk = nInk(other);
    // Within a tenth either way: for 1000 pixels, between 900 and 1100. A lost glyph or one drawn
    // twice would fall outside, while small shifts in smoothing do not matter.
    EXPECT_GT(spacedInk, whole * 9 / 10);
    EXPECT_LT(spacedInk, whole * 11 / 10);
}

// An index past the end of a script's list gives null, which ends the search. A script without a
// list of its own, such as 99 here, gets one default face at index 0.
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
        // Null is compared as a pointer, because a string cannot be built from it.
        if (c.face == nullptr)
            EXPECT_EQ(face, nullptr) << c.script << "," << c.index;
        else
            EXPECT_EQ(std::u16string(face), std::u16string(c.face)) << c.script << "," << c.index;
    }
}

}  // namespace
