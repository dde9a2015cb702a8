// Heap texts: ownership, self-referencing assignments, tokens and formatting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/heap_text.h"

namespace {

// pGetText gives an empty string even where pGetData is null, so empty texts can be compared too.
std::u16string Text(const CXHeapText& t) {
    return std::u16string(t.pGetText());
}

}  // namespace

TEST(HeapTextTest, AssignAndAppend) {
    CXHeapText t;
    EXPECT_EQ(t.nGetLength(), 0);
    EXPECT_EQ(Text(t), u"");
    t.Assign(u"hello");
    EXPECT_EQ(Text(t), u"hello");
    t.Assign(t.pGetText());  // its own text: unchanged
    EXPECT_EQ(Text(t), u"hello");
    // Skipping two characters of hello leaves llo. The source is in the block being replaced, so
    // it must be copied before that block is freed.
    t.Assign(t.pGetData() + 2);  // a part of it
    EXPECT_EQ(Text(t), u"llo");
    // Assigning an empty text gives up the block, so pGetData becomes null.
    t.Assign(u"");
    EXPECT_EQ(t.pGetData(), nullptr);

    t.AssignN(u"abcdef", 3);
    EXPECT_EQ(Text(t), u"abc");
    // The count is an upper limit; copying stops at the terminator after two characters.
    t.AssignN(u"ab", 10);
    EXPECT_EQ(Text(t), u"ab");
    t.AssignN(t.pGetData() + 1, 5);
    EXPECT_EQ(Text(t), u"b");
    t.AssignN(nullptr, 3);
    EXPECT_EQ(t.pGetData(), nullptr);

    // A count whose last character is the terminator takes one less.
    const WCHAR withTerminator[] = u"xy";
    EXPECT_EQ(std::u16string(t.AppendN(withTerminator, 3)), u"xy");
    // This lands directly after xy only if the terminator was left out of the length before;
    // otherwise the text would still read as xy.
    t.AppendN(u"zzz", 1);
    EXPECT_EQ(Text(t), u"xyz");
    // A zero count and a null source both add nothing, so the next append doubles xyz to six
    // characters.
    t.AppendN(u"q", 0);
    t.AppendN(nullptr, 4);
    t.Append(t.pGetText());  // itself, across a reallocation
    EXPECT_EQ(Text(t), u"xyzxyz");
    t.Append(nullptr);
    EXPECT_EQ(t.nGetLength(), 6);
}

TEST(HeapTextTest, ReserveKeepsATerminatedText) {
    CXHeapText t;
    // Reserving on an empty text gives a terminated block of length 0. Length 0 therefore does not
    // imply null data.
    t.Reserve(10);
    ASSERT_NE(t.pGetData(), nullptr);
    EXPECT_EQ(t.nGetLength(), 0);
    t.Assign(u"abcdef");
    t.Reserve(100);
    EXPECT_EQ(Text(t), u"abcdef");
    // Reserving less than the current length cuts the text: three of six characters remain.
    t.Reserve(3);
    EXPECT_EQ(Text(t), u"abc");
}

TEST(HeapTextTest, Ampersands) {
    CXHeapText t;
    EXPECT_EQ(t.nFindAmpersand(0), -1);
    t.Assign(u"a&b&c");
    EXPECT_EQ(t.nFindAmpersand(0), 1);
    // The start index is included in the search, and the result counts from the beginning of the
    // text: from 2 the next match is at 3. A start past the end finds nothing.
    EXPECT_EQ(t.nFindAmpersand(2), 3);
    EXPECT_EQ(t.nFindAmpersand(4), -1);
    EXPECT_EQ(t.nFindAmpersand(99), -1);

    std::u16string longText(2000, u'x');
    longText[1234] = u'&';
    t.Assign(longText.c_str());
    t.RemoveAmpersands();
    EXPECT_EQ(t.nGetLength(), 1999);
    EXPECT_EQ(t.nFindAmpersand(0), -1);
    // When nothing remains, the block is given up just as after assigning an empty text.
    t.Assign(u"&&");
    t.RemoveAmpersands();
    EXPECT_EQ(t.pGetData(), nullptr);
}

TEST(HeapTextTest, Tokens) {
    CXHeapText t;
    t.Assign(u"a,b,c");
    struct Case {
        int32_t index;
        bool found;
        int32_t start;
        int32_t length;
    };
    // In a,b,c the tokens start at 0, 2 and 4. Index 3 is past the last token, and a negative
    // index is refused.
    const Case cases[] = {{0, true, 0, 1}, {2, true, 4, 1}, {3, false, 0, 0}, {-1, false, 0, 0}};
    for (const Case& c : cases) {
        int32_t start = -5;
        int32_t length = -5;
        EXPECT_EQ(t.bFindToken(c.index, u",", &start, &length), c.found) << c.index;
        if (c.found) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(length, c.length);
        }
    }
    CXHeapText whole;
    whole.Assign(u"abc");
    int32_t start = 0;
    int32_t length = 0;
    // Without a separator the whole text is token 0, whereas an empty text has no token at all.
    ASSERT_TRUE(whole.bFindToken(0, u",", &start, &length));
    EXPECT_EQ(length, 3);
    EXPECT_FALSE(CXHeapText().bFindToken(0, u",", &start, &length));

    CXHeapText lines;
    lines.Assign(u"one\r\ntwo\r\n");
    CXHeapText out;
    ASSERT_TRUE(lines.bGetToken(1, u"\r\n", out));
    EXPECT_EQ(Text(out), u"two");
    ASSERT_TRUE(lines.bGetToken(2, u"\r\n", out));
    EXPECT_EQ(out.pGetData(), nullptr);  // the empty token after the last separator
    // The marker shows that a failed lookup leaves the output as it was.
    out.Assign(u"untouched");
    EXPECT_FALSE(lines.bGetToken(3, u"\r\n", out));
    EXPECT_EQ(Text(out), u"untouched");

    CXHeapText size;
    size.Assign(u"640;480");
    ASSERT_TRUE(size.bGetListItem(1, out));
    EXPECT_EQ(Text(out), u"480");
    ASSERT_TRUE(size.bFindListItem(0, &start, &length));
    EXPECT_EQ(length, 3);
    EXPECT_FALSE(CXHeapText().bGetListItem(0, out));
    // The item must be copied out before the text that contains it is replaced.
    ASSERT_TRUE(size.bGetListItem(0, size));  // into itself
    EXPECT_EQ(Text(size), u"640");
}

TEST(HeapTextTest, BoundedFormatting) {
    CXHeapText t;
    // 1e308 prints as 309 digits, a point and 300 decimals; with the bar and the x that makes 612
    // characters, which fit in 700.
    char expected[700];
    std::snprintf(expected, sizeof expected, "%.300f|%s", 1e308, "x");
    t.Format(u"%.300f|%s", 1e308, u"x");
    EXPECT_EQ(Text(t), std::u16string(expected, expected + std::strlen(expected)));

    t.Assign(u"self");
    // The argument points into the text being replaced, so the result must be complete before the
    // old block goes.
    t.Format(u"[%s]", t.pGetText());
    EXPECT_EQ(Text(t), u"[self]");

    CXHeapText fresh;
    // Both %s and %ls take 16-bit text here, while %hs takes char text.
    CXHeapText::FormatFresh(fresh, u"%d-%ls", 7, u"w");
    EXPECT_EQ(Text(fresh), u"7-w");
    CXHeapText::FormatFresh(fresh, u"%hs", "again");  // a held text is freed, not lost
    EXPECT_EQ(Text(fresh), u"again");
}
