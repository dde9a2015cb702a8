// GDI+ strings: string formats, measuring (advances, wrap, trailing spaces, fitted counts,
// hot-key prefixes) and drawing (alignment, clipping, antialiasing, transforms, underlines).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gdiplus_test_support.h"
#include "platform/fonts/font.h"
#include "platform/fonts/text_shaper.h"
#include "platform/win32/ntdll.h"

namespace {

using qx::test::GdiplusTest;
using qx::test::GpCanvas;

// Sets up what the string tests share: a 12-point font, the generic typographic format and an
// opaque black brush, all made after the base fixture has started GDI+. The tests work in two
// ways. Some pass text through Measure and compare widths, line counts and fitted counts; others
// draw on a canvas cleared to transparent and let InkOf reduce the pixels to a bounding box.
// Variants of the format come from Clone, so that the shared one keeps its flags for the next
// test.
class GdiplusStrings : public GdiplusTest {
protected:
    void SetUp() override {
        // Must come first: the calls below need GDI+ to be running.
        GdiplusTest::SetUp();
        GpFontFamily* family = nullptr;
        ASSERT_EQ(GdipCreateFontFamilyFromName(u"Liberation Sans", nullptr, &family), Ok);
        ASSERT_EQ(GdipCreateFont(family, 12.0f, FontStyleRegular, UnitPoint, &font_), Ok);
        // The font stays usable without the family object it was made from, so the family is
        // released here.
        GdipDeleteFontFamily(family);
        ASSERT_EQ(GdipStringFormatGetGenericTypographic(&typographic_), Ok);
        // The create call writes a solid fill pointer, while the field holds the general brush
        // type that drawing takes; hence the detour through a local.
        GpSolidFill* fill = nullptr;
        ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &fill), Ok);
        black_ = fill;
    }
    // Releases the brush and the font before the base class shuts GDI+ down. The typographic
    // format is left out because it is the library's shared object and not this fixture's.
    void TearDown() override {
        GdipDeleteBrush(black_);
        GdipDeleteFont(font_);
        GdiplusTest::TearDown();
    }

    // A length of -1 means the text ends at its terminator. A zero width or height in the layout
    // sets no limit in that direction. The status is checked with EXPECT because a fatal assertion
    // cannot be used in a function that returns a value.
    GpRectF Measure(const GpCanvas& canvas, const std::u16string& text, GpRectF layout,
                    const GpStringFormat* format, INT* fitted = nullptr, INT* lines = nullptr) {
        GpRectF box{};
        EXPECT_EQ(GdipMeasureString(canvas.G(), text.c_str(), -1, font_, &layout, format, &box,
                                    fitted, lines),
                  Ok);
        return box;
    }
    // Copies the shared format and adds flags to those it already has, so a clone keeps the line
    // limit and no-clip behaviour. The caller deletes the result.
    GpStringFormat* Clone(INT addFlags) {
        GpStringFormat* f = nullptr;
        EXPECT_EQ(GdipCloneStringFormat(typographic_, &f), Ok);
        INT flags = 0;
        GdipGetStringFormatFlags(f, &flags);
        GdipSetStringFormatFlags(f, flags | addFlags);
        return f;
    }

    GpFont* font_ = nullptr;
    // Shared by the whole library; change a Clone of it, not this one.
    GpStringFormat* typographic_ = nullptr;
    GpBrush* black_ = nullptr;
};

// The ink's columns and rows: pixels with any alpha on a transparent canvas.
struct Ink {
    // The first ink pixel replaces all four start values through min and max. With no ink, right
    // stays at -1, which is what Any looks for.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool partial = false;  // some pixel neither empty nor opaque
    bool Any() const { return right >= 0; }
};
// Needs a canvas cleared to transparent: on an opaque background every pixel has alpha and would
// count as ink. The caller passes the size because the canvas does not expose it.
Ink InkOf(const GpCanvas& canvas, int width, int height) {
    Ink ink;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int alpha = qx::test::Channel(canvas.At(x, y), 24);
            if (alpha == 0) continue;
            if (alpha != 255) ink.partial = true;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

TEST_F(GdiplusStrings, NullArgumentsAndTheSharedFormat) {
    GpCanvas canvas(8, 8);
    const GpRectF layout{0, 0, 0, 0};
    GpRectF box{};
    EXPECT_EQ(
        GdipMeasureString(canvas.G(), u"a", -1, nullptr, &layout, nullptr, &box, nullptr, nullptr),
        InvalidParameter);
    EXPECT_EQ(
        GdipMeasureString(canvas.G(), nullptr, -1, font_, &layout, nullptr, &box, nullptr, nullptr),
        InvalidParameter);
    EXPECT_EQ(GdipDrawString(canvas.G(), u"a", -1, nullptr, &layout, nullptr, black_),
              InvalidParameter);
    EXPECT_EQ(GdipDrawString(canvas.G(), nullptr, -1, font_, &layout, nullptr, black_),
              InvalidParameter);
    INT flags = 0;
    ASSERT_EQ(GdipGetStringFormatFlags(typographic_, &flags), Ok);
    EXPECT_EQ(flags, StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit |
                         StringFormatFlagsNoClip);
    // Deleting the generic format leaves it usable; a clone is its own object.
    EXPECT_EQ(GdipDeleteStringFormat(typographic_), Ok);
    GpStringFormat* again = nullptr;
    ASSERT_EQ(GdipStringFormatGetGenericTypographic(&again), Ok);
    // The same pointer comes back, which shows that the format is one shared object that a delete
    // does not destroy.
    EXPECT_EQ(again, typographic_);
    GpStringFormat* clone = Clone(StringFormatFlagsNoWrap);
    EXPECT_NE(clone, typographic_);
    GdipGetStringFormatFlags(typographic_, &flags);
    EXPECT_EQ(flags & StringFormatFlagsNoWrap, 0);
    // Alignments and hot-key modes both run from 0 to 2, so 3 is the first value past the end.
    EXPECT_EQ(GdipSetStringFormatAlign(clone, static_cast<StringAlignment>(3)), InvalidParameter);
    EXPECT_EQ(GdipSetStringFormatHotkeyPrefix(clone, 3), InvalidParameter);
    EXPECT_EQ(GdipDeleteStringFormat(clone), Ok);
}

TEST_F(GdiplusStrings, TypographicWidthIsTheSumOfTheShapedAdvances) {
    GpCanvas canvas(8, 8);
    qx::fonts::FontRequest request;
    request.face = u"Liberation Sans";
    // A negative height asks for the em size and not the cell height: 12 * 96 / 72 = 16, the same
    // size as the fixture's font.
    request.height = -16;  // 12 points at 96 dpi
    request.quality = qx::fonts::kAntialiasedQuality;
    auto font = qx::fonts::CFont::pGet(request);
    ASSERT_TRUE(font);
    // The samples include letter pairs that kerning may tighten and an f and i that may join,
    // where adding up widths of single letters could differ from the shaped run.
    for (const std::u16string text : {u"Hello, world", u"AVAWAY", u"fi", u"i"}) {
        const int advances = qx::fonts::ShapeText(*font, text, {}).width;
        INT fitted = 0, lines = 0;
        // A layout origin away from zero shows that the box starts at the caller's origin, while
        // the zero size leaves the width unlimited.
        const GpRectF box = Measure(canvas, text, {5, 7, 0, 0}, typographic_, &fitted, &lines);
        EXPECT_FLOAT_EQ(box.Width, float(advances)) << std::string(text.begin(), text.end());
        EXPECT_FLOAT_EQ(box.X, 5.0f);
        EXPECT_FLOAT_EQ(box.Y, 7.0f);
        EXPECT_EQ(fitted, INT(text.size()));
        EXPECT_EQ(lines, 1);
        // The default format pads a sixth of an em on either side.
        const GpRectF padded = Measure(canvas, text, {0, 0, 0, 0}, nullptr);
        // One sixth of the 16-pixel em is 2.67 on each side, together 16 / 3 = 5.33.
        EXPECT_NEAR(padded.Width, advances + 16.0 / 3, 1e-3);
    }
    EXPECT_FLOAT_EQ(Measure(canvas, u"", {0, 0, 0, 0}, typographic_).Width, 0.0f);
}

TEST_F(GdiplusStrings, WrapTrailingSpacesAndFittedCounts) {
    GpCanvas canvas(8, 8);
    // Sizes are taken from the font itself and not written as numbers, so the widths and heights
    // below follow from them.
    const float word = Measure(canvas, u"abc", {0, 0, 0, 0}, typographic_).Width;
    const float line = Measure(canvas, u"abc", {0, 0, 0, 0}, typographic_).Height;
    INT fitted = 0, lines = 0;
    GpRectF box =
        Measure(canvas, u"abc abc abc", {0, 0, word + 2, 0}, typographic_, &fitted, &lines);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(fitted, 11);
    EXPECT_FLOAT_EQ(box.Width, word);  // the breaking spaces hang
    EXPECT_FLOAT_EQ(box.Height, 3 * line);
    // Line limit: only whole lines in the height, and the fitted count stops after them.
    box = Measure(canvas, u"abc abc abc", {0, 0, word + 2, line * 2.5f}, typographic_, &fitted,
                  &lines);
    // A height of 2.5 lines holds two whole ones. They use up "abc abc ", which is 8 characters
    // with the space at the second break.
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(fitted, 8);
    GpStringFormat* noWrap = Clone(StringFormatFlagsNoWrap);
    Measure(canvas, u"abc abc abc", {0, 0, word + 2, 0}, noWrap, &fitted, &lines);
    EXPECT_EQ(lines, 1);
    // A word longer than the line breaks between characters; line breaks in the text count.
    Measure(canvas, u"abcabc", {0, 0, word + 2, 0}, typographic_, &fitted, &lines);
    // "abcabc" splits into two halves, each as wide as the word that the layout was sized for.
    EXPECT_EQ(lines, 2);
    Measure(canvas, u"a\r\nb\nc", {0, 0, 0, 0}, typographic_, &fitted, &lines);
    // The carriage return and line feed make one break together, giving three lines, yet both
    // count among the 6 fitted characters.
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(fitted, 6);
    // Trailing spaces are measured only with the flag.
    EXPECT_FLOAT_EQ(Measure(canvas, u"abc  ", {0, 0, 0, 0}, typographic_).Width, word);
    GpStringFormat* spaces = Clone(StringFormatFlagsMeasureTrailingSpaces);
    // Only a lower bound: two spaces at this size are together wider than 4 pixels.
    EXPECT_GT(Measure(canvas, u"abc  ", {0, 0, 0, 0}, spaces).Width, word + 4);
    GdipDeleteStringFormat(noWrap);
    GdipDeleteStringFormat(spaces);
}

TEST_F(GdiplusStrings, HotkeyPrefixes) {
    GpCanvas canvas(60, 30, PixelFormat32bppARGB, 0);
    GpStringFormat* show = Clone(0);
    ASSERT_EQ(GdipSetStringFormatHotkeyPrefix(show, HotkeyPrefixShow), Ok);
    // The typographic format does not treat the ampersand specially, so this is the width with one
    // visible "&". In the show mode, "&&" must come out the same.
    const float plain = Measure(canvas, u"a&b", {0, 0, 0, 0}, typographic_).Width;
    EXPECT_FLOAT_EQ(Measure(canvas, u"a&&b", {0, 0, 0, 0}, show).Width, plain);
    EXPECT_FLOAT_EQ(Measure(canvas, u"&x", {0, 0, 0, 0}, show).Width,
                    Measure(canvas, u"x", {0, 0, 0, 0}, typographic_).Width);
    INT fitted = 0;
    Measure(canvas, u"&x", {0, 0, 0, 0}, show, &fitted);
    // The ampersand takes no width, but the caller needs an index into its own string, so both
    // characters count.
    EXPECT_EQ(fitted, 2);  // counted in the caller's text
    // "&x" underlines the x: ink a row or two below the baseline, which "x" alone leaves empty.
    const GpRectF layout{2, 2, 0, 0};
    ASSERT_EQ(GdipDrawString(canvas.G(), u"x", -1, font_, &layout, show, black_), Ok);
    const Ink bare = InkOf(canvas, 60, 30);
    GdipGraphicsClear(canvas.G(), 0);
    ASSERT_EQ(GdipDrawString(canvas.G(), u"&x", -1, font_, &layout, show, black_), Ok);
    const Ink marked = InkOf(canvas, 60, 30);
    ASSERT_TRUE(bare.Any());
    // The letter x has no descender, so a lower bottom edge can only be the underline. The
    // unchanged top shows that the letter itself did not move.
    EXPECT_GT(marked.bottom, bare.bottom);
    EXPECT_EQ(marked.top, bare.top);
    GdipDeleteStringFormat(show);
}

TEST_F(GdiplusStrings, DrawnTextIsAntialiasedByHintAndPlacedByAlignment) {
    const GpRectF layout{10, 5, 180, 30};
    GpCanvas canvas(200, 40, PixelFormat32bppARGB, 0);
    ASSERT_EQ(GdipDrawString(canvas.G(), u"Hamburg", -1, font_, &layout, typographic_, black_), Ok);
    const Ink near = InkOf(canvas, 200, 40);
    ASSERT_TRUE(near.Any());
    EXPECT_TRUE(near.partial);  // system default: greyscale antialiased
    // The tolerance covers the blank margin that a glyph may have before its first ink.
    EXPECT_NEAR(near.left, 10, 2);
    EXPECT_GE(near.top, 5);
    const float width = Measure(canvas, u"Hamburg", {0, 0, 0, 0}, typographic_).Width;

    struct Case {
        StringAlignment align;
        double right;
    };
    // The layout runs from 10 to 190. Far alignment ends at 190; centred text ends half its width
    // past the middle, 10 + 180 / 2 = 100.
    for (const Case& c :
         {Case{StringAlignmentFar, 190.0}, Case{StringAlignmentCenter, 100.0 + width / 2}}) {
        GpStringFormat* f = Clone(0);
        GdipSetStringFormatAlign(f, c.align);
        // InkOf sees all ink on the canvas, so text left from the previous round would spoil the
        // right edge.
        GdipGraphicsClear(canvas.G(), 0);
        ASSERT_EQ(GdipDrawString(canvas.G(), u"Hamburg", -1, font_, &layout, f, black_), Ok);
        EXPECT_NEAR(InkOf(canvas, 200, 40).right, c.right, 2.5) << c.align;
        GdipDeleteStringFormat(f);
    }

    GdipGraphicsClear(canvas.G(), 0);
    GdipSetTextRenderingHint(canvas.G(), TextRenderingHintSingleBitPerPixelGridFit);
    ASSERT_EQ(GdipDrawString(canvas.G(), u"Hamburg", -1, font_, &layout, typographic_, black_), Ok);
    const Ink aliased = InkOf(canvas, 200, 40);
    EXPECT_TRUE(aliased.Any());
    // One bit per pixel allows just alpha 0 and 255.
    EXPECT_FALSE(aliased.partial);
}

TEST_F(GdiplusStrings, ClippedToTheLayoutUnlessNoClip) {
    GpCanvas canvas(100, 30, PixelFormat32bppARGB, 0);
    const GpRectF narrow{0, 0, 12, 30};
    GpStringFormat* clipping = nullptr;
    // Built from the no-wrap flag alone, so it lacks the no-clip flag that clones of the
    // typographic format bring along. Without wrapping, the four letters stay on one line and run
    // past the layout.
    ASSERT_EQ(GdipCreateStringFormat(StringFormatFlagsNoWrap, 0, &clipping), Ok);
    ASSERT_EQ(GdipDrawString(canvas.G(), u"WWWW", -1, font_, &narrow, clipping, black_), Ok);
    // The layout is 12 pixels wide, so column 11 is the last that may hold ink.
    EXPECT_LE(InkOf(canvas, 100, 30).right, 11);
    GdipGraphicsClear(canvas.G(), 0);
    GpStringFormat* noClip = Clone(StringFormatFlagsNoWrap);
    ASSERT_EQ(GdipDrawString(canvas.G(), u"WWWW", -1, font_, &narrow, noClip, black_), Ok);
    EXPECT_GT(InkOf(canvas, 100, 30).right, 30);
    GdipDeleteStringFormat(clipping);
    GdipDeleteStringFormat(noClip);
}

TEST_F(GdiplusStrings, WorldTransformAndCompositingApply) {
    GpCanvas canvas(60, 60, PixelFormat32bppARGB, 0);
    // Rotated 90 degrees about (30, 30): the line runs downwards.
    GdipTranslateWorldTransform(canvas.G(), 30, 30, MatrixOrderPrepend);
    // Prepended after the move, so the rotation acts first: a text point (x, y) lands at (30 - y,
    // 30 + x). Ink therefore lies left of column 30 and starts near row 30, with one row allowed
    // for soft edges.
    GdipRotateWorldTransform(canvas.G(), 90, MatrixOrderPrepend);
    const GpRectF layout{0, 0, 0, 0};
    ASSERT_EQ(GdipDrawString(canvas.G(), u"IIIII", -1, font_, &layout, typographic_, black_), Ok);
    const Ink ink = InkOf(canvas, 60, 60);
    ASSERT_TRUE(ink.Any());
    EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);
    EXPECT_LE(ink.right, 30);
    EXPECT_GE(ink.top, 29);
    // A translucent brush blends over what is there.
    GpCanvas white(40, 30);
    GpSolidFill* half = nullptr;
    GdipCreateSolidFill(0x80FF0000, &half);
    // Without antialiasing a covered pixel takes the full brush alpha, so the blend is an exact
    // colour and not a mix that depends on coverage.
    GdipSetTextRenderingHint(white.G(), TextRenderingHintSingleBitPerPixelGridFit);
    // U+2588 is the full block, a solid cell, so column 4 is sure to cross it. The loop searches
    // the rows because its vertical position depends on the font.
    ASSERT_EQ(GdipDrawString(white.G(), u"\u2588", -1, font_, &layout, typographic_, half), Ok);
    bool blended = false;
    for (int y = 0; y < 30; ++y)
        blended = blended || qx::test::Near(white.At(4, y), 0xFFFF7F7F, 1);
    EXPECT_TRUE(blended);
    GdipDeleteBrush(half);
}

TEST_F(GdiplusStrings, TextPartlyOffTheBitmapIsCutAtItsEdges) {
    GpCanvas canvas(20, 20, PixelFormat32bppARGB, 0);
    // The first position starts above and to the left of the bitmap, the second runs past its
    // right side. The ink of both adds up, since the canvas is not cleared in between.
    for (const GpRectF at : {GpRectF{-12, -6, 0, 0}, GpRectF{8, 8, 0, 0}}) {
        ASSERT_EQ(GdipDrawString(canvas.G(), u"WWWW", -1, font_, &at, typographic_, black_), Ok);
    }
    const Ink ink = InkOf(canvas, 20, 20);
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.top, 0);
    EXPECT_EQ(ink.right, 19);
    const GpRectF far{1.0e5f, -1.0e5f, 0, 0};
    GdipGraphicsClear(canvas.G(), 0);
    // Text wholly out of reach is still a success; it just leaves no ink.
    ASSERT_EQ(GdipDrawString(canvas.G(), u"WWWW", -1, font_, &far, typographic_, black_), Ok);
    EXPECT_FALSE(InkOf(canvas, 20, 20).Any());
}

TEST(KernelVersion, GetVersionExAnswersTheStandInsWindows10) {
    OSVERSIONINFOW info{};
    // The caller states the structure's size before the call, and the function uses it to tell
    // which layout it was given. A size of 4, as tried below, fits no layout and is refused.
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    EXPECT_EQ(info.dwBuildNumber, 19041u);
    info.dwOSVersionInfoSize = 4;
    EXPECT_FALSE(GetVersionExW(&info));
}

}  // namespace
