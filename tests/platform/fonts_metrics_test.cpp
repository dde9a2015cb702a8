// Metrics in GDI's units: height semantics, consistency of ascent, descent and advances.
#include <gtest/gtest.h>

#include <thread>

#include "platform/fonts/font.h"
#include "platform/fonts/text_shaper.h"

namespace qx::fonts {
namespace {

// Checks font metrics, text extents and glyph shapes against GDI's conventions. Each test gets a
// font from CFont::pGet, which hands out shared fonts for equal requests, and then reads its
// metrics, shapes text with it or asks its primary face for glyphs. The expected values are mostly
// relations between results, such as ascent plus descent equalling height; exact numbers appear
// where the design units of the face or a size limit fix them.
std::shared_ptr<const CFont> Font(std::u16string face, int height, int weight = 400) {
    FontRequest request;
    request.face = std::move(face);
    request.height = height;
    request.weight = weight;
    return CFont::pGet(request);
}

// Uses default shaping options, so this is the plain width without kerning.
int Extent(const CFont& font, std::u16string_view text) {
    return ShapeText(font, text, ShapeOptions()).width;
}

TEST(FontsMetrics, NegativeHeightIsTheEmAndPositiveTheCell) {
    for (const char16_t* face : {u"Arial", u"Times New Roman", u"Courier New", u"Tahoma"}) {
        for (int size : {8, 11, 13, 16, 20, 33, 72}) {
            auto em = Font(face, -size);
            ASSERT_TRUE(em);
            const FontMetrics& m = em->Metrics();
            EXPECT_EQ(m.emHeight, size);
            EXPECT_EQ(m.ascent + m.descent, m.height);
            // Internal leading is the part of the cell beyond the em, so for a negative height it
            // is the cell height less the requested size.
            EXPECT_EQ(m.internalLeading, m.height - size);
            EXPECT_GE(m.height, size);

            auto cell = Font(face, size);
            const FontMetrics& c = cell->Metrics();
            EXPECT_EQ(c.height, size);
            EXPECT_EQ(c.ascent + c.descent, size);
            EXPECT_LE(c.emHeight, size);
        }
    }
    // Absurd sizes are bounded, not overflowed.
    EXPECT_EQ(Font(u"Arial", INT32_MIN)->Metrics().emHeight, 4096);
    EXPECT_EQ(Font(u"Arial", INT32_MAX)->Metrics().height, 4096);
    // The default size is a cell of 16 pixels.
    EXPECT_EQ(Font(u"Arial", 0)->Metrics().height, kDefaultCellHeight);
}

TEST(FontsMetrics, LiberationSansMatchesArialProportions) {
    // Arial's design: win ascent 1854, win descent 434 of 2048 units.
    const FontMetrics& m = Font(u"Arial", -2048)->Metrics();
    // At an em of 2048 pixels one pixel equals one design unit, so the values appear unscaled.
    EXPECT_EQ(m.ascent, 1854);
    EXPECT_EQ(m.descent, 434);
    const FontMetrics& s = Font(u"Arial", -16)->Metrics();
    EXPECT_EQ(s.ascent, 14);  // 14.48
    EXPECT_EQ(s.descent, 3);  // 3.39
    // The sum of the rounded parts, 14 + 3. Rounding the unrounded sum, 2288 * 16 / 2048 = 17.875,
    // would give 18 and break ascent + descent = height.
    EXPECT_EQ(s.height, 17);
    EXPECT_EQ(s.weight, 400);
    EXPECT_EQ(s.charSet, kAnsiCharset);
    EXPECT_EQ(s.pitchAndFamily & 0xF0, FF_SWISS);
    // The flag reads the opposite way to its name: set for variable pitch, clear for fixed pitch
    // as in the next check.
    EXPECT_EQ(s.pitchAndFamily & kTmpfFixedPitch, kTmpfFixedPitch);  // variable pitch
    EXPECT_EQ(Font(u"Courier New", -16)->Metrics().pitchAndFamily & kTmpfFixedPitch, 0);
    EXPECT_EQ(Font(u"Arial", -16, 700)->Metrics().weight, 700);
}

TEST(FontsMetrics, ExtentsAddUpWithoutKerning) {
    auto font = Font(u"Arial", -20);
    // "AV" and "To" kern in Arial's metrics; GDI does not kern by default.
    for (std::u16string_view pair : {u"ab", u"AV", u"To", u"fi", u"WA"}) {
        EXPECT_EQ(Extent(*font, pair),
                  Extent(*font, pair.substr(0, 1)) + Extent(*font, pair.substr(1, 1)))
            << char(pair[0]) << char(pair[1]);
    }
    ShapeOptions kerned;
    kerned.kerning = true;
    // Shows that the face does have kerning for this pair, so the equal sums above mean it was
    // left out and not that it was absent.
    EXPECT_LT(ShapeText(*font, u"AV", kerned).width, Extent(*font, u"AV"));
    // Whole-pixel advances that match the glyph metrics.
    uint32_t glyph = font->Primary().nGlyphIndex(U'a');
    EXPECT_EQ(Extent(*font, u"a"), font->Primary().nAdvance(glyph));
    EXPECT_EQ(Extent(*font, u""), 0);
    // Monospaced: every advance is the average width.
    auto mono = Font(u"Courier New", -20);
    EXPECT_EQ(Extent(*mono, u"iiii"), Extent(*mono, u"WWWW"));
    EXPECT_EQ(Extent(*mono, u"i"), mono->Metrics().aveCharWidth);
}

TEST(FontsMetrics, WidthStretchesTheFace) {
    FontRequest request;
    request.face = u"Arial";
    request.height = -20;
    auto natural = CFont::pGet(request);
    // A requested width is an average character width, so twice the natural one stretches the face
    // horizontally while the height stays.
    request.width = natural->Metrics().aveCharWidth * 2;
    auto wide = CFont::pGet(request);
    EXPECT_EQ(wide->Metrics().aveCharWidth, request.width);
    EXPECT_EQ(wide->Metrics().height, natural->Metrics().height);
    int narrowWidth = Extent(*natural, u"mmmm"), wideWidth = Extent(*wide, u"mmmm");
    // Advances are whole pixels, so the tolerance allows one pixel of rounding for each of the
    // four letters.
    EXPECT_NEAR(wideWidth, 2 * narrowWidth, 4);
}

TEST(FontsMetrics, CacheSharesFontsAcrossThreads) {
    FontRequest request;
    request.face = u"Times New Roman";
    request.height = -18;
    auto first = CFont::pGet(request);
    std::vector<std::thread> threads;
    std::vector<int> widths(8, 0);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference, which holds because the threads are joined before those locals go away, and
        // each thread writes only its own element of widths.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                auto font = CFont::pGet(request);
                widths[t] = ShapeText(*font, u"Hello, world \u05E9\u05DC\u05D5\u05DD", {}).width;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Compares pointers: the cache must return the same object, not an equal one. first keeps that
    // object alive throughout.
    EXPECT_EQ(CFont::pGet(request), first);
    for (int width : widths)
        EXPECT_EQ(width, widths[0]);
    EXPECT_GT(widths[0], 0);
}

TEST(FontsMetrics, OutlinesAndRenderedGlyphs) {
    auto font = Font(u"Arial", -32);
    uint32_t glyph = font->Primary().nGlyphIndex(U'O');
    GlyphOutline outline;
    ASSERT_TRUE(font->Primary().bOutline(glyph, &outline));
    ASSERT_FALSE(outline.empty());
    EXPECT_EQ(outline.front().kind, OutlineCommand::kMoveTo);
    EXPECT_EQ(outline.back().kind, OutlineCommand::kClose);
    // "O" has an outer and an inner contour, above the baseline (negative y).
    int contours = 0;
    double top = 0;
    for (const OutlineCommand& command : outline) {
        if (command.kind == OutlineCommand::kMoveTo) ++contours;
        // y grows downwards, so the highest point is the minimum. Only the first point of each
        // command is looked at, which is enough for the rough bound below.
        if (command.kind != OutlineCommand::kClose) top = std::min(top, command.points[0].y);
    }
    EXPECT_EQ(contours, 2);
    EXPECT_LT(top, -20);

    GlyphMetrics metrics = font->Primary().Metrics(glyph);
    GlyphBitmap mono, smooth;
    // The second argument selects smoothing: false must give coverage of 0 or 255 only, true must
    // give some values in between.
    ASSERT_TRUE(font->Primary().bRender(glyph, false, {}, 0, 0, &mono));
    ASSERT_TRUE(font->Primary().bRender(glyph, true, {}, 0, 0, &smooth));
    // One-bit glyphs are hinted for that target: their box may differ by a pixel or two.
    EXPECT_NEAR(mono.width, metrics.width, 2);
    EXPECT_NEAR(mono.height, metrics.height, 2);
    EXPECT_NEAR(mono.top, metrics.top, 2);
    for (unsigned char value : mono.coverage)
        EXPECT_TRUE(value == 0 || value == 255);
    bool partial = false;
    for (unsigned char value : smooth.coverage)
        partial = partial || (value > 0 && value < 255);
    EXPECT_TRUE(partial);
    // A quarter turn counter-clockwise swaps the box.
    GlyphBitmap turned;
    GlyphTransform quarter{0, 1, -1, 0};
    ASSERT_TRUE(
        font->Primary().bRender(font->Primary().nGlyphIndex(U'l'), true, quarter, 0, 0, &turned));
    GlyphMetrics l = font->Primary().Metrics(font->Primary().nGlyphIndex(U'l'));
    // An upright "l" is tall and narrow, so after a quarter turn its width must be the larger side
    // and close to the old height.
    EXPECT_GT(turned.width, turned.height);
    EXPECT_NEAR(turned.width, l.height, 2);
}

}  // namespace
}  // namespace qx::fonts
