// Free text helpers: locale calls, bounded copies, code page 1252, number texts, format
// estimates, primes, and the inline converter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/cp1252.h"
#include "foundation/format_length.h"
#include "foundation/multibyte_to_wide.h"
#include "foundation/object_release.h"
#include "foundation/prime.h"
#include "foundation/text_helpers.h"
#include "foundation/vm_links.h"
#include "foundation/xstring.h"

namespace {

// Records the locale calls and answers fixed values.
class CRecordingLocale final : public IVMLocale {
public:
    UINT nGetCodePage() override { return 1252; }
    int32_t nCompare(uint32_t locale, uint32_t flags, LPCWSTR a, int32_t lengthA, LPCWSTR b,
                     int32_t lengthB) override {
        // The fields follow the order of STCall. The first one, 7 here and 13 in nMapText, tells
        // the test which method was called.
        calls.push_back({7, locale, flags, lengthA, lengthB, 0});
        (void)a;
        (void)b;
        // A fixed answer that does not depend on the texts, so the test can see that it is passed
        // through unchanged.
        return 3;
    }
    int32_t nMapText(uint32_t locale, uint32_t flags, LPWSTR dest, int32_t destSize, LPCWSTR source,
                     int32_t sourceLength) override {
        // The source length goes into length1. There is no second text, so length2 stays 0.
        calls.push_back({13, locale, flags, sourceLength, 0, destSize});
        (void)dest;
        (void)source;
        return 42;
    }
    int32_t nGetLayoutValue() override { return 0; }

    struct STCall {
        int slot;
        uint32_t locale;
        uint32_t flags;
        int32_t length1;
        int32_t length2;
        int32_t destSize;
    };
    std::vector<STCall> calls;
};

// Swaps the global locale service for one scope. The old pointer is saved in the initialiser,
// before the body overwrites it, and is put back even when an ASSERT leaves the test early.
struct LocaleScope {
    explicit LocaleScope(IVMLocale* locale) : previous(gpVMLocale) { gpVMLocale = locale; }
    ~LocaleScope() { gpVMLocale = previous; }
    IVMLocale* previous;
};

// Turns ordinary arguments into the va_list the estimator takes. The arguments must match the
// format, since the estimator reads texts and star widths from them.
int32_t EstimateW(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int32_t n = nEstimateFormatLengthW(format, args);
    va_end(args);
    return n;
}

int32_t EstimateA(LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int32_t n = nEstimateFormatLengthA(format, args);
    va_end(args);
    return n;
}

}  // namespace

// Checks what is handed to the service: both helpers pass -1 as the length of a zero-terminated
// text. The recorder does not fill dest, so only the return value is looked at.
TEST(TextHelpersTest, LocaleServiceCalls) {
    CRecordingLocale locale;
    LocaleScope scope(&locale);
    EXPECT_EQ(nCompareTextNoCase(u"a", u"b"), 3);
    WCHAR dest[8];
    EXPECT_EQ(nMapTextForHash(dest, 8, u"abc"), 42);
    // Stops the test before calls[0] and calls[1] are read from a shorter vector.
    ASSERT_EQ(locale.calls.size(), 2u);
    EXPECT_EQ(locale.calls[0].slot, 7);
    EXPECT_EQ(locale.calls[0].locale, 0x400u);
    EXPECT_EQ(locale.calls[0].flags, 3u);
    EXPECT_EQ(locale.calls[0].length1, -1);
    EXPECT_EQ(locale.calls[0].length2, -1);
    EXPECT_EQ(locale.calls[1].slot, 13);
    EXPECT_EQ(locale.calls[1].locale, 0x40Cu);
    EXPECT_EQ(locale.calls[1].flags, 3u);
    EXPECT_EQ(locale.calls[1].length1, -1);
    EXPECT_EQ(locale.calls[1].destSize, 8);
}

// With no service installed the helpers fold the text themselves, ignoring case and the accents
// used here. The comparison gives 1 for less, 2 for equal and 3 for greater, and a null text
// equals an empty one.
TEST(TextHelpersTest, FoldingWithoutTheLocaleService) {
    LocaleScope scope(nullptr);
    EXPECT_EQ(nCompareTextNoCase(u"\u00C9t\u00E9", u"ETE"), 2);
    EXPECT_EQ(nCompareTextNoCase(u"abc", u"ABD"), 1);
    EXPECT_EQ(nCompareTextNoCase(u"b", u"A"), 3);
    EXPECT_EQ(nCompareTextNoCase(u"ab", u"a"), 3);
    EXPECT_EQ(nCompareTextNoCase(nullptr, u""), 2);
    EXPECT_EQ(nCompareTextNoCase(u"\u0394\u0416", u"\u03B4\u0436"), 2);

    WCHAR a[8];
    WCHAR b[8];
    // A null destination of size 0 asks for the room needed: four characters and the terminator.
    EXPECT_EQ(nMapTextForHash(nullptr, 0, u"Caf\u00E9"), 5);
    ASSERT_EQ(nMapTextForHash(a, 8, u"Caf\u00E9"), 5);
    ASSERT_EQ(nMapTextForHash(b, 8, u"CAFE"), 5);
    // Texts that differ in case and accent map to the same text, so they can share a hash.
    EXPECT_EQ(std::u16string(a), std::u16string(b));
    // Three places cannot hold the five needed, and the result is 0 instead of a shortened text.
    EXPECT_EQ(nMapTextForHash(a, 3, u"Caf\u00E9"), 0);
}

TEST(TextHelpersTest, TrimAndCopies) {
    WCHAR text[] = u"abc \t\r\n\u00A0";
    TrimTrailingSpaces(text);
    EXPECT_EQ(std::u16string(text), u"abc");
    TrimTrailingSpaces(nullptr);
    WCHAR blank[] = u"   ";
    TrimTrailingSpaces(blank);
    EXPECT_EQ(blank[0], 0);

    WCHAR dest[8];
    // The filler leaves no zero in the array, so a missing terminator would show in the
    // comparison.
    std::fill(std::begin(dest), std::end(dest), u'#');
    // The size counts the terminator: five places take four characters, and the result is the
    // number of characters without the zero.
    EXPECT_EQ(nCopyTextBounded(dest, 5, u"0123456789", -1), 4);
    EXPECT_EQ(std::u16string(dest), u"0123");
    EXPECT_EQ(nCopyTextBounded(dest, 8, u"0123456789", 2), 2);
    EXPECT_EQ(std::u16string(dest), u"01");
    EXPECT_EQ(nCopyTextBounded(dest, 8, u"ab", -1), 2);
    // Size 0 writes nothing at all, not even a terminator, so "ab" from the call before is still
    // there.
    EXPECT_EQ(nCopyTextBounded(dest, 0, u"ab", -1), 0);
    EXPECT_EQ(std::u16string(dest), u"ab");

    std::fill(std::begin(dest), std::end(dest), u'#');
    EXPECT_EQ(nCopyTextN(u"abc", -1, dest, 8), 4);  // with the terminator
    EXPECT_EQ(std::u16string(dest), u"abc");
    // Only two of the three characters fit. They overwrite the start of "abc", leaving "xyc".
    EXPECT_EQ(nCopyTextN(u"xyz", 3, dest, 2), 2);
    EXPECT_EQ(dest[0], u'x');
    EXPECT_EQ(dest[2], u'c');  // no terminator added
    // With no destination the result is the count needed, here the given length without a
    // terminator.
    EXPECT_EQ(nCopyTextN(u"xyz", 3, nullptr, 0), 3);

    // The copy comes from the heap and belongs to the caller, who releases it with free. A null
    // text gives null.
    WCHAR* copy = pDuplicateText(u"dup");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), u"dup");
    std::free(copy);
    EXPECT_EQ(pDuplicateText(nullptr), nullptr);

    // Code page 65001 is UTF-8, where the bytes C3 A9 are the single character U+00E9.
    WCHAR* wide = pMultiByteToHeapText("caf\xC3\xA9", -1, 65001);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"caf\u00E9");
    std::free(wide);
    // An empty text still gives an allocated buffer, so null is not used to mean "empty".
    wide = pMultiByteToHeapText("", -1, 65001);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], 0);
    std::free(wide);
}

// The code page departs from Latin-1 only between 0x80 and 0x9F. Bytes with no character there,
// such as 0x81 and 0x9D, keep their own value.
TEST(TextHelpersTest, Cp1252) {
    EXPECT_EQ(nCp1252ToUnicode(0x80), 0x20AC);
    EXPECT_EQ(nCp1252ToUnicode(0x81), 0x0081);
    EXPECT_EQ(nCp1252ToUnicode(0x41), 0x0041);
    EXPECT_EQ(nCp1252ToUnicode(0x9F), 0x0178);
    EXPECT_EQ(nCp1252ToUnicode(0x9D), 0x009D);
    EXPECT_EQ(nCp1252ToUnicode(0xFF), 0x00FF);

    WCHAR dest[8];
    EXPECT_EQ(nCp1252ToUnicodeText("a\x80", -1, nullptr, 0), 3);  // with the terminator
    EXPECT_EQ(nCp1252ToUnicodeText("a\x80", -1, dest, 8), 3);
    EXPECT_EQ(std::u16string(dest), u"a\x20AC");
    // The explicit length leaves out the terminator, and the copy stops when the four places are
    // full. The last place holds 'd', so this result is not a zero-terminated text.
    EXPECT_EQ(nCp1252ToUnicodeText("abcdef", 6, dest, 4), 4);
    EXPECT_EQ(dest[3], u'd');
}

TEST(TextHelpersTest, ReplaceExponentD) {
    struct Case {
        LPCWSTR text;
        LPCWSTR expected;  // null: no number
        bool same;         // the text itself comes back
    };
    // A 'd' or 'D' exponent becomes 'E', with leading spaces and the sign kept. Text without a
    // digit before the exponent, or with a foreign character as in "0x1d", gives null.
    const Case cases[] = {
        {u"1.5d3", u"1.5E3", false}, {u"  -2D-4", u"  -2E-4", false}, {u"0x1d", nullptr, false},
        {u"e5", nullptr, false},     {u"12345", u"12345", true},      {u"  +", nullptr, false},
        {u"", nullptr, false},
    };
    for (const Case& c : cases) {
        WCHAR buffer[30];
        CXString longText;
        LPCWSTR result = pReplaceExponentD(c.text, buffer, longText);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, nullptr) << std::string(c.text, c.text + 3);
            continue;
        }
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(std::u16string(result), c.expected);
        // With no D to replace, the function returns the caller's own pointer, so the result lives
        // only as long as that text.
        if (c.same) {
            EXPECT_EQ(result, c.text);
        }
    }
    // These 42 characters do not fit the buffer of 30, so the result is built in longText and
    // points into it. It is valid only while longText is left alone.
    std::u16string longNumber = std::u16string(40, u'1') + u"d2";
    WCHAR buffer[30];
    CXString longText;
    LPCWSTR result = pReplaceExponentD(longNumber.c_str(), buffer, longText);
    EXPECT_EQ(result, longText.pGetText());
    EXPECT_EQ(std::u16string(result), std::u16string(40, u'1') + u"E2");
}

TEST(TextHelpersTest, IsPrime) {
    // The function counts 1 as prime. 4294967291 is the largest prime in 32 bits, where the square
    // of a trial divisor could overflow.
    const uint32_t primes[] = {1, 2, 3, 5, 7, 97, 65521, 4294967291u};
    // Squares such as 25 and 49 are caught only if the square root itself is tried as a divisor.
    const uint32_t composites[] = {0, 4, 9, 15, 25, 49, 65535, 4294967295u};
    for (uint32_t n : primes)
        EXPECT_TRUE(bIsPrime(n)) << n;
    for (uint32_t n : composites)
        EXPECT_FALSE(bIsPrime(n)) << n;
}

TEST(TextHelpersTest, ReleaseObjectPointer) {
    struct Counted {
        int releases = 0;
        void Release() { ++releases; }
    };
    Counted object;
    Counted* pointer = &object;
    // The helper takes the address of the pointer so that it can clear it after the release. The
    // second call then finds null and does nothing.
    ReleaseObjectPointer(&pointer);
    EXPECT_EQ(object.releases, 1);
    EXPECT_EQ(pointer, nullptr);
    ReleaseObjectPointer(&pointer);
    EXPECT_EQ(object.releases, 1);
}

// The estimates are upper bounds: 32 for an integer, 512 for a floating number, more when width
// plus precision is larger, as in 600 + 2 = 602. The wide version counts two for a literal
// character and the narrow one counts one, so "ab%%" gives 6 and 3. A '#' adds 2.
TEST(TextFormatLengthTest, Estimates) {
    EXPECT_EQ(EstimateW(u"%d", 5), 32);
    EXPECT_EQ(EstimateW(u"%.2f", 1.0), 512);
    EXPECT_EQ(EstimateW(u"%s", u"0123456789"), 10);
    EXPECT_EQ(EstimateW(u"ab%%"), 6);
    EXPECT_EQ(EstimateA("ab%%"), 3);
    EXPECT_EQ(EstimateW(u"%#x", 1), 34);
    EXPECT_EQ(EstimateW(u"%*d", 40, 1), 40);
    EXPECT_EQ(EstimateW(u"%20.30d", 1), 50);
    EXPECT_EQ(EstimateW(u"%600.2f", 1.0), 602);
    // A null text for %s counts as the six characters of "(null)".
    EXPECT_EQ(EstimateW(u"%s", static_cast<LPCWSTR>(nullptr)), 6);
    EXPECT_EQ(EstimateW(u"%S", static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(EstimateW(u"%hs|%ls", "abc", u"de"), 3 + 2 + 2);
    // A text argument counts at least 1, even when it is empty.
    EXPECT_EQ(EstimateW(u"%s", u""), 1);
    EXPECT_EQ(EstimateW(u"%10s", u"ab"), 10);
    // The precision caps a text, whereas a width as in the line above raises it.
    EXPECT_EQ(EstimateW(u"%.1s", u"abc"), 1);
    EXPECT_EQ(EstimateW(u"%c", u'x'), 2);
    EXPECT_EQ(EstimateW(u"%lld%s", 1LL, u"abc"), 35);  // the 64-bit argument is stepped over
    EXPECT_EQ(EstimateA("%s", "abcd"), 4);
    EXPECT_EQ(EstimateA("%S", u"abcde"), 5);
    EXPECT_EQ(EstimateW(u"%n", nullptr), 0);
}

// One converter is reused for short, long, borderline, empty and failing input, so each nSet has
// to replace what the call before left, whether it was held inline or in the string.
TEST(TextConversionTest, MultiByteToWideInlineOrString) {
    CMultiByteToWide convert;
    EXPECT_EQ(std::u16string(convert.pGetText()), u"");
    ASSERT_EQ(convert.nSet("caf\xC3\xA9", 65001), 0);
    EXPECT_EQ(std::u16string(convert.pGetText()), u"caf\u00E9");

    std::string longText(300, 'z');
    ASSERT_EQ(convert.nSet(longText.c_str(), 65001), 0);
    EXPECT_EQ(std::u16string(convert.pGetText()), std::u16string(300, u'z'));

    std::string edge(253, 'e');  // the longest text that stays inline
    ASSERT_EQ(convert.nSet(edge.c_str(), 65001), 0);
    EXPECT_EQ(std::u16string(convert.pGetText()).size(), 253u);

    ASSERT_EQ(convert.nSet("", 65001), 0);
    EXPECT_EQ(std::u16string(convert.pGetText()), u"");
    // An unknown code page returns an error code and leaves an empty text, not the previous one.
    EXPECT_EQ(convert.nSet("abc", 4242), 105);
    EXPECT_EQ(std::u16string(convert.pGetText()), u"");
}
