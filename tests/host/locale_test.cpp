/*
 * Tests how Locale compares and maps text under flags that choose which differences to ignore. The
 * central rule is that both operations are one folding: two texts compare equal exactly when their
 * mappings are identical, which is checked on a table of pairs and then on a whole range of units.
 * The remaining tests cover buffer sizes, explicit and zero-terminated lengths, the 0 returned on
 * failure, and the code page setting.
 */
#include "host/vm/locale.h"

#include <gtest/gtest.h>

#include <string>

#include "host/vm/text_folding.h"

namespace {

using qxhost::kCompareEqual;
using qxhost::kCompareGreater;
using qxhost::kCompareLess;
using qxhost::Locale;

// Each flag names a difference to ignore, and flags combine as bits; 0 keeps both case and accents
// significant.
constexpr uint32_t kCase = 1;
constexpr uint32_t kAccents = 2;
constexpr uint32_t kBoth = kCase | kAccents;

// Maps in two calls: a null buffer of size 0 asks for the size, then the same arguments fill a
// buffer of that size. The length -1 means zero-terminated, and the count includes the zero, so
// "Élan" needs 5. The zero is dropped before returning, so results compare as plain text.
std::u16string Map(Locale& locale, uint32_t flags, const std::u16string& text) {
    const int32_t needed = locale.nMapText(0, flags, nullptr, 0, text.c_str(), -1);
    EXPECT_GT(needed, 0);
    // Filled with '?' so that a terminating zero the mapping fails to write shows up in the check
    // of the last unit.
    std::u16string out(static_cast<size_t>(needed), u'?');
    EXPECT_EQ(locale.nMapText(0, flags, out.data(), needed, text.c_str(), -1), needed);
    EXPECT_EQ(out.back(), u'\0');
    out.pop_back();
    return out;
}

struct CompareCase {
    const char16_t* a;
    const char16_t* b;
    uint32_t flags;
    int32_t expected;
};

TEST(Locale, CompareAnswersAndAgreesWithMapping) {
    // With flags 0, letters decide first, then accents, then case. "ABC" is less than "abc", yet
    // "Élan" is greater than "elan", because the accent outweighs the capital. Ignoring accents
    // leaves only the case difference, and that pair turns to less.
    const CompareCase cases[] = {
        {u"a", u"b", 0, kCompareLess},
        {u"b", u"a", kBoth, kCompareGreater},
        {u"a", u"B", 0, kCompareLess},  // letters order before case
        {u"", u"", 0, kCompareEqual},
        {u"", u"a", 0, kCompareLess},
        {u"ab", u"abc", kBoth, kCompareLess},
        // Case-only differences.
        {u"ABC", u"abc", kCase, kCompareEqual},
        {u"ABC", u"abc", kAccents, kCompareLess},
        {u"ABC", u"abc", 0, kCompareLess},
        {u"ÀÉÎÕÜÇÑ", u"àéîõüçñ", kCase, kCompareEqual},
        {u"ĀĞŁŒŸŽ", u"āğłœÿž", kCase, kCompareEqual},
        {u"ΣΑΣ", u"σας", kCase, kCompareEqual},  // final sigma folds with sigma
        {u"ПРИВЕТ", u"привет", kCase, kCompareEqual},
        {u"ı", u"I", kCase, kCompareGreater},  // dotless i is its own letter
        // Accent-only differences.
        {u"résumé", u"resume", kAccents, kCompareEqual},
        {u"résumé", u"resume", kCase, kCompareGreater},
        {u"résumé", u"resume", 0, kCompareGreater},
        {u"e\u0301", u"é", kAccents, kCompareEqual},  // decomposed and precomposed
        {u"e\u0301", u"é", 0, kCompareLess},
        {u"Őrség", u"Orseg", kAccents, kCompareEqual},
        // Both.
        {u"Élan", u"elan", kBoth, kCompareEqual},
        {u"Élan", u"elan", kCase, kCompareGreater},
        {u"Élan", u"elan", kAccents, kCompareLess},
        {u"Élan", u"elan", 0, kCompareGreater},
        {u"ÇA", u"ca", kBoth, kCompareEqual},
        {u"Œ", u"oe", kBoth, kCompareGreater},  // a ligature is not an accent
    };
    Locale locale;
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " case " << (&c - cases));
        EXPECT_EQ(locale.nCompare(0x40c, c.flags, c.a, -1, c.b, -1), c.expected);
        // The two unequal answers add up to 4, so the subtraction swaps less and greater when the
        // operands are swapped.
        const int32_t reverse = c.expected == kCompareEqual ? kCompareEqual : 4 - c.expected;
        EXPECT_EQ(locale.nCompare(0x40c, c.flags, c.b, -1, c.a, -1), reverse);
        // The mapping must separate exactly the pairs that the comparison separates, although it
        // is given 0 as its first argument and the comparison 0x40c.
        EXPECT_EQ(Map(locale, c.flags, c.a) == Map(locale, c.flags, c.b),
                  c.expected == kCompareEqual);
    }
}

// Every unit of the folded ranges compares equal to its own mapping, and mapping again
// changes nothing: the comparison and the mapping are one folding.
TEST(Locale, EveryUnitComparesEqualToItsMapping) {
    Locale locale;
    for (uint32_t flags : {0u, kCase, kAccents, kBoth}) {
        // Starts after the zero unit and stays below the surrogates, so each value is a complete
        // character in one UTF-16 unit.
        for (char32_t unit = 1; unit < 0x2000; ++unit) {
            const std::u16string text(1, static_cast<char16_t>(unit));
            const std::u16string mapped = qxhost::FoldText(text, flags);
            // Explicit lengths on both sides let the mapping differ in length from its single
            // source unit. ASSERT stops at the first bad unit instead of reporting thousands.
            ASSERT_EQ(locale.nCompare(0, flags, text.data(), 1, mapped.data(),
                                      static_cast<int32_t>(mapped.size())),
                      kCompareEqual)
                << "unit " << static_cast<uint32_t>(unit) << " flags " << flags;
            ASSERT_EQ(qxhost::FoldText(mapped, flags), mapped);
        }
    }
}

TEST(Locale, MapTextSizesAndFailures) {
    Locale locale;
    const char16_t* text = u"Élan Vital";
    // Ten letters and spaces plus the terminating zero.
    EXPECT_EQ(locale.nMapText(0, kBoth, nullptr, 0, text, -1), 11);
    EXPECT_EQ(Map(locale, kBoth, text), u"elan vital");
    EXPECT_EQ(Map(locale, 0, text), text);

    char16_t small[10];
    EXPECT_EQ(locale.nMapText(0, kBoth, small, 10, text, -1), 0);  // no room for the zero
    char16_t part[4];
    // Three source units give "ela" and a zero: the zero is added and counted even when the source
    // length is explicit.
    EXPECT_EQ(locale.nMapText(0, kBoth, part, 4, text, 3), 4);  // explicit length
    EXPECT_EQ(std::u16string(part), u"ela");

    // Each of these fails with 0: a null buffer with a nonzero size, a negative size, a null
    // source with a nonzero length, and a negative length other than -1.
    EXPECT_EQ(locale.nMapText(0, kBoth, nullptr, 5, text, -1), 0);
    EXPECT_EQ(locale.nMapText(0, kBoth, part, -1, text, -1), 0);
    EXPECT_EQ(locale.nMapText(0, kBoth, part, 4, nullptr, 3), 0);
    EXPECT_EQ(locale.nMapText(0, kBoth, part, 4, text, -2), 0);
    // An empty source may be null; the result is the zero alone. The buffer held "ela" before, so
    // the next check shows that the zero was written.
    EXPECT_EQ(locale.nMapText(0, kBoth, part, 4, nullptr, 0), 1);
    EXPECT_EQ(part[0], u'\0');
}

TEST(Locale, CompareLengthsAndFailures) {
    Locale locale;
    // Only the first two units count, so "cd" and "zz" are not looked at.
    EXPECT_EQ(locale.nCompare(0, 0, u"abcd", 2, u"abzz", 2), kCompareEqual);
    // An explicit length runs past an embedded zero, so the second text is the longer one.
    EXPECT_EQ(locale.nCompare(0, 0, u"ab", 2, u"ab\0c", 4), kCompareLess);
    EXPECT_EQ(locale.nCompare(0, 0, nullptr, 0, u"", -1), kCompareEqual);
    // Failure is 0, distinct from the equal answer that an empty null text gets above.
    EXPECT_EQ(locale.nCompare(0, 0, nullptr, 3, u"abc", -1), 0);
    EXPECT_EQ(locale.nCompare(0, 0, u"abc", -2, u"abc", -1), 0);
}

TEST(Locale, CodePageAndLayoutValue) {
    Locale locale;
    EXPECT_EQ(locale.nGetCodePage(), 1252u);
    locale.SetCodePage(65001);
    EXPECT_EQ(locale.nGetCodePage(), 65001u);
    EXPECT_EQ(locale.nGetLayoutValue(), 0);
}

}  // namespace
