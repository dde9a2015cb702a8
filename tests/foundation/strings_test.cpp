// Reference-counted strings: buffer header, sharing, copy on write, limits, conversions and
// formatting, checked against a recording allocator.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "foundation/fallback_string_allocator.h"
#include "foundation/string_buffer.h"
#include "foundation/xblob.h"
#include "foundation/xstring.h"
#include "foundation/xstring_a.h"
#include "string_test_allocator.h"

namespace {

// Relies on pGetText giving a readable empty text, not null, for a string without a buffer. The
// copy stops at the first zero unit.
std::u16string Text(const CXString& s) {
    return std::u16string(s.pGetText());
}

// The two bytes after the content must be zero in every text buffer.
template <typename TString>
void ExpectTerminated(const TString& s) {
    // An empty string has no buffer, so callers must pass one with a buffer. The length is in
    // units and is turned into bytes first: for u"abc" the zeros must be at bytes 6 and 7.
    ASSERT_NE(s.pGetData(), nullptr);
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.pGetData());
    size_t end = static_cast<size_t>(s.nGetLength()) * sizeof(typename TString::Unit);
    EXPECT_EQ(bytes[end], 0);
    EXPECT_EQ(bytes[end + 1], 0);
}

}  // namespace

using StringBufferTest = StringAllocatorFixture;

// The header counts capacity and length in bytes, without the terminator: three UTF-16 units ask
// for 6, two 8-bit characters for 2. In the recorded calls slot 3 is Free, 4 is nAllocate and 5 is
// nReallocate.
TEST_F(StringBufferTest, NewTextLaysOutTheHeaderAndTerminator) {
    CXString s(u"abc");
    ASSERT_EQ(allocator.calls.size(), 1u);
    EXPECT_EQ(allocator.calls[0].slot, 4);
    EXPECT_EQ(allocator.calls[0].capacity, 6);
    ExpectHeader(s.pGetData(), 0, 1, 6, 6);
    ExpectTerminated(s);
    EXPECT_EQ(Text(s), u"abc");

    CXStringA a("xy");
    ExpectHeader(a.pGetData(), 0, 1, 2, 2);
    ExpectTerminated(a);
}

// An empty string is held as no buffer at all, so assigning an empty or a null text frees the old
// one. pGetText still has to answer an empty text, because callers use it without a null test.
TEST_F(StringBufferTest, EmptyAssignmentsReleaseTheBuffer) {
    CXString s(u"abc");
    s = u"";
    EXPECT_EQ(s.pGetData(), nullptr);
    EXPECT_EQ(s.nGetLength(), 0);
    EXPECT_EQ(allocator.nCount(3), 1);
    s = u"abc";
    s = static_cast<LPCWSTR>(nullptr);
    EXPECT_EQ(s.pGetData(), nullptr);
    EXPECT_EQ(std::u16string(s.pGetText()), u"");

    CXStringA a("abc");
    a = "";
    EXPECT_EQ(a.pGetData(), nullptr);
    EXPECT_EQ(a.nGetLength(), 0);
}

// Copying a string only raises the count. The first write through one holder moves that holder to
// its own buffer, sized for the result (6 units, 12 bytes), and drops its reference to the old
// one, which brings the count from 2 back to 1.
TEST_F(StringBufferTest, CopyOnWriteLeavesTheOtherCopyUnchanged) {
    CXString a(u"hello");
    CXString b = a;
    EXPECT_EQ(a.pGetData(), b.pGetData());
    ExpectHeader(a.pGetData(), 0, 2, 10, 10);
    int allocations = allocator.nCount(4);

    ASSERT_EQ(b.nAppend(u"!"), 0);
    EXPECT_EQ(Text(a), u"hello");
    EXPECT_EQ(Text(b), u"hello!");
    EXPECT_NE(a.pGetData(), b.pGetData());
    EXPECT_EQ(nRefCount(a.pGetData()), 1);
    EXPECT_EQ(nRefCount(b.pGetData()), 1);
    EXPECT_EQ(allocator.nCount(4), allocations + 1);  // one new buffer, sized exactly
    EXPECT_EQ(allocator.calls.back().capacity, 12);
    ExpectTerminated(b);

    // Assigning into a shared buffer takes a new one, the other holder keeps the old text.
    CXString c = a;
    c = u"other";
    EXPECT_EQ(Text(a), u"hello");
    EXPECT_EQ(nRefCount(a.pGetData()), 1);
}

TEST_F(StringBufferTest, SharedGrowthCarriesTheFlagsWordAssignmentDoesNot) {
    CXString a(u"ab");
    // The flags are set directly in the header so that both a high bit and bit 0, the end marker,
    // are present when the buffer is shared.
    pGetStringHeader(a.pGetData())->flags = 0x80000001;  // a VM bit and the end marker
    CXString b = a;
    // The argument is in units, so 10 gives a capacity of 20 bytes, while the length stays at the
    // 4 bytes of content.
    ASSERT_EQ(b.nGrowBuffer(10), 0);
    ExpectHeader(b.pGetData(), 0x80000001, 1, 20, 4);
    EXPECT_EQ(Text(b), u"ab");

    CXStringA x("ab");
    pGetStringHeader(x.pGetData())->flags = 0x40000000;
    CXStringA y = x;
    ASSERT_EQ(y.nGrowBuffer(8), 0);
    EXPECT_EQ(y.nGetFlags(), 0x40000000u);

    // A private buffer keeps its flags on assignment; a shared one starts from 0.
    a = u"xyz";
    EXPECT_EQ(a.nGetFlags(), 0x80000001u);
    CXString c = a;
    c = u"q";
    EXPECT_EQ(c.nGetFlags(), 0u);
}

// 0x7FFFFEFF is the largest capacity passed on; one more, or a negative one, answers 108 without a
// call. The test allocator refuses anything above 1 MB with its own code 14, so the answer shows
// how far a request came without memory being used.
TEST_F(StringBufferTest, CapacityLimitIsTestedBeforeTheAllocator) {
    struct Case {
        int32_t capacity;
        bool reachesAllocator;
    };
    const Case cases[] = {{0x7FFFFEFF, true}, {0x7FFFFF00, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        allocator.calls.clear();
        CXStringA a;
        CXBlob blob;
        int32_t expected = c.reachesAllocator ? CTestStringAllocator::kRefusedCode : 108;
        EXPECT_EQ(a.nAllocate(c.capacity, nullptr, 0), expected);
        EXPECT_EQ(blob.nAllocate(c.capacity, nullptr, 0), expected);
        ASSERT_EQ(allocator.nCount(4), c.reachesAllocator ? 2 : 0);
        if (c.reachesAllocator) {
            EXPECT_EQ(allocator.calls[0].capacity, 0x7FFFFEFF);
        }
        EXPECT_EQ(a.pGetData(), nullptr);
    }
    // UTF-16 units take two bytes each; a request whose bytes do not fit the allocator's
    // 32-bit count is refused with 108 as well.
    CXString s;
    EXPECT_EQ(s.nAllocate(0x7FFFFF00, nullptr, 0), 108);
    EXPECT_EQ(s.nAllocate(-1, nullptr, 0), 108);
    // This count is within the limit, but doubled it is 0xFFFFFDFE bytes, more than a signed
    // 32-bit count can hold.
    EXPECT_EQ(s.nAllocate(0x7FFFFEFF, nullptr, 0), 108);
    EXPECT_EQ(allocator.nCount(4), 0);

    // 108 comes before anything is released.
    CXStringA kept("keep");
    // The claimed length is far beyond the one-character text, so the refusal must also come
    // before the text is read. A request for capacity 0 succeeds and leaves the text alone.
    EXPECT_EQ(kept.nAssignN("x", 0x7FFFFF00), 108);
    EXPECT_EQ(kept.nGrowBuffer(0x7FFFFF00), 108);
    EXPECT_STREQ(kept.pGetText(), "keep");
    EXPECT_EQ(kept.nAllocate(0, nullptr, 0), 0);
    EXPECT_STREQ(kept.pGetText(), "keep");
}

TEST_F(StringBufferTest, AllocatorFailures) {
    // A failed reallocation of a private buffer leaves the string as it was.
    CXString s(u"abc");
    // refuseNext holds for one request only: the allocator clears it as it refuses, so each
    // failure has to be armed again.
    allocator.refuseNext = 99;
    EXPECT_EQ(s.nAppend(u"def"), 99);
    EXPECT_EQ(Text(s), u"abc");

    // Replacing a shared buffer drops the reference first: on failure the string is empty,
    // the other holder keeps the text.
    CXString other = s;
    allocator.refuseNext = 98;
    EXPECT_EQ(other.nAssign(u"new"), 98);
    EXPECT_EQ(other.pGetData(), nullptr);
    EXPECT_EQ(Text(s), u"abc");
    EXPECT_EQ(nRefCount(s.pGetData()), 1);

    other = s;
    allocator.refuseNext = 97;
    // Truncate returns nothing, and cutting a shared string needs a new buffer. A failure
    // therefore shows only as an empty string, and a caller that cannot accept that must test for
    // it.
    other.Truncate(1);
    EXPECT_EQ(other.pGetData(), nullptr);
    EXPECT_EQ(nRefCount(s.pGetData()), 1);
}

TEST_F(StringBufferTest, TruncateCutsPrivateAndReplacesShared) {
    CXString s(u"abcdef");
    SetStringEndMarker(s, true);
    // A cut at the length, beyond it or at a negative position changes nothing, not even the end
    // marker.
    s.Truncate(6);
    s.Truncate(7);
    s.Truncate(-1);
    EXPECT_EQ(Text(s), u"abcdef");
    EXPECT_TRUE(s.bHasEndMarker());

    // A real cut removes the last unit, which the end marker describes, so the flag has to go with
    // it.
    s.Truncate(4);
    EXPECT_EQ(Text(s), u"abcd");
    EXPECT_FALSE(s.bHasEndMarker());
    ExpectTerminated(s);

    CXString shared = s;
    SetStringEndMarker(shared, true);  // made private first: s keeps its flags
    EXPECT_FALSE(s.bHasEndMarker());
    shared = s;
    // Both strings hold this buffer now, so the marker is set for both. Cutting shared must give
    // it a new buffer with flags 0 and leave the text of s whole.
    pGetStringHeader(s.pGetData())->flags = kStringEndMarkerFlag;
    shared.Truncate(2);
    EXPECT_EQ(Text(shared), u"ab");
    EXPECT_EQ(shared.nGetFlags(), 0u);
    EXPECT_EQ(Text(s), u"abcd");

    s.Truncate(0);
    EXPECT_EQ(s.pGetData(), nullptr);
}

// Positions count from the start of the text, not from the search start: bc searched from 4 is
// found at 4. A negative start, a start at the length, an empty pattern and a pattern longer than
// the rest all answer -1.
TEST_F(StringBufferTest, FindPattern) {
    CXString s(u"abcabc");
    struct Case {
        LPCWSTR pattern;
        int32_t length;
        int32_t start;
        int32_t expected;
    };
    const Case cases[] = {
        {u"", 0, 0, -1},    {u"abc", 3, 0, 0},      {u"abc", 3, 1, 3}, {u"bc", 2, 4, 4},
        {u"abc", 3, 4, -1}, {u"x", 1, 0, -1},       {u"c", 1, 5, 5},   {u"c", 1, 6, -1},
        {u"a", 1, -1, -1},  {u"abcabcd", 7, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.nFind(c.pattern, c.length, c.start), c.expected)
            << std::string(c.pattern, c.pattern + c.length) << " from " << c.start;
    EXPECT_EQ(CXString().nFind(u"a", 1, 0), -1);
}

// The count is cut to what is left, so 2 and 10 on abcdef replace cdef. A count of 0 inserts
// without removing anything, and a start at the length changes nothing. The result can be longer
// than the text: 1 and 1 give 6 - 1 + 3 = 8 units.
TEST_F(StringBufferTest, ReplaceWithEllipsis) {
    struct Case {
        LPCWSTR text;
        int32_t start;
        int32_t count;
        LPCWSTR expected;
    };
    const Case cases[] = {
        {u"abcdef", 2, 10, u"ab..."}, {u"abcdef", 1, 1, u"a...cdef"},  {u"abcdef", 1, 4, u"a...f"},
        {u"abcdef", 6, 1, u"abcdef"}, {u"abcdef", 0, 0, u"...abcdef"},
    };
    for (const Case& c : cases) {
        CXString s(c.text);
        // This second holder makes the buffer shared, so the replacement must not be done in
        // place.
        CXString other = s;
        s.ReplaceWithEllipsis(c.start, c.count);
        EXPECT_EQ(Text(s), c.expected) << c.start << "," << c.count;
        EXPECT_EQ(Text(other), c.text);
        ExpectTerminated(s);
    }
}

TEST_F(StringBufferTest, AppendingStrings) {
    CXString a(u"ab");
    // The marker flag belongs to a last unit of 0xFFFF. Appending a whole string brings its flag
    // along, as its last unit becomes the last of the result.
    CXString marked(u"cd\xFFFF");
    SetStringEndMarker(marked, true);
    ASSERT_EQ(a.nAppendString(marked), 0);
    EXPECT_EQ(Text(a), u"abcd\xFFFF");
    EXPECT_TRUE(a.bHasEndMarker());
    ASSERT_EQ(a.nAppend(u"e"), 0);  // raw text clears the marker
    EXPECT_FALSE(a.bHasEndMarker());

    // The test allocator frees the old block when it grows one, so the appended text must be taken
    // from the new block and its length from before the growth.
    ASSERT_EQ(a.nAppendString(a), 0);  // itself, through a moving reallocation
    EXPECT_EQ(Text(a),
              u"abcd\xFFFF"
              u"eabcd\xFFFF"
              u"e");

    CXString empty;
    ASSERT_EQ(empty.nAppendString(marked), 0);
    EXPECT_EQ(empty.pGetData(), marked.pGetData());  // shared, not copied

    // One growth for the whole list; null and empty texts are skipped; a text taken from
    // the string itself is read after the buffer moved.
    CXString s(u"xy");
    allocator.calls.clear();
    // The total is added up first: 2 + 1 + 0 + 0 + 2 units are 10 bytes, asked for in one
    // reallocation. The count of 4 includes the null and the empty text.
    s.AppendStrings(4, u"1", static_cast<LPCWSTR>(nullptr), u"", s.pGetData());
    EXPECT_EQ(Text(s), u"xy1xy");
    EXPECT_EQ(allocator.calls.size(), 1u);
    EXPECT_EQ(allocator.calls[0].slot, 5);
    EXPECT_EQ(allocator.calls[0].capacity, 10);
    ExpectTerminated(s);

    CXString joined;
    const LPCWSTR texts[] = {u"a", nullptr, u"bc"};
    ASSERT_EQ(joined.nAssignStrings(3, texts), 0);
    EXPECT_EQ(Text(joined), u"abc");
    // Both sources point into the string being replaced, so its old buffer must last until the new
    // text is complete: bc from offset 1, then abc.
    const LPCWSTR selfTexts[] = {joined.pGetData() + 1, joined.pGetData()};
    ASSERT_EQ(joined.nAssignStrings(2, selfTexts), 0);
    EXPECT_EQ(Text(joined), u"bcabc");
    const LPCWSTR none[] = {u""};
    ASSERT_EQ(joined.nAssignStrings(1, none), 0);
    EXPECT_EQ(joined.pGetData(), nullptr);
}

// Reserving gives capacity without content: 8 units are 16 bytes, and the length stays 0. The
// terminator is written all the same, so the text can be read at once.
TEST_F(StringBufferTest, LengthReserveAndPrivacy) {
    CXString s;
    ASSERT_EQ(s.nReserve(8), 0);
    ExpectHeader(s.pGetData(), 0, 1, 16, 0);
    ExpectTerminated(s);
    s.CopyAt(u"abc", 3, 0);
    s.SetLength(2);
    EXPECT_EQ(Text(s), u"ab");
    // SetLength and CopyAt do not grow the buffer. Nine units do not fit into eight, so the call
    // changes nothing and reports nothing; a caller has to reserve enough first.
    s.SetLength(9);  // beyond the capacity: refused
    EXPECT_EQ(s.nGetLength(), 2);
    s.CopyAt(u"123456789", 9, 0);  // refused for the same reason
    EXPECT_EQ(Text(s), u"ab");

    CXString t = s;
    // The private copy is sized by the text and not by the reserve, so its capacity is 2 units
    // instead of 8. Room reserved earlier is lost when a shared string is made private.
    ASSERT_EQ(t.nMakePrivate(), 0);
    EXPECT_NE(t.pGetData(), s.pGetData());
    EXPECT_EQ(t.nGetCapacity(), 2);
    s.SetLength(0);
    EXPECT_EQ(s.pGetData(), nullptr);
}

TEST_F(StringBufferTest, LongPathPrefix) {
    CXString s;
    // An empty string becomes the bare four-unit prefix. The three units tested at the end are one
    // short and do not count as a prefix.
    ASSERT_EQ(s.nAddLongPathPrefix(), 0);
    EXPECT_EQ(Text(s), u"\\\\?\\");
    CXString path(u"C:\\dir");
    CXString other = path;
    ASSERT_EQ(path.nAddLongPathPrefix(), 0);
    EXPECT_EQ(Text(path), u"\\\\?\\C:\\dir");
    EXPECT_TRUE(path.bHasLongPathPrefix());
    EXPECT_FALSE(other.bHasLongPathPrefix());
    EXPECT_FALSE(CXString(u"\\\\?").bHasLongPathPrefix());
}

TEST_F(StringBufferTest, CodePageConversions) {
    CXString s;
    // The literal is split because the hex escape would otherwise take the A as a further digit.
    // Length -1 means up to the terminator. In code page 1252 byte 0x80 is U+20AC, and 0x81 is
    // carried over as U+0081.
    ASSERT_EQ(s.nAssignMultiByte("\x80\x81"
                                 "A",
                                 -1, 0, 1252),
              0);
    EXPECT_EQ(Text(s),
              u"\x20AC\x0081"
              u"A");
    EXPECT_EQ(s.nGetCapacity(), 4);  // bytes + extra + 1
    // For UTF-8 the room follows the units produced and not the bytes read: five bytes give three
    // units, so the capacity is 3 + 2 extra + 1 = 6.
    ASSERT_EQ(s.nAssignMultiByte("\xC3\xA9t\xC3\xA9", -1, 2, 65001), 0);
    EXPECT_EQ(Text(s), u"\u00E9t\u00E9");
    EXPECT_EQ(s.nGetCapacity(), 3 + 2 + 1);
    ExpectTerminated(s);
    // An empty or null source is not an error: the answer is 0 and the string becomes empty,
    // unlike a conversion that fails.
    ASSERT_EQ(s.nAssignMultiByte("abc", 0, 0, 1252), 0);
    EXPECT_EQ(s.pGetData(), nullptr);
    ASSERT_EQ(s.nAssignMultiByte(nullptr, 5, 0, 1252), 0);

    CXStringA a("\xE2\x82\xAC");
    ASSERT_EQ(s.nAssignUtf8(a), 0);
    EXPECT_EQ(Text(s), u"\x20AC");

    ASSERT_EQ(a.nAssignWide(u"\u00E9\x20AC", -1, 0, 1252), 0);
    EXPECT_STREQ(a.pGetText(), "\xE9\x80");
    // In this direction the size counts the bytes produced: one unit becomes two UTF-8 bytes, so
    // the capacity is 2 + 3 + 1 = 6.
    ASSERT_EQ(a.nAssignWide(u"\u00E9", -1, 3, 65001), 0);
    EXPECT_STREQ(a.pGetText(), "\xC3\xA9");
    EXPECT_EQ(a.nGetCapacity(), 2 + 3 + 1);
    ExpectTerminated(a);
    ASSERT_EQ(a.nAssignWide(u"", -1, 0, 65001), 0);
    EXPECT_EQ(a.pGetData(), nullptr);
}

TEST_F(StringBufferTest, ConversionThatProducesNothingAnswers105) {
    // A code page the system does not know converts nothing.
    CXString s(u"old");
    // The source is not empty, so getting nothing from it is reported as 105. The old text is
    // already gone by then; callers must not expect it to survive.
    EXPECT_EQ(s.nAssignMultiByte("abc", 3, 0, 4242), 105);
    EXPECT_EQ(s.nGetLength(), 0);
    CXStringA a("old");
    EXPECT_EQ(a.nAssignWide(u"abc", 3, 0, 4242), 105);
    EXPECT_EQ(a.pGetData(), nullptr);
}

TEST_F(StringBufferTest, FromStringWithEndMarker) {
    CXString s(u"ab\xFFFF");
    SetStringEndMarker(s, true);
    CXStringA a;
    // With the flag set, the last unit 0xFFFF is not converted as a character but becomes the byte
    // 0xFF, and the flag moves to the new string. Two letters and the marker give length 3.
    ASSERT_EQ(a.nAssignFromString(s, 1252), 0);
    ASSERT_EQ(a.nGetLength(), 3);
    EXPECT_EQ(std::string(a.pGetText(), 3), "ab\xFF");
    EXPECT_TRUE(a.bHasEndMarker());
    EXPECT_EQ(a.nGetFlags(), 1u);
    ExpectTerminated(a);

    // UTF-8 can express U+FFFF as three bytes, so here the last unit is converted like the others
    // and the result carries no marker flag.
    ASSERT_EQ(a.nAssignFromString(s, 65001), 0);
    EXPECT_STREQ(a.pGetText(), "ab\xEF\xBF\xBF");
    EXPECT_FALSE(a.bHasEndMarker());

    CXString marker(u"\xFFFF");
    SetStringEndMarker(marker, true);
    ASSERT_EQ(a.nAssignFromString(marker, 1252), 0);
    EXPECT_EQ(std::string(a.pGetText(), 1), "\xFF");
    EXPECT_TRUE(a.bHasEndMarker());

    // The same text without the flag: now 0xFFFF is ordinary content, which shows that the flag
    // and not the unit decides.
    SetStringEndMarker(s, false);
    ASSERT_EQ(a.nAssignFromString(s, 1252), 0);
    EXPECT_FALSE(a.bHasEndMarker());
    EXPECT_EQ(a.nGetLength(), 3);  // U+FFFF as any other character ('?')

    CXString empty;
    // The flag is kept in the buffer header, and an empty string has none; the call must not
    // create a buffer for it.
    SetStringEndMarker(empty, true);  // nothing for an empty string
    EXPECT_EQ(empty.pGetData(), nullptr);
}

TEST_F(StringBufferTest, BoundedFormatting) {
    CXString s;
    char expected[700];
    // 1e308 has 309 digits before the point, so with 300 after it the text is 610 characters long:
    // more than a small fixed buffer holds, but within the 700 here.
    std::snprintf(expected, sizeof expected, "%.300f", 1e308);
    ASSERT_EQ(s.nFormat(u"%.300f", 1e308), 0);
    EXPECT_EQ(Text(s), std::u16string(expected, expected + std::strlen(expected)));
    ExpectTerminated(s);

    // An argument pointing into the string itself is read before the buffer goes.
    s = u"abc";
    // The result has to be built completely before the old buffer is released or overwritten, as
    // both arguments still point into it.
    ASSERT_EQ(s.nFormat(u"%s-%s", s.pGetText(), s.pGetText() + 1), 0);
    EXPECT_EQ(Text(s), u"abc-bc");

    CXString other = s;  // a shared buffer is left to its other holder
    ASSERT_EQ(s.nFormat(u"%d", 5), 0);
    EXPECT_EQ(Text(other), u"abc-bc");

    // A format that produces nothing succeeds and leaves the string without a buffer, as any empty
    // assignment does.
    ASSERT_EQ(s.nFormat(u""), 0);
    EXPECT_EQ(s.pGetData(), nullptr);
}

TEST_F(StringBufferTest, FormatConventions) {
    struct Case {
        std::u16string expected;
        std::u16string actual;
    };
    // Each pattern is formatted into a fresh string, so a case cannot depend on the buffer of the
    // one before.
    auto format = [](LPCWSTR pattern, auto... args) {
        CXString s;
        EXPECT_EQ(s.nFormat(pattern, args...), 0);
        return Text(s);
    };
    // The patterns follow the Windows wide rules: %s and %c take UTF-16, while %hs, %hc and %S
    // take 8-bit text. %hd keeps 16 bits, so 65524 becomes 65524 - 65536 = -12. A null text prints
    // as (null), %p gives 16 upper-case digits without 0x, and an unknown conversion is copied as
    // it stands.
    const Case cases[] = {
        {u"42|-7|  3.14|ab  |", format(u"%d|%i|%6.2f|%-4s|", 42, -7, 3.14159, u"ab")},
        {u"hi \u00E9|x|\u20AC|y", format(u"%hs|%c|%c|%hc", "hi \xE9", u'x', 0x20AC, 'y')},
        {u"8-bit", format(u"%S", "8-bit")},
        {u"-9000000000|9000000000|7",
         format(u"%lld|%I64d|%zu", -9000000000LL, 9000000000LL, size_t{7})},
        {u"ff|000000FF|0377|0xff", format(u"%x|%08X|%#o|%#x", 255, 255, 255, 255)},
        {u"100%|(null)|  5|5  ",
         format(u"100%%|%s|%*d|%-*d", static_cast<LPCWSTR>(nullptr), 3, 5, 3, 5)},
        {u"00000000DEADBEEF", format(u"%p", reinterpret_cast<void*>(uintptr_t{0xDEADBEEF}))},
        {u"-12|65535|abc", format(u"%hd|%hu|%.3s", 65524, 65535, u"abcdef")},
        {u"%y", format(u"%y")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << std::string(c.expected.begin(), c.expected.end());
}

TEST_F(StringBufferTest, MessageInserts) {
    CXString out(u"previous");
    // These are numbered inserts and not printf conversions: %1 alone takes a text, and the part
    // between exclamation marks gives the format of another type. The result replaces the previous
    // content.
    FormatMessageText(out, u"%1 has %2!d! items", u"list", 3);
    EXPECT_EQ(Text(out), u"list has 3 items");
}

TEST_F(StringBufferTest, HandOverWithVMValues) {
    CXString s(u"vm");
    CXString t;
    // ShareBuffer adds a reference (1 to 2). Detaching and attaching hand that reference on
    // without changing the count, and ReleaseCopy gives it back. A detached pointer still owns its
    // reference, so it must be attached again or the buffer leaks.
    t.ShareBuffer(s.pGetData());
    EXPECT_EQ(nRefCount(s.pGetData()), 2);
    WCHAR* detached = t.pDetachBuffer();
    EXPECT_EQ(t.pGetData(), nullptr);
    CXString u;
    u.AttachBuffer(detached);
    EXPECT_EQ(nRefCount(s.pGetData()), 2);
    u.ReleaseCopy();
    EXPECT_EQ(nRefCount(s.pGetData()), 1);
}

// Eight threads make 20000 rounds of two copies each, 320000 increments and as many decrements on
// one count. A single lost update would leave it off 1 or free the buffer early. The recording
// allocator has no lock, so the threads must do nothing but copy and release.
TEST_F(StringBufferTest, CountsStayExactAcrossThreads) {
    CXString shared(u"shared");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                CXString copy = shared;
                CXString second(copy);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(nRefCount(shared.pGetData()), 1);
    EXPECT_EQ(allocator.nCount(3), 0);
}

using StringBlobTest = StringAllocatorFixture;

TEST_F(StringBlobTest, HeaderHasNoTerminatorAndCopiesShare) {
    CXBlob blob;
    ASSERT_EQ(blob.nAssign("\x01\x02\x03", 3), 0);
    ExpectHeader(blob.pGetData(), 0, 1, 3, 3);
    CXBlob copy(blob);
    EXPECT_EQ(copy.pGetData(), blob.pGetData());
    EXPECT_EQ(nRefCount(blob.pGetData()), 2);
    CXBlob assigned;
    assigned = blob;
    // Self-assignment must leave the count at 3: blob, copy and assigned each hold one reference.
    CXBlob& same = assigned;  // a self-assignment the compiler does not see as one
    assigned = same;
    EXPECT_EQ(nRefCount(blob.pGetData()), 3);
    CXBlob empty;
    copy = empty;
    EXPECT_EQ(copy.pGetData(), nullptr);
}

// Unlike nReserve on a string, nSetSize moves the length as well, so the blob is 5 bytes long at
// once and its content is up to the caller.
TEST_F(StringBlobTest, SetSize) {
    CXBlob blob;
    ASSERT_EQ(blob.nSetSize(5), 0);
    EXPECT_EQ(blob.nGetSize(), 5);
    ExpectHeader(blob.pGetData(), 0, 1, 5, 5);

    std::memcpy(blob.pGetData(), "abcde", 5);
    CXBlob shared = blob;
    // Shrinking a shared blob must not shorten the other holder's, so the first three bytes go to
    // a new buffer.
    ASSERT_EQ(shared.nSetSize(3), 0);
    EXPECT_NE(shared.pGetData(), blob.pGetData());
    EXPECT_EQ(nRefCount(shared.pGetData()), 1);
    EXPECT_EQ(nRefCount(blob.pGetData()), 1);
    EXPECT_EQ(std::memcmp(shared.pGetData(), "abc", 3), 0);
    EXPECT_EQ(blob.nGetSize(), 5);

    // Growing keeps the five old bytes. The three new ones are not compared, and a caller has to
    // fill them.
    ASSERT_EQ(blob.nSetSize(8), 0);
    EXPECT_EQ(blob.nGetSize(), 8);
    EXPECT_EQ(std::memcmp(blob.pGetData(), "abcde", 5), 0);
    EXPECT_EQ(blob.nSetSize(-1), 108);
}

TEST_F(StringBlobTest, AppendGrowAndTruncate) {
    CXBlob blob;
    ASSERT_EQ(blob.nAppend("ab", 2), 0);
    pGetStringHeader(blob.pGetData())->flags = 0x20000001;
    CXBlob shared = blob;
    ASSERT_EQ(shared.nAppend("cd", 2), 0);  // the old flags word comes along
    EXPECT_EQ(shared.nGetFlags(), 0x20000001u);
    EXPECT_EQ(std::memcmp(shared.pGetData(), "abcd", 4), 0);
    EXPECT_EQ(blob.nGetSize(), 2);

    // The four bytes appended are the blob's own, and the growth moves them, so the source has to
    // be taken from the new buffer.
    ASSERT_EQ(shared.nAppend(shared.pGetData(), 4), 0);  // itself, across a move
    EXPECT_EQ(std::memcmp(shared.pGetData(), "abcdabcd", 8), 0);

    // A size beyond the length is ignored. A real cut clears bit 0 alone: 0x20000001 becomes
    // 0x20000000.
    shared.Truncate(9);
    EXPECT_EQ(shared.nGetSize(), 8);
    shared.Truncate(3);
    EXPECT_EQ(shared.nGetSize(), 3);
    EXPECT_EQ(shared.nGetFlags(), 0x20000000u);  // end marker cleared

    CXBlob other = blob;
    // This differs from the strings, where growing a shared buffer carries the flags word over.
    // The content and its length of 2 are kept in both.
    ASSERT_EQ(other.nGrowBuffer(16), 0);  // shared path: flags start from 0
    EXPECT_EQ(other.nGetFlags(), 0u);
    EXPECT_EQ(other.nGetSize(), 2);
    EXPECT_EQ(other.nGetCapacity(), 16);

    EXPECT_EQ(blob.nGrowBuffer(0x7FFFFF00), 108);  // private: refused, kept
    EXPECT_EQ(blob.nGetSize(), 2);
    other = blob;
    // A shared blob gives up its reference before the size is refused. The caller is left with an
    // empty blob after 108, while the other holder keeps the data with count 1.
    EXPECT_EQ(other.nGrowBuffer(0x7FFFFF00), 108);  // shared: refused, left empty
    EXPECT_EQ(other.pGetData(), nullptr);
    EXPECT_EQ(nRefCount(blob.pGetData()), 1);
}

// Before the VM is linked buffers come from the module's fallback allocator, which stays in
// charge of them once the VM's allocator is there.
TEST(StringFallbackTest, BuffersGoBackToTheAllocatorThatMadeThem) {
    IVMStringAllocator* previous = gpVMStringAllocator;
    gpVMStringAllocator = nullptr;
    CXFallbackStringAllocator& fallback = CXFallbackStringAllocator::rInstance();
    // The fallback allocator is one instance for the whole module and may already have live
    // buffers, so the end of the test compares with this number and not with zero.
    int32_t before = fallback.nLiveBuffers();
    {
        CXString early(u"made before the link");
        CXString copy = early;
        EXPECT_TRUE(fallback.bOwns(early.pGetData()));
        EXPECT_EQ(pGetStringHeader(early.pGetData())->capacity, 40);
        EXPECT_EQ(pGetStringHeader(early.pGetData())->refCount, 2);

        CTestStringAllocator vm;
        gpVMStringAllocator = &vm;
        // With early moved to a VM buffer, copy is the only holder of the fallback one. That makes
        // its own append below a growth in place of ownership, which has to go to the allocator
        // that made the buffer.
        ASSERT_EQ(early.nAppend(u"!"), 0);  // shared: a new buffer from the VM
        EXPECT_FALSE(fallback.bOwns(early.pGetData()));
        ASSERT_EQ(copy.nAppend(u"?"), 0);  // private fallback buffer: grown by the fallback
        EXPECT_TRUE(fallback.bOwns(copy.pGetData()));
        EXPECT_EQ(vm.nCount(5), 0);
        copy.Empty();
        EXPECT_EQ(vm.nCount(3), 0);
        // Each string was emptied while both allocators still existed, and the VM one sees a
        // single Free, for the buffer it made itself.
        early.Empty();
        EXPECT_EQ(vm.nCount(3), 1);
        EXPECT_TRUE(vm.live.empty());
        // vm is destroyed at the end of this block, before the two strings, so the global pointer
        // must not refer to it any longer.
        gpVMStringAllocator = nullptr;
    }
    EXPECT_EQ(fallback.nLiveBuffers(), before);
    gpVMStringAllocator = previous;
}

TEST(StringFallbackTest, RefusesBadSizes) {
    CXFallbackStringAllocator& fallback = CXFallbackStringAllocator::rInstance();
    void* data = nullptr;
    EXPECT_NE(fallback.nAllocate(&data, -1, 0), 0);
    EXPECT_EQ(data, nullptr);
    // Size 0 is valid, unlike a negative one: it gives a real buffer with a header and count 1,
    // which can be grown and has to be freed.
    ASSERT_EQ(fallback.nAllocate(&data, 0, 0), 0);
    EXPECT_EQ(pGetStringHeader(data)->refCount, 1);
    ASSERT_EQ(fallback.nReallocate(&data, 64, 0), 0);
    EXPECT_EQ(pGetStringHeader(data)->capacity, 64);
    fallback.Free(data);
    EXPECT_FALSE(fallback.bOwns(data));
}

TEST(XStringLayoutHelpers, ReplaceReverseFindAndPaddedLength) {
    const struct {
        const char16_t* text;
        const char16_t* find;
        const char16_t* replacement;
        const char16_t* result;
    } replaces[] = {
        {u"a&&b&&", u"&&", u"&", u"a&b&"}, {u"aaa", u"aa", u"b", u"ba"},  // left to right, no
                                                                          // overlaps
        {u"abc", u"b", nullptr, u"ac"},    {u"abc", u"", u"x", u"abc"},  {u"abc", u"abc", u"", u""},
    };
    // The search goes on behind each replacement, so aaa with aa to b gives b and the remaining a.
    // A null replacement deletes the match, and an empty search text changes nothing. The const
    // copy shares the buffer and must keep the old text.
    for (const auto& c : replaces) {
        CXString text(c.text);
        const CXString shared = text;
        text.Replace(c.find, c.replacement);
        EXPECT_EQ(std::u16string(text.pGetText()), std::u16string(c.result));
        EXPECT_EQ(std::u16string(shared.pGetText()), std::u16string(c.text));
    }
    const CXString text(u"abcabc");
    EXPECT_EQ(text.nReverseFind(u"bc"), 4);
    EXPECT_EQ(text.nReverseFind(u"abcabc"), 0);
    EXPECT_EQ(text.nReverseFind(u"x"), -1);
    EXPECT_EQ(text.nReverseFind(u""), -1);
    EXPECT_EQ(text.nReverseFind(u"abcabca"), -1);

    CXString padded(u"ab");
    // A longer length is filled with spaces, also on a string that had no buffer, and a shorter
    // one cuts the text.
    padded.nSetLengthPadded(5);
    EXPECT_EQ(std::u16string(padded.pGetText()), u"ab   ");
    padded.nSetLengthPadded(1);
    EXPECT_EQ(std::u16string(padded.pGetText()), u"a");
    CXString empty;
    empty.nSetLengthPadded(2);
    EXPECT_EQ(std::u16string(empty.pGetText()), u"  ");
}
