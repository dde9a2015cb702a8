// The VM's numbers while it converts them: an exact integer, an exact decimal (millionths,
// as the VM's 80-bit decimal holds them) or a real, with the VM's text forms of each.
#pragma once

#include <cstdint>
#include <string>

namespace qxhost {

using Int128 = __int128;

struct VMNumber {
    enum class Kind { Integer, Decimal, Real };

    Kind kind = Kind::Integer;
    Int128 integer = 0;    // Integer: the value; Decimal: the value times 10^6
    double real = 0.0;     // Real: the value; otherwise its nearest double
    bool single = false;   // a 4-byte real: written with the digits a float needs
    bool inexact = false;  // decimals beyond the sixth were dropped from `integer`

    static VMNumber FromInteger(Int128 value);
    static VMNumber FromDecimal(Int128 millionths);
    static VMNumber FromReal(double value, bool single = false);
};

// Decimal magnitudes stay below this (the 80-bit decimal's range).
inline constexpr Int128 kDecimalLimit = Int128{1} << 79;
inline constexpr int64_t kMillion = 1000000;

// Results of ParseNumber.
enum class ParseResult { Ok, NotANumber };

// Blanks around the number, one sign, digits with an optional "." and decimals, and an
// optional exponent. An empty or blank text is 0. Integers without "." or exponent stay
// exact (a real beyond 38 digits), texts with "." become decimals (a real when out of the
// decimal's range), texts with an exponent reals.
ParseResult ParseNumber(const std::u16string& text, VMNumber& out);

// The VM's text of a number: integers in digits, decimals in plain notation without
// trailing zeros, reals in the shortest form that reads back to the same value.
std::u16string FormatNumber(const VMNumber& number);

// The number truncated toward zero to an integer. False for a real that is not finite or is
// out of the 128-bit range. *dropped tells whether a fraction was lost.
bool TruncateToInteger(const VMNumber& number, Int128& out, bool& dropped);
// The number in millionths, rounded to six decimals. False when out of the decimal's range
// or not finite. *dropped tells whether anything was lost.
bool ToMillionths(const VMNumber& number, Int128& out, bool& dropped);
// The nearest double.
double ToDouble(const VMNumber& number);

}  // namespace qxhost
