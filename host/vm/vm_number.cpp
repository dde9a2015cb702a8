#include "host/vm/vm_number.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qxhost {

namespace {

constexpr int kMaxExactIntegerDigits = 38;  // below 2^127
// A decimal gains six digits when it is scaled to millionths, so 32 integer digits become 38, and
// 10^38 - 1 is still below 2^127 (about 1.7 * 10^38).
constexpr int kMaxDecimalIntegerDigits = 32;

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// strtod in the "C" locale: correctly rounded, HUGE_VAL or 0 beyond the range.
double ReadDouble(const std::string& ascii) {
    // Created on first use and kept. Under a locale with a decimal comma, plain strtod would stop
    // at the point and read "1.5" as 1.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(ascii.c_str(), nullptr, cLocale);
}

std::u16string Widen(const char* begin, const char* end) {
    return std::u16string(begin, end);
}

std::string Digits(Int128 value) {
    const bool negative = value < 0;
    // The lowest Int128 has no positive counterpart, so one is added before negating and added
    // back in unsigned arithmetic: -5 becomes 4, then 5.
    auto magnitude =
        static_cast<unsigned __int128>(negative ? -(value + 1) : value) + (negative ? 1u : 0u);
    std::string reversed;
    do {
        reversed.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) reversed.push_back('-');
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string DecimalText(Int128 millionths) {
    const bool negative = millionths < 0;
    // The sign is kept apart because a zero quotient loses it: -500000 splits into 0 and 500000
    // and must read "-0.5".
    const Int128 magnitude = negative ? -millionths : millionths;
    std::string text = (negative ? "-" : "") + Digits(magnitude / kMillion);
    auto fraction = static_cast<int64_t>(magnitude % kMillion);
    if (fraction != 0) {
        text.push_back('.');
        // Stopping when nothing is left keeps inner zeros and omits trailing ones: 1050000 leaves
        // the fraction 50000, which gives "0", then "5", so the text is "1.05".
        for (int64_t unit = kMillion / 10; fraction != 0; unit /= 10) {
            text.push_back(static_cast<char>('0' + fraction / unit));
            fraction %= unit;
        }
    }
    return text;
}

}  // namespace

VMNumber VMNumber::FromInteger(Int128 value) {
    VMNumber number;
    number.kind = Kind::Integer;
    number.integer = value;
    number.real = static_cast<double>(value);
    return number;
}

VMNumber VMNumber::FromDecimal(Int128 millionths) {
    VMNumber number;
    number.kind = Kind::Decimal;
    number.integer = millionths;
    // Converting to double and then dividing by a million could round twice; reading the decimal
    // text rounds once.
    number.real = ReadDouble(DecimalText(millionths));
    return number;
}

VMNumber VMNumber::FromReal(double value, bool single) {
    VMNumber number;
    number.kind = Kind::Real;
    number.real = value;
    number.single = single;
    return number;
}

ParseResult ParseNumber(const std::u16string& text, VMNumber& out) {
    size_t i = 0;
    size_t end = text.size();
    while (i < end && IsBlank(text[i]))
        ++i;
    while (end > i && IsBlank(text[end - 1]))
        --end;
    if (i == end) {
        out = VMNumber::FromInteger(0);
        return ParseResult::Ok;
    }
    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
    }
    const size_t numberStart = i;
    const size_t integerStart = i;
    while (i < end && IsDigit(text[i]))
        ++i;
    const size_t integerEnd = i;
    size_t fractionStart = i;
    size_t fractionEnd = i;
    bool point = false;
    if (i < end && text[i] == u'.') {
        point = true;
        fractionStart = ++i;
        while (i < end && IsDigit(text[i]))
            ++i;
        fractionEnd = i;
    }
    // "5." and ".5" pass, a lone point or sign does not. `out` stays untouched whenever NotANumber
    // is returned.
    if (integerEnd == integerStart && fractionEnd == fractionStart) return ParseResult::NotANumber;
    bool exponent = false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        exponent = true;
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) ++i;
        const size_t exponentStart = i;
        while (i < end && IsDigit(text[i]))
            ++i;
        if (i == exponentStart) return ParseResult::NotANumber;
    }
    if (i != end) return ParseResult::NotANumber;

    std::string ascii = negative ? "-" : "";
    // The scan reached the end, so only ASCII characters are left and the narrowing loses nothing.
    for (size_t k = numberStart; k < end; ++k)
        ascii.push_back(static_cast<char>(text[k]));
    const double real = ReadDouble(ascii);

    // Leading zeros do not count toward the digit limits, so a long run of them does not turn an
    // exact number into a real.
    size_t significant = integerStart;
    while (significant < integerEnd && text[significant] == u'0')
        ++significant;
    const auto integerDigits = static_cast<int>(integerEnd - significant);
    if (exponent || integerDigits > (point ? kMaxDecimalIntegerDigits : kMaxExactIntegerDigits)) {
        out = VMNumber::FromReal(real);
        return ParseResult::Ok;
    }
    Int128 value = 0;
    for (size_t k = significant; k < integerEnd; ++k)
        value = value * 10 + (text[k] - u'0');
    if (!point) {
        out = VMNumber::FromInteger(negative ? -value : value);
        return ParseResult::Ok;
    }
    bool inexact = false;
    // Missing decimals count as zeros: "12.5" goes from 12 to 125 and ends as 12500000.
    for (size_t k = 0; k < 6; ++k) {
        const size_t at = fractionStart + k;
        value = value * 10 + (at < fractionEnd ? text[at] - u'0' : 0);
    }
    for (size_t k = fractionStart + 6; k < fractionEnd; ++k)
        inexact = inexact || text[k] != u'0';
    out = VMNumber::FromDecimal(negative ? -value : value);
    // FromDecimal saw only six decimals. For "1.0000001" `integer` is 1000000, while `real` keeps
    // the nearest double of the whole text and `inexact` is set.
    out.real = real;
    out.inexact = inexact;
    return ParseResult::Ok;
}

std::u16string FormatNumber(const VMNumber& number) {
    switch (number.kind) {
        case VMNumber::Kind::Integer: {
            const std::string digits = Digits(number.integer);
            return Widen(digits.data(), digits.data() + digits.size());
        }
        case VMNumber::Kind::Decimal: {
            const std::string digits = DecimalText(number.integer);
            return Widen(digits.data(), digits.data() + digits.size());
        }
        case VMNumber::Kind::Real:
            break;
    }
    char buffer[64];
    // Narrowing to float first gives the short digits: a 4-byte 0.1 is written "0.1", not with the
    // extra digits of its double.
    const std::to_chars_result written =
        number.single
            ? std::to_chars(buffer, buffer + sizeof(buffer), static_cast<float>(number.real))
            : std::to_chars(buffer, buffer + sizeof(buffer), number.real);
    return Widen(buffer, written.ptr);
}

bool TruncateToInteger(const VMNumber& number, Int128& out, bool& dropped) {
    dropped = false;
    switch (number.kind) {
        case VMNumber::Kind::Integer:
            out = number.integer;
            return true;
        case VMNumber::Kind::Decimal:
            out = number.integer / kMillion;
            dropped = number.inexact || number.integer % kMillion != 0;
            return true;
        case VMNumber::Kind::Real:
            break;
    }
    if (!std::isfinite(number.real)) return false;
    const double whole = std::trunc(number.real);
    // The cast is undefined outside the Int128 range, so the magnitude is limited before it.
    if (std::fabs(whole) >= 0x1p126) return false;
    out = static_cast<Int128>(whole);
    dropped = whole != number.real;
    return true;
}

bool ToMillionths(const VMNumber& number, Int128& out, bool& dropped) {
    dropped = false;
    switch (number.kind) {
        case VMNumber::Kind::Integer:
            // Tested before multiplying, so the product stays below kDecimalLimit and cannot
            // overflow.
            if (number.integer <= -kDecimalLimit / kMillion ||
                number.integer >= kDecimalLimit / kMillion) {
                return false;
            }
            out = number.integer * kMillion;
            return true;
        case VMNumber::Kind::Decimal:
            if (number.integer <= -kDecimalLimit || number.integer >= kDecimalLimit) return false;
            out = number.integer;
            dropped = number.inexact;
            return true;
        case VMNumber::Kind::Real:
            break;
    }
    if (!std::isfinite(number.real)) return false;
    // Rounded to six decimals as the fixed-point text of the real gives them.
    char buffer[400];
    // The largest double needs 309 integer digits, a sign, a point and six decimals, which fits in
    // the buffer.
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof(buffer), number.real, std::chars_format::fixed, 6);
    if (written.ec != std::errc{}) return false;
    VMNumber rounded;
    // The text has a point, so ParseNumber gives a decimal unless there are more than 32 integer
    // digits; then it gives a real, which is out of range here.
    if (ParseNumber(Widen(buffer, written.ptr), rounded) != ParseResult::Ok ||
        rounded.kind != VMNumber::Kind::Decimal) {
        return false;
    }
    if (!ToMillionths(rounded, out, dropped)) return false;
    // Replaces the flag set by the inner call. 0.1 becomes "0.100000", which reads back as the
    // same double, so nothing was lost; a third becomes 0.333333 and differs.
    dropped = rounded.real != number.real;
    return true;
}

double ToDouble(const VMNumber& number) {
    return number.real;
}

}  // namespace qxhost
