// DrawTextW and DrawTextExW: measuring, line breaking, ellipses, prefixes, tabs, alignment;
// and the tabbed-text calls.
#include <gtest/gtest.h>

#include <string>

#include "text_test_canvas.h"

namespace {

using qx::testing::CTextCanvas;
using qx::testing::InkBox;

// Measures the characters as they are, without treating '&' or tabs specially, so it gives
// expected widths that do not depend on DrawTextW.
int Width(HDC dc, std::u16string_view text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
    return size.cx;
}

// The height without external leading, which is also the distance between lines the tests expect
// of DrawTextW.
int LineHeight(HDC dc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight;
}

// The rectangle DT_CALCRECT answers for `text` in a box `width` wide.
RECT Calc(HDC dc, std::u16string text, int width, UINT format) {
    // `text` is a copy, because DrawTextW takes a writable buffer. The height of 1000 is just a
    // start value: DT_CALCRECT replaces the right and bottom edges and draws nothing.
    RECT rect{0, 0, width, 1000};
    DrawTextW(dc, text.data(), int(text.size()), &rect, format | DT_CALCRECT);
    return rect;
}

// Characters that fit in a box of one line, as DRAWTEXTPARAMS reports them.
UINT DrawnLength(HDC dc, std::u16string text, int width, int lines, UINT format) {
    // The box is exactly `lines` lines high, so the length reported tells where the text of those
    // lines ends.
    RECT rect{0, 0, width, lines * LineHeight(dc)};
    // The first field must hold the size of the structure. The zeros are the tab length, both
    // margins and the length that the call fills in.
    DRAWTEXTPARAMS params{sizeof(params), 0, 0, 0, 0};
    DrawTextExW(dc, text.data(), int(text.size()), &rect, format, &params);
    return params.uiLengthDrawn;
}

class DrawTextTest : public ::testing::Test {
protected:
    // The alignment tests count on this size of 300 by 120. The negative font height asks for
    // characters of 16 pixels, and the transparent mode keeps the text background from being
    // painted over the canvas.
    DrawTextTest() : canvas_(300, 120) {
        canvas_.UseFont(u"Arial", -16);
        SetBkMode(canvas_.Dc(), TRANSPARENT);
    }
    HDC Dc() const { return canvas_.Dc(); }
    CTextCanvas canvas_;
};

TEST_F(DrawTextTest, CalcRectMeasuresLines) {
    int h = LineHeight(Dc());
    RECT single = Calc(Dc(), u"Hello world", 300, DT_SINGLELINE);
    EXPECT_EQ(single.right, Width(Dc(), u"Hello world"));
    EXPECT_EQ(single.bottom, h);
    RECT two = Calc(Dc(), u"first\r\nsecond line", 300, 0);
    // "\r\n" counts as one break, so this is two lines and not three; the width is that of the
    // longer line.
    EXPECT_EQ(two.bottom, 2 * h);
    EXPECT_EQ(two.right, Width(Dc(), u"second line"));
    EXPECT_EQ(Calc(Dc(), u"a\nb\n", 300, 0).bottom, 2 * h);  // a final break opens no line
    EXPECT_EQ(Calc(Dc(), u"", 300, 0).bottom, 0);
    // Empty text has no lines in the normal mode, but a single line keeps its height.
    EXPECT_EQ(Calc(Dc(), u"", 300, DT_SINGLELINE).bottom, h);
    // Single line: line breaks do not break.
    EXPECT_EQ(Calc(Dc(), u"a\r\nb", 300, DT_SINGLELINE).bottom, h);
    RECT rect{0, 0, 100, 100};
    // A missing rectangle or device context answers 0.
    EXPECT_EQ(DrawTextW(Dc(), const_cast<LPWSTR>(u"x"), 1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextW(nullptr, const_cast<LPWSTR>(u"x"), 1, &rect, 0), 0);
}

TEST_F(DrawTextTest, WordBreakAtBlanks) {
    int h = LineHeight(Dc());
    const std::u16string text = u"one two three";
    // Two spare pixels: enough for "one two" but not for another word.
    int width = Width(Dc(), u"one two") + 2;
    RECT rect = Calc(Dc(), text, width, DT_WORDBREAK);
    EXPECT_EQ(rect.bottom, 2 * h);  // "one two" / "three"
    // The blank at the break is not counted in the width of the line.
    EXPECT_EQ(rect.right, Width(Dc(), u"one two"));
    EXPECT_EQ(Calc(Dc(), u"one two three four five", width, DT_WORDBREAK).bottom, 3 * h);
    // The first line takes "one two " (the blank that ends it is consumed).
    EXPECT_EQ(DrawnLength(Dc(), text, width, 1, DT_WORDBREAK | DT_EDITCONTROL), 8u);
    // Line breaks count, and '&' prefixes count as the caller's characters.
    EXPECT_EQ(DrawnLength(Dc(), u"ab\r\ncd\r\nef", 300, 2, DT_EDITCONTROL), 8u);
    // Drawn as "a&b", but the six characters counted are those given: '&', 'a', '&', '&', 'b' and
    // the line break.
    EXPECT_EQ(DrawnLength(Dc(), u"&a&&b\ncd", 300, 1, DT_EDITCONTROL), 6u);
    // With room to spare the answer is the full length, the break included.
    EXPECT_EQ(DrawnLength(Dc(), u"ab\ncd", 300, 5, 0), 5u);
    // Without word break everything stays on one line.
    EXPECT_EQ(Calc(Dc(), text, width, 0).bottom, h);
    // Exactly the width of a line still fits on it.
    EXPECT_EQ(Calc(Dc(), u"one two", Width(Dc(), u"one two"), DT_WORDBREAK).bottom, h);
}

TEST_F(DrawTextTest, LongWordsBreakByCharactersOnlyForEditControls) {
    int h = LineHeight(Dc());
    const std::u16string word = u"abcdefghijklmnop";
    int width = Width(Dc(), u"abcde") + 1;
    // Without DT_EDITCONTROL a word that is too wide stays whole on one line and sticks out of the
    // box.
    EXPECT_EQ(Calc(Dc(), word, width, DT_WORDBREAK).bottom, h);
    RECT edit = Calc(Dc(), word, width, DT_WORDBREAK | DT_EDITCONTROL);
    // A lower bound, since the letters differ in width and a line may hold more or fewer than five
    // of the sixteen.
    EXPECT_GE(edit.bottom, 3 * h);
    EXPECT_LE(edit.right, width);
    EXPECT_EQ(DrawnLength(Dc(), word, width, 1, DT_WORDBREAK | DT_EDITCONTROL), 5u);
    // A long word after a short one moves to its own line first.
    EXPECT_EQ(DrawnLength(Dc(), u"ab " + word, width, 1, DT_WORDBREAK | DT_EDITCONTROL), 3u);
}

TEST_F(DrawTextTest, EllipsesShortenTheText) {
    struct Case {
        std::u16string text;
        // Also sets the width of the box, so the shortened text fits to the pixel and one more
        // character would not.
        std::u16string fitted;  // what must fit exactly
        UINT format;
    };
    const Case cases[] = {
        {u"abcdefghij", u"abcd...", DT_END_ELLIPSIS},
        {u"one two three", u"one two...", DT_WORD_ELLIPSIS},
        {u"C:\\folder\\sub\\file.txt", u"C:\\fo...\\file.txt", DT_PATH_ELLIPSIS},
        {u"short", u"short", DT_END_ELLIPSIS},
    };
    for (const Case& c : cases) {
        std::u16string buffer = c.text + u"\0\0\0\0";
        // DT_MODIFYSTRING may write up to four characters beyond the text, so the buffer needs
        // that room. The resize supplies the zeros, because the appended literal ends at its first
        // one.
        buffer.resize(c.text.size() + 4);
        RECT rect{0, 0, Width(Dc(), c.fitted), 30};
        DrawTextW(Dc(), buffer.data(), int(c.text.size()), &rect,
                  c.format | DT_MODIFYSTRING | DT_SINGLELINE | DT_NOPREFIX);
        // c_str() stops at the first 0, so this also checks that the shortened text was terminated
        // over the old characters.
        EXPECT_EQ(std::u16string(buffer.c_str()), c.fitted);
    }
    // Word ellipsis when even the first word does not fit cuts characters.
    std::u16string buffer = u"abcdefgh xyz\0\0\0\0";
    // The box is too narrow for "abcdefgh", so there is no whole word to keep.
    RECT rect{0, 0, Width(Dc(), u"abc..."), 30};
    DrawTextW(Dc(), buffer.data(), 12, &rect, DT_WORD_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE);
    EXPECT_EQ(std::u16string(buffer.c_str()), u"abc...");
    // Without DT_MODIFYSTRING the caller's text is left alone.
    std::u16string kept = u"abcdefghij";
    RECT small{0, 0, Width(Dc(), u"abcd..."), 30};
    DrawTextW(Dc(), kept.data(), -1, &small, DT_END_ELLIPSIS | DT_SINGLELINE);
    EXPECT_EQ(kept, u"abcdefghij");
    // The shortened text is what is drawn: it stays inside the box.
    canvas_.Clear(RGB(255, 255, 255));
    // Drawn with DT_NOCLIP, so that text that was too long would show as ink beyond the box
    // instead of being cut off.
    RECT box{10, 10, 10 + Width(Dc(), u"abcd..."), 40};
    DrawTextW(Dc(), kept.data(), -1, &box, DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOCLIP);
    InkBox ink = canvas_.Ink();
    EXPECT_LE(ink.right, box.right + 1);
}

TEST_F(DrawTextTest, PrefixesAndTabs) {
    // A doubled '&' is one visible character, and a single one takes no width, unless DT_NOPREFIX
    // is given.
    EXPECT_EQ(Calc(Dc(), u"a&&b", 300, DT_SINGLELINE).right, Width(Dc(), u"a&b"));
    EXPECT_EQ(Calc(Dc(), u"&File", 300, DT_SINGLELINE).right, Width(Dc(), u"File"));
    EXPECT_EQ(Calc(Dc(), u"&File", 300, DT_SINGLELINE | DT_NOPREFIX).right, Width(Dc(), u"&File"));
    // The prefixed character is underlined; DT_HIDEPREFIX leaves the line out.
    auto inkOf = [&](UINT format) {
        canvas_.Clear(RGB(255, 255, 255));
        RECT rect{10, 10, 200, 60};
        // The cast from a literal is acceptable because DT_MODIFYSTRING is not set, so the text is
        // not written to.
        DrawTextW(Dc(), const_cast<LPWSTR>(u"&File"), -1, &rect, format | DT_SINGLELINE);
        return canvas_.Ink();
    };
    InkBox shown = inkOf(0), hidden = inkOf(DT_HIDEPREFIX);
    // "File" has no letter that goes below the baseline, so the underline is what moves the bottom
    // of the ink.
    EXPECT_GT(shown.bottom, hidden.bottom);

    TEXTMETRICW tm{};
    GetTextMetricsW(Dc(), &tm);
    EXPECT_EQ(Calc(Dc(), u"a\tb", 300, DT_SINGLELINE | DT_EXPANDTABS).right,
              8 * tm.tmAveCharWidth + Width(Dc(), u"b"));
    std::u16string tabbed = u"a\tb";
    RECT rect{0, 0, 300, 100};
    // A tab length of 2 puts the stops two average character widths apart, where the default is
    // eight.
    DRAWTEXTPARAMS params{sizeof(params), 2, 0, 0, 0};
    DrawTextExW(Dc(), tabbed.data(), -1, &rect, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE,
                &params);
    EXPECT_EQ(rect.right, 2 * tm.tmAveCharWidth + Width(Dc(), u"b"));
    // A size field that does not match the structure makes the call fail with 0.
    DRAWTEXTPARAMS wrong{sizeof(params) + 1, 0, 0, 0, 0};
    EXPECT_EQ(DrawTextExW(Dc(), tabbed.data(), -1, &rect, 0, &wrong), 0);

    DWORD extent = GetTabbedTextExtentW(Dc(), u"a\tb", 3, 0, nullptr);
    // The result packs the width in the low word and the height in the high word.
    EXPECT_EQ(int(extent & 0xFFFF), 8 * tm.tmAveCharWidth + Width(Dc(), u"b"));
    EXPECT_EQ(int(extent >> 16), tm.tmHeight);
    // Stops are positions from the start of the line: 'b' begins at 50 and 'c' at 120, so the
    // widths of 'a' and 'b' drop out.
    INT stops[2] = {50, 120};
    EXPECT_EQ(int(GetTabbedTextExtentW(Dc(), u"a\tb\tc", 5, 2, stops) & 0xFFFF),
              120 + Width(Dc(), u"c"));
    // A single stop is repeated as an interval, so two tabs lead to 30 and then 60.
    INT every[1] = {30};
    EXPECT_EQ(int(GetTabbedTextExtentW(Dc(), u"a\t\tb", 4, 1, every) & 0xFFFF),
              60 + Width(Dc(), u"b"));

    canvas_.Clear(RGB(255, 255, 255));
    // The last argument is the x position that stops are counted from. As it equals the start of
    // the text, 'b' is drawn at 10 + 30 = 40, while the width returned is still measured from the
    // text's start.
    LONG drawn = TabbedTextOutW(Dc(), 10, 10, u"a\tb", 3, 1, every, 10);
    EXPECT_EQ(int(drawn & 0xFFFF), 30 + Width(Dc(), u"b"));
    InkBox ink = canvas_.Ink();
    EXPECT_GE(ink.right, 40);
}

TEST_F(DrawTextTest, AlignmentInTheRectangle) {
    int h = LineHeight(Dc());
    // Draws the same two letters in the full canvas and returns their ink; `answer` receives the
    // result of DrawTextW when it is wanted.
    auto inkOf = [&](UINT format, int* answer = nullptr) {
        canvas_.Clear(RGB(255, 255, 255));
        RECT rect{0, 0, 300, 120};
        int result = DrawTextW(Dc(), const_cast<LPWSTR>(u"HH"), -1, &rect, format);
        if (answer != nullptr) *answer = result;
        return canvas_.Ink();
    };
    int width = Width(Dc(), u"HH");
    InkBox left = inkOf(DT_SINGLELINE);
    InkBox right = inkOf(DT_SINGLELINE | DT_RIGHT);
    InkBox centre = inkOf(DT_SINGLELINE | DT_CENTER);
    int answer = 0;
    InkBox bottom = inkOf(DT_SINGLELINE | DT_BOTTOM, &answer);
    // The result is the distance from the top of the rectangle to the bottom of the text, so it is
    // the full 120 here and not the line height.
    EXPECT_EQ(answer, 120);
    InkBox middle = inkOf(DT_SINGLELINE | DT_VCENTER, &answer);
    EXPECT_EQ(answer, (120 - h) / 2 + h);
    // Differences between two drawings are compared, because the blank margin beside and above the
    // letters is the same in both and cancels out.
    EXPECT_EQ(right.left - left.left, 300 - width);
    EXPECT_EQ(centre.left - left.left, (300 - width) / 2);
    EXPECT_EQ(bottom.top - left.top, 120 - h);
    EXPECT_EQ(middle.top - left.top, (120 - h) / 2);
    // Without DT_SINGLELINE the text starts at the top and the result is just the height of the
    // line.
    EXPECT_EQ(inkOf(0, &answer).top, left.top);
    EXPECT_EQ(answer, h);
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessAsked) {
    canvas_.Clear(RGB(255, 255, 255));
    // Twenty pixels wide, much less than six W's need. The first call did not change it, so the
    // second draws into the same box and differs only in DT_NOCLIP.
    RECT rect{10, 10, 30, 40};
    DrawTextW(Dc(), const_cast<LPWSTR>(u"WWWWWW"), -1, &rect, DT_SINGLELINE);
    EXPECT_LE(canvas_.Ink().right, 30);
    canvas_.Clear(RGB(255, 255, 255));
    DrawTextW(Dc(), const_cast<LPWSTR>(u"WWWWWW"), -1, &rect, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(canvas_.Ink().right, 30);
}

TEST_F(DrawTextTest, RightToLeftReading) {
    // The Hebrew word is drawn at the right end of a right-to-left line: its ink lies right of
    // the Latin word's.
    canvas_.Clear(RGB(255, 255, 255));
    // The Hebrew comes first in memory, so in a right-to-left line it belongs at the right and
    // "abc" ends up on its left.
    std::u16string text = u"\u05D0\u05D1\u05D2 abc";
    RECT rect{0, 0, 300, 40};
    DrawTextW(Dc(), text.data(), -1, &rect, DT_SINGLELINE | DT_RTLREADING);
    InkBox all = canvas_.Ink();
    canvas_.Clear(RGB(255, 255, 255));
    DrawTextW(Dc(), const_cast<LPWSTR>(u"abc"), -1, &rect, DT_SINGLELINE);
    InkBox latin = canvas_.Ink();
    // The flag changes the order but not the alignment: the line still begins at the left edge,
    // with "abc" exactly where it stands when drawn alone.
    EXPECT_EQ(all.left, latin.left);
    // The ten pixels rule out a small difference at the edge of the Latin ink: there must be
    // further letters to the right.
    EXPECT_GT(all.right, latin.right + 10);
}

}  // namespace
