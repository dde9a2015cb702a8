/*
 * Checks the functions that turn SVG attribute text into numbers, lengths, colours, alignment
 * flags, font sizes, reference keys and matrices. Nearly all the tests run a table of texts
 * against expected results, with emphasis on where reading stops and on what broken, overflowing
 * or null input yields. The readers follow different rules: one number reader moves a cursor along
 * a list, while another reports where it ended, so a result in one table does not carry over to
 * the next.
 */
#include "svg/svg_value_parsers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "draw/gdi/gdi_draw_context.h"
#include "draw/model/matrix.h"
#include "foundation/grow_array.h"
#include "svg/svg_colour_parser.h"
#include "svg/svg_int_conversion.h"
#include "svg/svg_transform_list.h"

namespace {

// A context that reports fixed device resolutions.
class CResolutionContext final : public CDrawContextGdi {
public:
    // The two axes get different values in the tests, so a result shows which of them was used.
    CResolutionContext(double horizontal, double vertical)
        : CDrawContextGdi(nullptr), m_horizontal(horizontal), m_vertical(vertical) {}
    double dGetPixelsPerMillimetre(bool horizontal) override {
        return horizontal ? m_horizontal : m_vertical;
    }

private:
    double m_horizontal;
    double m_vertical;
};

struct SNumberCase {
    const char* text;
    double value;
    const char* rest;  // what the cursor is left on
};

// After a number the reader also takes spaces and a single comma, so "2.5e-1 ,, 3" leaves ", 3". A
// capital E ends the number here. A sign or an "e" without digits after it is still consumed: "-x"
// gives 0 and leaves "x".
TEST(SvgNumber, ReadsValueAndStopsWhereTheGrammarStops) {
    const SNumberCase cases[] = {
        {"1,2 3 ,4", 1, "2 3 ,4"},
        {"-.5", -0.5, ""},
        {"+5", 5, ""},
        {"1e2", 100, ""},
        {"1E2", 1, "E2"},
        {"1e+2x", 100, "x"},
        {"2.5e-1 ,, 3", 0.25, ", 3"},
        {"0.3", 0.3, ""},
        {"  12.", 12, ""},
        {"abc", 0, "abc"},
        {"-x", 0, "x"},
        {"1e", 1, ""},
        // The exponent saturates instead of overflowing; results that are not finite are 0.
        {"1e99999999999999999999", 0, ""},
        {"1e-99999999999999999999", 0, ""},
        {"1e400", 0, ""},
        {"-1e400", 0, ""},
        {"1e-400", 0, ""},
        {"1.5e2147483648", 0, ""},
    };
    for (const auto& c : cases) {
        // The reader advances this pointer, so the case keeps its own for the messages.
        const char* cursor = c.text;
        EXPECT_EQ(ReadSvgNumber(&cursor), c.value) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
    // 400 nines exceed the largest double, about 1.8e308. The value becomes 0, but the digits are
    // still consumed, so a list reader would not stall on them.
    std::string many(400, '9');
    const char* cursor = many.c_str();
    EXPECT_EQ(ReadSvgNumber(&cursor), 0.0) << "a mantissa beyond the double range";
    EXPECT_EQ(*cursor, '\0');
}

// A sign starts a new number without a separator, so "7-8.5" gives 7 and -8.5. Reading ends at
// "none", and the 9 after it is not reached, which leaves six numbers.
TEST(SvgNumber, ListsMixSeparatorsAndStopAtText) {
    CXGrowArray numbers(sizeof(float), 4);
    ReadSvgNumberList(" 0,0 200\t100 , 7-8.5 none 9", &numbers);
    const float expected[] = {0, 0, 200, 100, 7, -8.5f};
    ASSERT_EQ(numbers.nGetCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(*numbers.pAt<float>(i), expected[i]) << i;
    // Null text empties the array; values from an earlier call must not linger.
    ReadSvgNumberList(nullptr, &numbers);
    EXPECT_EQ(numbers.nGetCount(), 0) << "emptied";
    // Looks at the first characters without skipping spaces. A point may start a number, but a
    // sign has to be followed directly by a digit.
    EXPECT_TRUE(bStartsLikeNumber(".5"));
    EXPECT_TRUE(bStartsLikeNumber("-1"));
    EXPECT_FALSE(bStartsLikeNumber("-.5"));
    EXPECT_FALSE(bStartsLikeNumber(" 1"));
    EXPECT_FALSE(bStartsLikeNumber(nullptr));
}

TEST(SvgNumber, DoubleConversionIgnoresTheLocaleAndRefusesNonFinite) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    const std::string saved = previous != nullptr ? previous : "C";
    // A locale with a decimal comma, when the machine has one.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    // The consumed count includes leading spaces, 5 for " +2.5px". Overflow and underflow differ:
    // "1e999" consumes nothing, as if it were no number, while "1e-999" is read to its end as 0.
    // "1,5" must stop at the comma even where the locale uses it as the decimal sign.
    const struct {
        const char* text;
        double value;
        size_t consumed;
    } cases[] = {
        {"1.5", 1.5, 3}, {" +2.5px", 2.5, 5}, {"1E2", 100, 3}, {"-3", -3, 2},   {"inf", 0, 0},
        {"NaN", 0, 0},   {"infinity", 0, 0},  {"0x10", 0, 1},  {"1e999", 0, 0}, {"1e-999", 0, 6},
        {"+-1", 0, 0},   {"", 0, 0},          {"1,5", 1, 1},
    };
    for (const auto& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(dReadSvgDouble(c.text, &end), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << c.text;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // loop uses EXPECT, so a failed case does not skip this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// A percentage, or any number when the relative flag is set, is scaled by the reference and
// shifted by the offset: 0.5 x 200 + 10 = 110. Without a device an inch is 96 and a point 1.25.
// Units outside the known ones, such as em and pc here, leave the bare number.
TEST(SvgLength, UnitsReferencesAndContexts) {
    const struct {
        const char* text;
        bool relative;
        double reference;
        double offset;
        double expected;
    } cases[] = {
        {"50%", false, 200, 10, 110}, {"0.5", true, 200, 10, 110}, {"0.5", false, 200, 10, 0.5},
        {"12pt", false, 0, 0, 15},    {"1in", false, 0, 0, 96},    {"2.54cm", false, 0, 0, 96},
        {"25.4mm", false, 0, 0, 96},  {"10px", true, 3, 0, 30},    {"3pc", false, 0, 0, 3},
        {"2em", false, 0, 0, 2},      {"1e2", false, 0, 0, 100},   {" 7 ", false, 0, 0, 7},
        {"inf", false, 0, 0, 0},      {"abc", false, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ReadSvgLength(c.text, true, c.relative, c.reference, c.offset, nullptr),
                    c.expected, 1e-9)
            << c.text;
    EXPECT_EQ(ReadSvgLength(nullptr, true, false, 1, 1, nullptr), 0.0);

    // With 2 pixels per millimetre across and 4 down, an inch of 25.4 mm is 50.8 or 101.6. The
    // second argument picks the axis, true for horizontal.
    CResolutionContext device(2.0, 4.0);
    EXPECT_DOUBLE_EQ(ReadSvgLength("1in", true, false, 0, 0, &device), 50.8);
    EXPECT_DOUBLE_EQ(ReadSvgLength("1in", false, false, 0, 0, &device), 101.6);
    EXPECT_DOUBLE_EQ(ReadSvgLength("3mm", false, false, 0, 0, &device), 12);
    EXPECT_DOUBLE_EQ(ReadSvgLength("1cm", true, false, 0, 0, &device), 20);
    EXPECT_DOUBLE_EQ(ReadSvgLength("12pt", true, false, 0, 0, &device), 15) << "points fixed";
    // With a resolution of zero, units are dropped and the bare number is returned, even for
    // points, which otherwise do not depend on the device.
    CResolutionContext unknown(0.0, 0.0);
    EXPECT_DOUBLE_EQ(ReadSvgLength("1in", true, false, 0, 0, &unknown), 1) << "no device size";
    EXPECT_DOUBLE_EQ(ReadSvgLength("12pt", true, false, 0, 0, &unknown), 12);
}

// The second argument comes back when the text is null or does not read as a number. Opacities are
// held between 0 and 1, and an unreadable one counts as fully opaque.
TEST(SvgNumber, PercentsAndOpacity) {
    EXPECT_EQ(ReadNumberOrPercent("50%", 7), 0.5);
    EXPECT_EQ(ReadNumberOrPercent("0.25", 7), 0.25);
    EXPECT_EQ(ReadNumberOrPercent("none", 7), 7);
    EXPECT_EQ(ReadNumberOrPercent(nullptr, 7), 7);
    EXPECT_EQ(ReadOpacity("1.5"), 1);
    EXPECT_EQ(ReadOpacity("-2"), 0);
    EXPECT_EQ(ReadOpacity("40%"), 0.4);
    EXPECT_EQ(ReadOpacity("auto"), 1);
    EXPECT_EQ(ReadAttributeNumber("1E2"), 100) << "the C conversion takes either exponent";
    EXPECT_EQ(ReadAttributeNumber(" 5"), 0) << "must start like a number";
    EXPECT_EQ(ReadAttributeNumber(nullptr), 0);
    EXPECT_EQ(ReadAttributeNumberOrPercent(nullptr, 0.5), 0.5);
    EXPECT_EQ(ReadAttributeOpacity("25%"), 0.25);
}

// Short hex digits are doubled, so #abc is AA, BB, CC, stored with red lowest as 0xCCBBAA. Alpha
// digits are accepted and ignored, and bad hex digits count as 0. In rgb() each part is limited to
// 0..255 and cut to a whole number: 50% is 127, and -5, 300, 12.9 become 0, 255, 12. Keywords
// match in either case, the rgb prefix in lower case.
TEST(SvgColour, ReadsHexRgbAndKeywords) {
    const struct {
        const char* text;
        bool accepted;
        uint32_t colour;
    } cases[] = {
        {"#abc", true, 0xCCBBAA},
        {"#abcd", true, 0xCCBBAA},
        {"#abcde", false, 0},
        {"#112233", true, 0x332211},
        {"#11223344", true, 0x332211},
        {"#112233 ", false, 0},
        {"#12345678X", false, 0},
        {"#xyz", true, 0x000000},
        {"#", false, 0},
        {" red", true, 0x0000FF},
        {"RED", true, 0x0000FF},
        {"Red", true, 0x0000FF},
        {"red ", false, 0},
        {"rebeccapurple", true, 0x993366},
        {"transparent", false, 0},
        {"gray", true, 0x808080},
        {"grey", true, 0x808080},
        {"darkgrey", true, 0xA9A9A9},
        {"DarkSlateGrey", true, 0x4F4F2F},
        {"lightgrey", true, 0xD3D3D3},
        {"rgb(255,0,0)", true, 0x0000FF},
        {"rgb( 50% , 0%, 100%)", true, 0xFF007F},
        {"rgba(10, 20, 30, 0.5)", true, 0x1E140A},
        {"rgb(-5, 300, 12.9)", true, 0x0CFF00},
        {"rgb(1e400, 2, 3)", true, 0x030200},
        {"RGB(255,0,0)", false, 0},
        {"rgb(", true, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // The odd starting value shows that refused text leaves the target untouched.
        ColourValue colour(0xDEAD);
        EXPECT_EQ(bParseSvgColour(c.text, &colour), c.accepted) << c.text;
        EXPECT_EQ(colour.nValue, c.accepted ? c.colour : 0xDEADu) << c.text;
    }
    EXPECT_FALSE(bParseSvgColour(nullptr, nullptr));
}

// The flags add up from parts: 0x40000 for xMid, 0x80000 for xMax, 0x10000 for YMid and 0x20000
// for YMax, with a low digit of 5 for meet or 7 for slice. So xMaxYMid is 0x90005. Missing text,
// "none" and unknown words all give 3, and an unknown second word counts as meet.
TEST(SvgPreserveAspectRatio, WordsAndSeparators) {
    const struct {
        const char* text;
        uint32_t flags;
    } cases[] = {
        {nullptr, 3},
        {"", 3},
        {"none", 3},
        {"defer none", 3},
        {"xMinYMin", 0x5},
        {"xMidYMin", 0x40005},
        {"xMaxYMin", 0x80005},
        {"xMinYMid", 0x10005},
        {"  xmidymid meet", 0x50005},
        {"xMaxYMid", 0x90005},
        {"xMinYMax", 0x20005},
        {"xMidYMax", 0x60005},
        {"xMaxYMax", 0xA0005},
        {"xMidYMid slice", 0x50007},
        {"defer xMaxYMax SLICE", 0xA0007},
        {"xMidYMidslice", 3},
        {"xMidYMid slicer", 0x50005},
        {"deferxMidYMid", 3},
        {"middle", 3},
    };
    // Null is replaced in the message because it must not be streamed as a C string.
    for (const auto& c : cases)
        EXPECT_EQ(nParsePreserveAspectRatio(c.text), c.flags) << (c.text ? c.text : "null");
}

// Size keywords are steps of 1.2 around 12: "large" is 14.4 and "x-large" 17.28. "larger" and
// "smaller" work on the second argument instead, 20 x 1.2 = 24. Four Q make one millimetre, 96 /
// 25.4. Negative and overflowing sizes give 0.
TEST(SvgFontSize, KeywordsAndUnits) {
    const struct {
        const char* text;
        double size;
    } cases[] = {
        {"xx-small", 8.333333333},
        {" X-Small ", 10},
        {"medium", 12},
        {"large", 14.4},
        {"x-large", 17.28},
        {"xx-large", 20.736},
        {"larger", 24},
        {"smaller", 20 / 1.2},
        {"small", 0},
        {"2.54cm", 96},
        {"25.4mm", 96},
        {"4Q", 3.7795275590551185},
        {"1in", 96},
        {"6pc", 96},
        {"72pt", 96},
        {"14px", 14},
        {"2em", 2},
        {"150%", 150},
        {"-3pt", 0},
        {"1e308cm", 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ReadFontSize(c.text, 20), c.size, 1e-9) << c.text;
}

// Each end is stripped in a fixed order. At the front the hashes go before the spaces, so the
// space in "url( #grad )" protects the hash; at the back the brackets go before the spaces.
TEST(SvgReference, KeysDropUrlHashAndSpaces) {
    EXPECT_EQ(MakeSvgReferenceKey("url(#grad)"), "grad");
    EXPECT_EQ(MakeSvgReferenceKey("URL(#grad) "), "grad)") << "a trailing space shields ')'";
    EXPECT_EQ(MakeSvgReferenceKey("url( #grad )"), "#grad");
    EXPECT_EQ(MakeSvgReferenceKey("##id"), "id");
    EXPECT_EQ(MakeSvgReferenceKey("))"), "");
    EXPECT_EQ(MakeSvgReferenceKey(nullptr), "");
}

struct SPoint {
    double x;
    double y;
};

// Treats the point as a column vector with the translation in the third column. The bottom row is
// not read, which is enough for affine transforms.
SPoint Apply(const CMatrix& m, SPoint p) {
    return {m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2),
            m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2)};
}

// The function written last acts on the point first: "scale(2) translate(1,1)" takes (0, 0) to (1,
// 1) and then to (2, 2). A function with a wrong argument count or an unknown name is skipped and
// the following ones still apply, so the answer is true as soon as one function took effect.
TEST(SvgTransformList, FunctionsApplyInDocumentOrder) {
    const struct {
        const char* text;
        bool applied;
        SPoint in;
        SPoint out;
    } cases[] = {
        {"rotate(90 10 10)", true, {20, 10}, {10, 20}},
        {"translate(5)", true, {0, 0}, {5, 0}},
        {"scale(2) translate(1,1)", true, {0, 0}, {2, 2}},
        {"translate(1,1) scale(2)", true, {1, 1}, {3, 3}},
        {"scale(2,3)", true, {1, 1}, {2, 3}},
        {"matrix(1 0 0 1 7 -7)", true, {0, 0}, {7, -7}},
        {"skewX(45)", true, {0, 1}, {1, 1}},
        {"skewY(45)", true, {1, 0}, {1, 1}},
        {"TRANSLATE (3 4)", true, {0, 0}, {3, 4}},
        {"translate(1 2 3)", false, {1, 1}, {1, 1}},
        {"rotate(1 2)", false, {1, 1}, {1, 1}},
        {"translate(1 2 3 4 5 6 7 8 9 10 11 12) translate(2)", true, {0, 0}, {2, 0}},
        {"translatexxx(1) scale(2)", true, {1, 1}, {2, 2}},
        {"bogus(1), ,translate(4,5)", true, {0, 0}, {4, 5}},
        {"translate(a)", false, {1, 1}, {1, 1}},
        {"", false, {1, 1}, {1, 1}},
        {"(((", false, {1, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        CMatrix m;
        // Each case starts from the identity, so text without a usable function has to leave the
        // point where it was.
        m.Assign(*CMatrix::pIdentity());
        EXPECT_EQ(bParseTransformList(&m, c.text), c.applied) << c.text;
        const SPoint p = Apply(m, c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.text;
        EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.text;
    }
    CMatrix m;
    m.Assign(*CMatrix::pIdentity());
    EXPECT_FALSE(bParseTransformList(&m, nullptr));
}

// The determinant decides: 1 x 4 - 2 x 2 is 0 for the matrix case. Two scales of 1e300 overflow
// and count as singular too. A scale of 1e-6 must still pass although its determinant is only
// 1e-12, and a skew keeps a determinant of 1 however steep it is.
TEST(SvgTransformList, SingularTransformsAreRecognised) {
    const struct {
        const char* text;
        bool singular;
    } cases[] = {
        {"scale(0)", true},
        {"scale(1, 0)", true},
        {"matrix(1 2 2 4 0 0)", true},
        {"scale(1e300) scale(1e300)", true},
        {"scale(1e-6)", false},
        {"rotate(30) translate(4 4)", false},
        {"skewX(90)", false},
    };
    for (const auto& c : cases) {
        CMatrix m;
        m.Assign(*CMatrix::pIdentity());
        bParseTransformList(&m, c.text);
        EXPECT_EQ(bIsSingularSvgTransform(m), c.singular) << c.text;
    }
}

// Converting a double outside the range of int is undefined in C++, so the value is limited first
// and then cut toward zero. NaN fits neither limit and gives the second argument instead.
TEST(SvgIntConversion, ClampsBeforeConverting) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(nSvgDoubleToInt(99.9), 99);
    EXPECT_EQ(nSvgDoubleToInt(-99.9), -99);
    EXPECT_EQ(nSvgDoubleToInt(1e300), INT32_MAX);
    EXPECT_EQ(nSvgDoubleToInt(kInf), INT32_MAX);
    EXPECT_EQ(nSvgDoubleToInt(-kInf), INT32_MIN);
    EXPECT_EQ(nSvgDoubleToInt(std::nan(""), 100), 100);
    EXPECT_EQ(nSvgDoubleToInt(2147483647.5), INT32_MAX);
}

}  // namespace
