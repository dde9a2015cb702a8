/*
 * Reads numbers, lengths, font sizes, alignment words and reference keys from null-terminated
 * text. Two number readers serve the rest: a cursor-based one for lists and values with a suffix,
 * which also steps over separators, and a stricter one built on from_chars for attributes and
 * lengths. Lengths and font sizes then look at the unit behind the number, and their public
 * wrappers handle null text and turn non-finite results into 0.
 */
#include "svg/svg_value_parsers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

#include "draw/draw_context.h"
#include "foundation/grow_array.h"

namespace {

constexpr double kPixelsPerMillimetre96 = 96.0 / 25.4;
// Far beyond any double's range: larger exponents give the same infinity or zero.
constexpr int32_t kExponentLimit = 100000;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

const char* SkipSpace(const char* p) {
    while (IsSvgSpace(*p))
        ++p;
    return p;
}

// True when text starts with `word` (lower case), ignoring ASCII case.
bool bStartsWithNoCase(const char* text, const char* word) {
    // Text shorter than the word stops the loop at its terminator, which matches no letter, so
    // nothing beyond it is read.
    for (; *word; ++text, ++word)
        if (LowerAscii(*text) != *word) return false;
    return true;
}

// Keeps a longer word such as "nonesuch" from being taken for "none".
bool bWordEnds(char c) {
    return c == '\0' || IsSvgSpace(c);
}

// digits x 10^exponent, dividing for negative exponents so that short decimals are exact.
// Powers up to 10^22 are exact doubles: a table spares the power function on the common path.
double dScaleByPowerOfTen(double digits, int32_t exponent) {
    static constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int32_t kLast = static_cast<int32_t>(std::size(kExactPowers)) - 1;
    // Without this, zero digits with a huge exponent would compute 0 x infinity, which is NaN.
    if (digits == 0.0) return 0.0;
    const int32_t magnitude = exponent < 0 ? -exponent : exponent;
    const double power = magnitude <= kLast ? kExactPowers[magnitude] : std::pow(10.0, magnitude);
    return exponent < 0 ? digits / power : digits * power;
}

}  // namespace

bool IsSvgSpace(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool bStartsLikeNumber(const char* text) {
    if (text == nullptr) return false;
    if (IsDigit(text[0])) return true;
    // The second character is read only after a sign or point was found, so an empty text is not
    // read past its terminator.
    return (text[0] == '+' || text[0] == '-' || text[0] == '.') && IsDigit(text[1]);
}

double ReadSvgNumber(const char** cursor) {
    const char* p = SkipSpace(*cursor);
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    double digits = 0.0;
    int32_t exponent = 0;
    for (; IsDigit(*p); ++p)
        digits = digits * 10.0 + (*p - '0');
    if (*p == '.') {
        for (++p; IsDigit(*p); ++p) {
            // Fraction digits join the same integer and lower the exponent: "1.25" becomes 125
            // with exponent -2, and 125 / 100 is exact.
            digits = digits * 10.0 + (*p - '0');
            if (exponent > -kExponentLimit) --exponent;
        }
    }
    if (*p == 'e') {
        ++p;
        bool negativeExponent = false;
        if (*p == '-' || *p == '+') negativeExponent = *p++ == '-';
        int32_t written = 0;
        // All exponent digits are consumed, but the value stops growing at the limit, so it stays
        // below 1000000 and cannot overflow.
        for (; IsDigit(*p); ++p)
            if (written < kExponentLimit) written = written * 10 + (*p - '0');
        exponent += negativeExponent ? -written : written;
    }
    double value = dScaleByPowerOfTen(digits, exponent);
    if (!std::isfinite(value)) value = 0.0;
    if (negative) value = -value;
    // Leaves the cursor on the next item: after reading 10 from "10, 20" it points at the "2".
    // Only one comma is taken, so a second one ends a number list.
    p = SkipSpace(p);
    if (*p == ',') p = SkipSpace(p + 1);
    *cursor = p;
    return value;
}

void ReadSvgNumberList(const char* text, CXGrowArray* numbers) {
    numbers->RemoveAll();
    if (text == nullptr) return;
    const char* p = SkipSpace(text);
    // The test guarantees at least one digit per pass, so the cursor always advances. "1 2 x 3"
    // yields 1 and 2.
    while (bStartsLikeNumber(p)) {
        const auto number = static_cast<float>(ReadSvgNumber(&p));
        if (!numbers->Append(&number)) return;
    }
}

double dReadSvgDouble(const char* text, const char** end) {
    // Set first, so that every refusing return below leaves the end at the start of the text.
    if (end != nullptr) *end = text;
    if (text == nullptr) return 0.0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool plus = *p == '+';
    if (plus) ++p;
    // from_chars takes no "+" of its own: a second sign after it is not a number.
    if (plus && *p == '-') return 0.0;
    double value = 0.0;
    const auto [stop, error] =
        std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
    if (stop == p) return 0.0;
    // from_chars leaves the value untouched here, so the exponent's sign tells the two cases
    // apart: "1e-400" gives 0 with the end after the number, "1e400" gives 0 with the end at the
    // text's start.
    if (error == std::errc::result_out_of_range) {
        // Underflow reads as 0 (the number still ends where it ends); overflow is refused.
        const char* mantissa = p + (*p == '-');
        const char* e = mantissa;
        while (IsDigit(*e) || *e == '.')
            ++e;
        if (!(*e == 'e' || *e == 'E') || e[1] != '-') return 0.0;
        value = 0.0;
    } else if (error != std::errc() || !std::isfinite(value)) {
        return 0.0;
    }
    if (end != nullptr) *end = stop;
    return value;
}

double ReadNumberOrPercent(const char* text, double fallback) {
    if (!bStartsLikeNumber(text)) return fallback;
    const char* p = text;
    const double value = ReadSvgNumber(&p);
    // The number reader has already skipped white space, so both "50%" and "50 %" give 0.5.
    return *p == '%' ? value / 100.0 : value;
}

double ReadOpacity(const char* text) {
    const double value = ReadNumberOrPercent(text, 1.0);
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

double ReadAttributeNumber(const char* attribute) {
    return bStartsLikeNumber(attribute) ? dReadSvgDouble(attribute) : 0.0;
}

double ReadAttributeNumberOrPercent(const char* attribute, double fallback) {
    return ReadNumberOrPercent(attribute, fallback);
}

double ReadAttributeOpacity(const char* attribute) {
    return ReadOpacity(attribute);
}

namespace {

double dLength(const char* text, bool horizontal, bool relative, double reference, double offset,
               IDrawContext* context) {
    const double value = dReadSvgDouble(text);
    // The unit is found by a separate scan from the start of the text, not from where the number
    // reader stopped.
    const char* unit = text;
    while (IsDigit(*unit) || IsSvgSpace(*unit) || *unit == '-' || *unit == '.')
        ++unit;
    // A percentage ignores the relative flag: "50%" of reference 200 with offset 10 gives 110.
    if (*unit == '%') return value * reference / 100.0 + offset;
    double millimetres = 0.0;  // the unit's length in millimetres; 0 for a plain number
    if (unit[0] == 'c' && unit[1] == 'm')
        millimetres = 10.0;
    else if (unit[0] == 'm' && unit[1] == 'm')
        millimetres = 1.0;
    else if (unit[0] == 'i' && unit[1] == 'n')
        millimetres = 25.4;
    else if (unit[0] == 'p' && unit[1] == 't')
        millimetres = -1.0;  // points: a fixed 1.25 pixels
    // Units not matched above, such as "px", also arrive here and count as plain numbers. With
    // relative set, "0.5" of reference 200 plus offset 10 gives 110.
    if (millimetres == 0.0) return relative ? value * reference + offset : value;
    const double perMillimetre =
        context != nullptr ? context->dGetPixelsPerMillimetre(horizontal) : kPixelsPerMillimetre96;
    // A context that reports no resolution leaves the number unscaled, points included.
    if (perMillimetre == 0.0) return value;
    // The negative marker must be handled before the general product below; "72pt" gives 90
    // pixels.
    if (millimetres < 0.0) return value * 90.0 / 72.0;
    return millimetres == 1.0 ? value * perMillimetre : value * millimetres * perMillimetre;
}

double dFontSize(const char* text, double currentSize) {
    const char* start = SkipSpace(text);
    const char* stop = start + std::strlen(start);
    while (stop > start && IsSvgSpace(stop[-1]))
        --stop;
    const auto length = static_cast<size_t>(stop - start);
    // A keyword must be the whole trimmed text, in any case. The absolute sizes are steps of 1.2
    // around 12, and the relative ones apply the same factor to the current size: "larger" turns
    // 10 into 12.
    auto is = [&](const char* word) {
        return std::strlen(word) == length && bStartsWithNoCase(start, word);
    };
    if (is("xx-small")) return 8.333333333;
    if (is("x-small")) return 10.0;
    if (is("medium")) return 12.0;
    if (is("large")) return 14.4;
    if (is("x-large")) return 17.28;
    if (is("xx-large")) return 20.736;
    if (is("larger")) return currentSize * 1.2;
    if (is("smaller")) return currentSize / 1.2;
    const char* unit = start;
    double value = ReadSvgNumber(&unit);
    if (value < 0.0) value = 0.0;
    // Only the start of the remaining text is compared, and case matters except for "Q". An
    // unmatched unit such as "px" leaves the number as pixels.
    auto unitIs = [&](const char* name) {
        return static_cast<size_t>(stop - unit) >= std::strlen(name) &&
               std::strncmp(unit, name, std::strlen(name)) == 0;
    };
    if (unitIs("cm")) return value / 2.54 * 96.0;
    if (unitIs("mm")) return value / 25.4 * 96.0;
    if (unitIs("Q") || unitIs("q")) return value * 0.25 / 25.4 * 96.0;
    if (unitIs("in")) return value * 96.0;
    if (unitIs("pc")) return value / 6.0 * 96.0;
    // At 96 pixels per inch "12pt" is 16 pixels, whereas dLength gives 15 for the same text.
    if (unitIs("pt")) return value / 72.0 * 96.0;
    return value;
}

// Results that overflowed (a huge value times a reference or a unit) read as 0.
double dFiniteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

}  // namespace

double ReadSvgLength(const char* text, bool horizontal, bool relative, double reference,
                     double offset, IDrawContext* context) {
    if (text == nullptr) return 0.0;
    return dFiniteOrZero(dLength(text, horizontal, relative, reference, offset, context));
}

double ReadFontSize(const char* text, double currentSize) {
    if (text == nullptr) return 0.0;
    return dFiniteOrZero(dFontSize(text, currentSize));
}

uint32_t nParsePreserveAspectRatio(const char* text) {
    if (text == nullptr || *text == '\0') return kSvgDisplayStretch;
    const char* p = SkipSpace(text);
    // A leading "defer" is skipped and has no effect on the result.
    if (bStartsWithNoCase(p, "defer") && bWordEnds(p[5])) p = SkipSpace(p + 5);
    if (bStartsWithNoCase(p, "none") && bWordEnds(p[4])) return kSvgDisplayStretch;
    // The horizontal part is 0x40000 for mid and 0x80000 for max, the vertical part 0x10000 and
    // 0x20000; min adds nothing. Each name has eight letters, which the p[8] and p + 8 below rely
    // on.
    static constexpr struct {
        const char* name;
        uint32_t alignment;
    } kAlignments[] = {
        {"xminymin", 0x00000}, {"xmidymin", 0x40000}, {"xmaxymin", 0x80000},
        {"xminymid", 0x10000}, {"xmidymid", 0x50000}, {"xmaxymid", 0x90000},
        {"xminymax", 0x20000}, {"xmidymax", 0x60000}, {"xmaxymax", 0xA0000},
    };
    for (const auto& entry : kAlignments) {
        if (!bStartsWithNoCase(p, entry.name) || !bWordEnds(p[8])) continue;
        p = SkipSpace(p + 8);
        const bool slice = bStartsWithNoCase(p, "slice") && bWordEnds(p[5]);
        // Meet is the default when "slice" does not follow: "xMidYMid" gives 0x50005 and "xMidYMid
        // slice" gives 0x50007.
        return entry.alignment | (slice ? kSvgDisplaySlice : kSvgDisplayMeet);
    }
    return kSvgDisplayStretch;
}

std::string MakeSvgReferenceKey(const char* reference) {
    if (reference == nullptr) return {};
    std::string key = reference;
    if (bStartsWithNoCase(key.c_str(), "url(")) key.erase(0, 4);
    // Strips one character from both ends; a key made up of nothing else becomes empty.
    auto trim = [&key](char c) {
        const size_t first = key.find_first_not_of(c);
        if (first == std::string::npos) {
            key.clear();
            return;
        }
        key = key.substr(first, key.find_last_not_of(c) - first + 1);
    };
    // The closing parenthesis goes before the "#": "url(#grad)" becomes "#grad)", then "#grad",
    // then "grad".
    trim(')');
    key.erase(0, key.find_first_not_of('#') == std::string::npos ? key.size()
                                                                 : key.find_first_not_of('#'));
    trim(' ');
    return key;
}
