// Uniscribe's item calls: itemizing, visual order, shaping and placing in the selected font,
// carets within an item and drawing glyphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/usp/usp10.h"
#include "tests/platform/text_test_canvas.h"

namespace {

using qx::testing::CTextCanvas;

// What ShapeOne learns about one item. `clusters` has one entry for each character, holding the
// index of its glyph; the other vectors have one entry for each glyph. The analysis is kept
// because caret and drawing calls need the one that shaping used.
struct Shaped {
    HRESULT result = E_FAIL;
    std::vector<WORD> glyphs, clusters;
    std::vector<SCRIPT_VISATTR> attributes;
    std::vector<int> advances;
    std::vector<GOFFSET> offsets;
    ABC abc{};
    SCRIPT_ANALYSIS analysis{};
    int Width() const {
        int sum = 0;
        for (int a : advances)
            sum += a;
        return sum;
    }
    // Gives the x of a character's leading edge, or of its trailing edge if `trailing` is set,
    // measured from the left end of the item. The vectors must be those of a shaping that
    // succeeded.
    int CaretX(int cp, bool trailing) const {
        // Starts at -1, so a call that wrote nothing does not look like a caret at 0.
        int x = -1;
        EXPECT_EQ(ScriptCPtoX(cp, trailing ? TRUE : FALSE, int(clusters.size()), int(glyphs.size()),
                              clusters.data(), attributes.data(), advances.data(), &analysis, &x),
                  S_OK);
        return x;
    }
};

// One item of the text, shaped and placed on the canvas's font.
Shaped ShapeOne(HDC dc, SCRIPT_CACHE* cache, const std::u16string& text, bool rightToLeft) {
    Shaped out;
    // One slot more than the limit of 3 passed below, since itemizing writes a closing entry after
    // the last item.
    SCRIPT_ITEM items[4]{};
    SCRIPT_STATE state{};
    // Odd embedding levels run from right to left, even ones from left to right.
    state.uBidiLevel = rightToLeft ? 1 : 0;
    int count = 0;
    EXPECT_EQ(ScriptItemize(text.data(), int(text.size()), 3, nullptr, &state, items, &count),
              S_OK);
    // The rest works on items[0] alone, so the text must not split into several items.
    EXPECT_EQ(count, 1);
    out.analysis = items[0].a;
    // Shaping can yield more glyphs than characters, so there is room to spare: 2 characters get 2
    // * 2 + 16 = 20 slots.
    const int capacity = int(text.size()) * 2 + 16;
    out.glyphs.resize(size_t(capacity));
    out.attributes.resize(size_t(capacity));
    out.clusters.resize(text.size());
    int glyphs = 0;
    out.result =
        ScriptShape(dc, cache, text.data(), int(text.size()), capacity, &out.analysis,
                    out.glyphs.data(), out.clusters.data(), out.attributes.data(), &glyphs);
    // On this way out the vectors still have their full capacity and nothing has been placed, so
    // callers look at `result` before anything else.
    if (out.result != S_OK) return out;
    // Cut to the real number of glyphs, because CaretX and the drawing test pass the vector's size
    // on as the glyph count.
    out.glyphs.resize(size_t(glyphs));
    out.attributes.resize(size_t(glyphs));
    out.advances.resize(size_t(glyphs));
    out.offsets.resize(size_t(glyphs));
    out.result = ScriptPlace(dc, cache, out.glyphs.data(), glyphs, out.attributes.data(),
                             &out.analysis, out.advances.data(), out.offsets.data(), &out.abc);
    return out;
}

// The records keep the system's packing: callers size their buffers by them.
static_assert(sizeof(SCRIPT_ANALYSIS) == 4 && sizeof(SCRIPT_ITEM) == 8);
// An item is a 4-byte character position followed by the 4-byte analysis, which makes the 8 bytes
// checked above.
static_assert(sizeof(SCRIPT_VISATTR) == 2 && sizeof(SCRIPT_STATE) == 2);
static_assert(sizeof(GOFFSET) == 8 && sizeof(ABC) == 12 && sizeof(SCRIPT_CONTROL) == 4);
static_assert(sizeof(SCRIPT_FONTPROPERTIES) == 16 && sizeof(SCRIPT_CACHE) == sizeof(void*));

class UniscribeItems : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the cache is released while the canvas and its
    // font still exist.
    ~UniscribeItems() override { ScriptFreeCache(&cache); }
    CTextCanvas canvas{200, 60};
    SCRIPT_CACHE cache = nullptr;
};

TEST(UniscribeItemize, SplitsByScriptAndLevelAndEndsWithTheLength) {
    // Eight characters: "ab" and a blank at 0 to 2, two Hebrew letters and a blank at 3 to 5, the
    // digits at 6 and 7.
    const std::u16string text = u"ab \u05D0\u05D1 12";
    SCRIPT_ITEM items[8]{};
    int count = 0;
    ASSERT_EQ(ScriptItemize(text.data(), int(text.size()), 7, nullptr, nullptr, items, &count),
              S_OK);
    std::vector<int> starts, rtl;
    // Includes items[count], the closing entry, whose position is the length of the text. Item i
    // thus covers the characters from starts[i] up to starts[i + 1].
    for (int i = 0; i <= count; ++i)
        starts.push_back(items[i].iCharPos);
    for (int i = 0; i < count; ++i)
        rtl.push_back(items[i].a.fRTL);
    // Latin and the blank, Hebrew with the blank after it (level 1), digits (level 2).
    EXPECT_EQ(starts, (std::vector<int>{0, 3, 6, 8}));
    // The digits follow Hebrew but have the even level 2, so they still read from left to right.
    EXPECT_EQ(rtl, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(items[1].a.s.uBidiLevel, 1);
    EXPECT_EQ(items[2].a.s.uBidiLevel, 2);
    EXPECT_NE(items[0].a.eScript, items[1].a.eScript);
    EXPECT_NE(items[0].a.eScript, SCRIPT_UNDEFINED);

    // Digits, a blank and a mark belong to no script of their own, so they stay together as one
    // item with the undefined script.
    ASSERT_EQ(ScriptItemize(u"12 !", 4, 7, nullptr, nullptr, items, &count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(items[0].a.eScript, SCRIPT_UNDEFINED);
    EXPECT_EQ(items[1].iCharPos, 4);

    // The text needs three items, so a limit of 2 is too small.
    EXPECT_EQ(ScriptItemize(text.data(), int(text.size()), 2, nullptr, nullptr, items, &count),
              E_OUTOFMEMORY);
    EXPECT_EQ(ScriptItemize(text.data(), 0, 7, nullptr, nullptr, items, &count), E_INVALIDARG);
    EXPECT_EQ(ScriptItemize(nullptr, 3, 7, nullptr, nullptr, items, &count), E_INVALIDARG);
}

TEST(UniscribeLayout, ReversesRightToLeftRunsFromTheHighestLevel) {
    // For levels 1, 2, 2, 1 the runs of level 2 are turned first, giving 0, 2, 1, 3; then
    // everything from level 1 up is turned, giving 3, 1, 2, 0.
    const struct {
        std::vector<BYTE> levels;
        std::vector<int> visual;
    } cases[] = {
        {{0, 1, 1, 0}, {0, 2, 1, 3}},
        {{1, 2, 2, 1}, {3, 1, 2, 0}},
        {{0, 0}, {0, 1}},
    };
    for (const auto& c : cases) {
        std::vector<int> visual(c.levels.size()), logical(c.levels.size());
        ASSERT_EQ(
            ScriptLayout(int(c.levels.size()), c.levels.data(), visual.data(), logical.data()),
            S_OK);
        EXPECT_EQ(visual, c.visual);
        // The two outputs are inverses: visual[v] names the run shown at place v, and logical[] of
        // that run must lead back to v.
        for (size_t v = 0; v < visual.size(); ++v)
            EXPECT_EQ(logical[size_t(visual[v])], int(v));
    }
}

TEST_F(UniscribeItems, ShapesKernedLatinAndMeasuresCarets) {
    canvas.UseFont(u"DejaVu Sans", -40);
    Shaped pair = ShapeOne(canvas.Dc(), &cache, u"AV", false);
    ASSERT_EQ(pair.result, S_OK);
    ASSERT_EQ(pair.glyphs.size(), 2u);
    EXPECT_EQ(pair.clusters, (std::vector<WORD>{0, 1}));
    EXPECT_TRUE(pair.attributes[0].fClusterStart && pair.attributes[1].fClusterStart);
    // Each letter is measured alone, so the sum of the two widths contains no kerning between
    // them.
    SIZE a{}, v{};
    GetTextExtentPoint32W(canvas.Dc(), u"A", 1, &a);
    GetTextExtentPoint32W(canvas.Dc(), u"V", 1, &v);
    EXPECT_LT(pair.Width(), a.cx + v.cx);  // kerned
    // abcB is unsigned while abcA and abcC may be negative, hence the cast before adding.
    EXPECT_EQ(int(pair.abc.abcA + int(pair.abc.abcB) + pair.abc.abcC), pair.Width());
    EXPECT_EQ(pair.CaretX(0, false), 0);
    EXPECT_EQ(pair.CaretX(0, true), pair.advances[0]);
    EXPECT_EQ(pair.CaretX(1, true), pair.Width());
    EXPECT_EQ(pair.CaretX(2, true), pair.Width());  // past the item: its far end

    TEXTMETRICW metrics{};
    GetTextMetricsW(canvas.Dc(), &metrics);
    LONG height = 0;
    // With a null DC the height can only come from the cache that shaping filled. Once the cache
    // is freed, the same call has nothing to go by and answers E_PENDING, asking for a DC.
    EXPECT_EQ(ScriptCacheGetHeight(nullptr, &cache, &height), S_OK);
    EXPECT_EQ(height, metrics.tmHeight);
    EXPECT_EQ(ScriptFreeCache(&cache), S_OK);
    EXPECT_EQ(cache, nullptr);
    EXPECT_EQ(ScriptCacheGetHeight(nullptr, &cache, &height), E_PENDING);
}

TEST_F(UniscribeItems, RightToLeftGlyphsRunInVisualOrder) {
    canvas.UseFont(u"Noto Sans Arabic", -40);
    const std::u16string word = u"\u0633\u0644\u0627\u0645";
    Shaped shaped = ShapeOne(canvas.Dc(), &cache, word, true);
    ASSERT_EQ(shaped.result, S_OK);
    EXPECT_TRUE(shaped.analysis.fRTL);
    // Clusters decrease through the word; the first character leads at the right end.
    EXPECT_GT(shaped.clusters.front(), shaped.clusters.back());
    // In a right-to-left item the leading edge of the first character is the right end, so x
    // equals the full width; the trailing edge of the last one is 0.
    EXPECT_EQ(shaped.CaretX(0, false), shaped.Width());
    EXPECT_GT(shaped.CaretX(0, false), shaped.CaretX(1, false));
    EXPECT_EQ(shaped.CaretX(3, true), 0);
    // The cluster value is an index into the glyphs, so the attributes are reached through it and
    // not by the character's position.
    EXPECT_TRUE(shaped.attributes[shaped.clusters[0]].fClusterStart);
}

TEST_F(UniscribeItems, MissingGlyphsFailComplexScriptsAndGiveDefaultGlyphsToSimpleOnes) {
    canvas.UseFont(u"Arial", -20);
    // A complex script that the font lacks fails as a whole, which tells the caller to try another
    // font.
    EXPECT_EQ(ShapeOne(canvas.Dc(), &cache, u"\u0B95\u0BCA", false).result,
              USP_E_SCRIPT_NOT_IN_FONT);  // Tamil
    Shaped han = ShapeOne(canvas.Dc(), &cache, u"\u4E00", false);
    // The Han character needs no complex shaping, so shaping succeeds and yields the font's
    // default glyph in its place.
    ASSERT_EQ(han.result, S_OK);
    SCRIPT_FONTPROPERTIES properties{};
    // The caller must fill in the size before the call; 4 is too small for the 16-byte record and
    // is refused below.
    properties.cBytes = sizeof(properties);
    ASSERT_EQ(ScriptGetFontProperties(canvas.Dc(), &cache, &properties), S_OK);
    EXPECT_EQ(han.glyphs, (std::vector<WORD>{properties.wgDefault}));
    EXPECT_NE(properties.wgBlank, properties.wgDefault);
    properties.cBytes = 4;
    EXPECT_EQ(ScriptGetFontProperties(canvas.Dc(), &cache, &properties), E_INVALIDARG);
}

TEST_F(UniscribeItems, ThaiSaraAmGivesMoreGlyphsThanCharacters) {
    canvas.UseFont(u"Noto Sans Thai", -40);
    // The second character, sara am, splits into a mark above the consonant and a vowel after it,
    // so two characters give at least three glyphs.
    Shaped shaped = ShapeOne(canvas.Dc(), &cache, u"\u0E01\u0E33", false);
    ASSERT_EQ(shaped.result, S_OK);
    EXPECT_GT(shaped.glyphs.size(), 2u);
    // Glyph 0 is the missing glyph, so none of the parts may be absent from the font.
    for (WORD glyph : shaped.glyphs)
        EXPECT_NE(glyph, 0);
}

TEST_F(UniscribeItems, TextOutDrawsTheGlyphsWhereGdiDrawsTheText) {
    // Plain letters, and a combining mark placed by its offset (whole pixels here: a few edge
    // pixels may differ from GDI's fractional placement).
    const struct {
        std::u16string text;
        int tolerance;
    } cases[] = {{u"Ink", 0}, {u"q\u0301x", 4}};
    for (const auto& [text, tolerance] : cases) {
        // GDI draws the text itself on a second canvas of the same size, with the same font and
        // position, as the picture to match.
        CTextCanvas reference(200, 60);
        reference.UseFont(u"DejaVu Sans", -40);
        SetBkMode(reference.Dc(), TRANSPARENT);
        // Makes y = 45 the baseline on both canvases, so the glyphs stand at the same height.
        SetTextAlign(reference.Dc(), TA_BASELINE);
        ExtTextOutW(reference.Dc(), 10, 45, 0, nullptr, text.data(), UINT(text.size()), nullptr);

        canvas.Clear(RGB(255, 255, 255));
        canvas.UseFont(u"DejaVu Sans", -40);
        SetBkMode(canvas.Dc(), TRANSPARENT);
        SetTextAlign(canvas.Dc(), TA_BASELINE);
        // UseFont has just replaced the font, and the cache may hold data of the one before, so it
        // is emptied before shaping again.
        ScriptFreeCache(&cache);
        Shaped shaped = ShapeOne(canvas.Dc(), &cache, text, false);
        ASSERT_EQ(shaped.result, S_OK);
        // The null between advances and offsets means no justification, so the glyphs keep the
        // advances that placing gave them.
        ASSERT_EQ(ScriptTextOut(canvas.Dc(), &cache, 10, 45, 0, nullptr, &shaped.analysis, nullptr,
                                0, shaped.glyphs.data(), int(shaped.glyphs.size()),
                                shaped.advances.data(), nullptr, shaped.offsets.data()),
                  S_OK);
        // Two blank canvases would match each other, so there must be ink before the comparison
        // means anything.
        EXPECT_FALSE(canvas.Ink().Empty());
        EXPECT_EQ(canvas.Ink().left, reference.Ink().left);
        EXPECT_EQ(canvas.Ink().right, reference.Ink().right);
        EXPECT_EQ(canvas.Ink().top, reference.Ink().top);
        int differing = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                differing += canvas.Pixel(x, y) != reference.Pixel(x, y);
        EXPECT_LE(differing, tolerance) << text.size();
    }
}

void RecordFace(const LOGFONTW* logFont, void* context) {
    // The watcher passes its context back untyped. The name is copied into a string, so it does
    // not depend on the LOGFONTW after the call.
    static_cast<std::vector<std::u16string>*>(context)->push_back(logFont->lfFaceName);
}

TEST(FontCreationWatcher, SeesEveryFontMadeUntilRemoved) {
    std::vector<std::u16string> faces;
    QxWatchFontCreation(&RecordFace, &faces);
    LOGFONTW logFont{};
    // The rest of the structure is zero, so the one letter is a terminated name.
    logFont.lfFaceName[0] = u'Q';
    HFONT font = CreateFontIndirectW(&logFont);
    // Null removes the watcher. This must happen before `faces` goes out of scope, since the
    // watcher holds its address. The second font is made afterwards, so "Q" is recorded once and
    // not twice.
    QxWatchFontCreation(nullptr, nullptr);
    HFONT other = CreateFontIndirectW(&logFont);
    EXPECT_NE(font, nullptr);
    EXPECT_EQ(faces, (std::vector<std::u16string>{u"Q"}));
    DeleteObject(font);
    DeleteObject(other);
}

}  // namespace
