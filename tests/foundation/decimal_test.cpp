// The VM's 80-bit decimal: parsing, text, doubles and the word arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/decimal.h"

namespace {

using Int128 = __int128;

// Stores the number of millionths as an 80-bit two's complement value, lowest word first; bits
// above 79 are cut off. Make(-1) therefore gives five words of 0xFFFF.
STDecimal Make(Int128 millionths) {
    STDecimal value{};
    auto bits = static_cast<unsigned __int128>(millionths);
    for (uint16_t& word : value.aWords) {
        word = static_cast<uint16_t>(bits & 0xFFFF);
        bits >>= 16;
    }
    return value;
}

Int128 Millionths(const STDecimal& value) {
    unsigned __int128 bits = 0;
    for (int i = 4; i >= 0; --i)
        bits = (bits << 16) | value.aWords[i];
    // Bit 79 is the sign. For a negative value bits 80 to 127 are set as well, otherwise -1 would
    // read back as 2^80 - 1.
    if ((value.aWords[4] & 0x8000) != 0) bits |= ~static_cast<unsigned __int128>(0) << 80;
    return static_cast<Int128>(bits);
}

std::u16string Text(const STDecimal& value) {
    WCHAR text[kDecimalTextUnits];
    DecimalToText(text, value);
    return text;
}

// The largest 80-bit value, 2^79 - 1 millionths, which is written 604462909807314587.353087.
constexpr Int128 kLargest = (Int128{1} << 79) - 1;

TEST(DecimalText, Parsing) {
    struct Case {
        const char16_t* text;
        int64_t millionths;
    };
    // Decimals past the sixth are cut, not rounded: 0.1234567 keeps 123456. Leading spaces are
    // skipped but a tab is not, and a space after the sign ends the number at 0. Full-width signs
    // count as signs. Parsing stops quietly at the first character that does not fit, so "1.5e3"
    // is 1.5.
    const Case cases[] = {
        {u"12.5", 12500000},
        {u"-0.1234567", -123456},
        {u"-", 0},
        {u"+", 0},
        {u"1.", 1000000},
        {u"\uFF0D3", -3000000},
        {u"\uFF0B3", 3000000},
        {u"   7", 7000000},
        {u"3.x", 3000000},
        {u"1.5e3", 1500000},
        {u"", 0},
        {u"abc", 0},
        {u".5", 500000},
        {u"0.000001", 1},
        {u"- 4", 0},
        {u"\t4", 0},
        {u"007.0100", 7010000},
        {u"2.9999999", 2999999},
    };
    for (const Case& c : cases) {
        STDecimal value{};
        ASSERT_EQ(pDecimalFromText(&value, c.text), &value) << std::string(c.text, c.text + 1);
        EXPECT_EQ(Millionths(value), c.millionths);
    }
    // The start value of 99 proves that a null text really writes 0 and does not merely leave the
    // value alone.
    STDecimal value = Make(99);
    EXPECT_EQ(pDecimalFromText(&value, nullptr), &value);
    EXPECT_EQ(Millionths(value), 0);
}

TEST(DecimalText, OverflowAnswersNull) {
    STDecimal value{};
    ASSERT_NE(pDecimalFromText(&value, u"604462909807314587.353087"), nullptr);
    EXPECT_EQ(Millionths(value), kLargest);
    ASSERT_NE(pDecimalFromText(&value, u"-604462909807314587.353087"), nullptr);
    EXPECT_EQ(Millionths(value), -kLargest);
    EXPECT_EQ(pDecimalFromText(&value, u"604462909807314587.353088"), nullptr);
    EXPECT_EQ(pDecimalFromText(&value, u"604462909807314588"), nullptr)
        << "the missing decimals overflow";
    EXPECT_EQ(pDecimalFromText(&value, u"99999999999999999999999999"), nullptr);
}

TEST(DecimalText, Writing) {
    struct Case {
        Int128 millionths;
        const char16_t* text;
    };
    // Trailing zeros of the fraction are dropped, and the point with them when nothing follows.
    // The last row is the most negative value, whose magnitude does not fit in 80 signed bits, so
    // writing it cannot rely on plain negation.
    const Case cases[] = {
        {1234567, u"1.234567"},
        {10000000, u"10"},
        {-500000, u"-0.5"},
        {0, u"0"},
        {1500000, u"1.5"},
        {2000000, u"2"},
        {-1, u"-0.000001"},
        {kLargest, u"604462909807314587.353087"},
        {-kLargest - 1, u"-604462909807314587.353088"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Make(c.millionths)), c.text);
}

TEST(DecimalText, RoundTrips) {
    for (Int128 millionths : {Int128{0}, Int128{1}, Int128{-1}, Int128{999999}, Int128{1000001},
                              Int128{-123456789012}, kLargest, -kLargest}) {
        const std::u16string text = Text(Make(millionths));
        STDecimal back{};
        ASSERT_NE(pDecimalFromText(&back, text.c_str()), nullptr);
        EXPECT_EQ(Millionths(back), millionths);
    }
}

TEST(DecimalDouble, RoundsToSixDecimals) {
    struct Case {
        double value;
        int64_t millionths;
    };
    // Doubles are rounded to the nearest millionth, unlike text: 123.4567896 becomes 123.456790.
    // Negative zero becomes plain 0.
    const Case cases[] = {
        {1.5, 1500000},           {2.25, 2250000}, {0.1, 100000}, {-1.0000004, -1000000},
        {123.4567896, 123456790}, {0.0, 0},        {-0.0, 0},     {1e12, 1000000000000000000},
    };
    for (const Case& c : cases) {
        STDecimal value{};
        ASSERT_EQ(DecimalFromDouble(&value, c.value), &value) << c.value;
        EXPECT_EQ(Millionths(value), c.millionths) << c.value;
    }
    STDecimal value{};
    // 1e30 would need 1e36 millionths, far above the limit of about 6.04e23.
    for (double bad : {1e30, -1e30, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(DecimalFromDouble(&value, bad), nullptr) << bad;
    }
}

TEST(DecimalWords, NegateMulAddAndAdd) {
    STDecimal value = Make(1);
    NegateDecimal(&value);
    for (uint16_t word : value.aWords)
        EXPECT_EQ(word, 0xFFFF);
    NegateDecimal(&value);
    EXPECT_EQ(Millionths(value), 1);
    // Negating zero sends a carry through all five words and out at the top; the result must be 0
    // again.
    STDecimal zero{};
    NegateDecimal(&zero);
    EXPECT_EQ(Millionths(zero), 0);

    // Multiplies by ten and adds the digit given as a character: 41 x 10 + 7 = 417.
    value = Make(41);
    EXPECT_TRUE(bDecimalMulAdd(&value, u'7'));
    EXPECT_EQ(Millionths(value), 417);
    // Ten times this value is 3 above kLargest. The overflow must be noticed before the result is
    // stored, because the operand has to survive.
    value = Make(kLargest / 10 + 1);
    EXPECT_FALSE(bDecimalMulAdd(&value, u'0'));
    EXPECT_EQ(Millionths(value), kLargest / 10 + 1) << "left as it was";

    value = Make(kLargest);
    EXPECT_FALSE(bDecimalAdd(&value, 1));
    value = Make(-kLargest);
    EXPECT_TRUE(bDecimalAdd(&value, kDecimalScale));
    EXPECT_EQ(Millionths(value), -kLargest + kDecimalScale);
    EXPECT_FALSE(bIsDecimalNotNegative(value));
}

}  // namespace
