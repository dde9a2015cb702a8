// Shaping: bidirectional order, fallback faces, combining marks and complex scripts.
#include <gtest/gtest.h>

#include "platform/fonts/text_shaper.h"

namespace qx::fonts {
namespace {

std::shared_ptr<const CFont> Arial(int height = -20) {
    FontRequest request;
    request.face = u"Arial";
    request.height = height;
    return CFont::pGet(request);
}

std::vector<uint32_t> Clusters(const ShapedText& shaped) {
    std::vector<uint32_t> clusters;
    for (const ShapedGlyph& glyph : shaped.glyphs)
        clusters.push_back(glyph.cluster);
    return clusters;
}

TEST(FontsShaping, LatinIsOneGlyphPerCharacterInOrder) {
    auto font = Arial();
    ShapedText shaped = ShapeText(*font, u"office", {});
    // No ligature for "ffi" on GDI's path.
    EXPECT_EQ(Clusters(shaped), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(shaped.hasRightToLeft);
    int sum = 0;
    for (int advance : shaped.unitAdvances)
        sum += advance;
    EXPECT_EQ(sum, shaped.width);
    for (const ShapedGlyph& glyph : shaped.glyphs)
        EXPECT_EQ(glyph.font, &font->Primary());
}

TEST(FontsShaping, HebrewIsDrawnRightToLeft) {
    auto font = Arial();
    // "abc " then three Hebrew letters: the Hebrew run is reversed on screen.
    ShapedText shaped = ShapeText(*font, u"abc \u05D0\u05D1\u05D2", {});
    EXPECT_TRUE(shaped.hasRightToLeft);
    EXPECT_EQ(Clusters(shaped), (std::vector<uint32_t>{0, 1, 2, 3, 6, 5, 4}));
    EXPECT_EQ(shaped.levels[4], 1);
    EXPECT_EQ(shaped.levels[0], 0);
    for (const ShapedGlyph& glyph : shaped.glyphs)
        EXPECT_NE(glyph.glyph, 0u);
}

TEST(FontsShaping, RightToLeftReadingReordersRuns) {
    auto font = Arial();
    ShapeOptions rtl;
    rtl.rightToLeft = true;
    // A left-to-right word inside a right-to-left paragraph keeps its own order, and the
    // paragraph's runs go from right to left.
    ShapedText shaped = ShapeText(*font, u"\u05D0\u05D1 abc", rtl);
    EXPECT_EQ(Clusters(shaped), (std::vector<uint32_t>{3, 4, 5, 2, 1, 0}));
    // Neutral punctuation at the end of a right-to-left paragraph goes to the left.
    ShapedText punct = ShapeText(*font, u"abc!", rtl);
    EXPECT_EQ(Clusters(punct), (std::vector<uint32_t>{3, 0, 1, 2}));
}

TEST(FontsShaping, ArabicJoinsAndMirrors) {
    auto font = Arial();
    // Lam + alef forms one ligature glyph in Arabic faces; the letters join.
    ShapedText lamAlef = ShapeText(*font, u"\u0644\u0627", {});
    EXPECT_EQ(lamAlef.glyphs.size(), 1u);
    EXPECT_EQ(lamAlef.unitAdvances[1], 0);
    EXPECT_NE(lamAlef.glyphs[0].font, &font->Primary());  // from a face with Arabic
    ShapedText isolated = ShapeText(*font, u"\u0628", {});
    ShapedText joined = ShapeText(*font, u"\u0628\u0628\u0628", {});
    ASSERT_EQ(joined.glyphs.size(), 3u);
    EXPECT_NE(joined.glyphs[1].glyph, isolated.glyphs[0].glyph);  // medial form
}

TEST(FontsShaping, CombiningMarksStayOnTheirBase) {
    auto font = Arial();
    ShapedText shaped = ShapeText(*font, u"e\u0301x", {});
    ShapedText plain = ShapeText(*font, u"ex", {});
    // The accent adds no width (or is composed into one glyph).
    EXPECT_EQ(shaped.width, plain.width);
    EXPECT_EQ(shaped.unitAdvances[1], 0);
}

TEST(FontsShaping, ComplexScriptsUseFallbackFaces) {
    auto font = Arial();
    const std::u16string_view samples[] = {u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35",
                                           u"\u0928\u092E\u0938\u094D\u0924\u0947", u"\u4E2D\u6587",
                                           u"\u3053\u3093\u306B\u3061\u306F"};
    for (std::u16string_view text : samples) {
        ShapedText shaped = ShapeText(*font, text, {});
        ASSERT_FALSE(shaped.glyphs.empty());
        EXPECT_GT(shaped.width, 0);
        for (const ShapedGlyph& glyph : shaped.glyphs) {
            EXPECT_NE(glyph.glyph, 0u) << "missing glyph";
            EXPECT_NE(glyph.font, &font->Primary());
        }
    }
    // Devanagari conjunct: fewer glyphs than characters.
    ShapedText conjunct = ShapeText(*font, u"\u0938\u094D\u0924", {});
    EXPECT_LT(conjunct.glyphs.size(), 3u);
}

TEST(FontsShaping, SurrogatePairsAreOneCharacter) {
    auto font = Arial();
    ShapedText shaped = ShapeText(*font, u"a\U0001F600b", {});
    ASSERT_EQ(shaped.unitAdvances.size(), 4u);
    EXPECT_EQ(shaped.unitAdvances[2], 0);
    EXPECT_EQ(Clusters(shaped).front(), 0u);
    EXPECT_EQ(Clusters(shaped).back(), 3u);
}

}  // namespace
}  // namespace qx::fonts
