// STDecimal: the VM's fixed-point decimal. Five 16-bit words, least significant first, form
// one 80-bit two's-complement integer that holds the value times 10^6 (six decimal places).
// Every magnitude the module produces is below 2^79.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

struct STDecimal {
    uint16_t aWords[5];
};
static_assert(sizeof(STDecimal) == 10);

// Six decimal places: the stored integer is the value times this.
inline constexpr int64_t kDecimalScale = 1000000;
// Room DecimalToText needs: sign, 18 integer digits, ".", 6 decimals and the terminator.
inline constexpr int32_t kDecimalTextUnits = 28;

// Two's-complement negation of the 80 bits.
void NegateDecimal(STDecimal* value);
// value = value * 10 + digit ('0' to '9'); false when the result no longer fits below 2^79
// (the value is then left as it was).
bool bDecimalMulAdd(STDecimal* value, WCHAR digit);
// Adds a signed count of millionths. False when the result leaves the decimal's range; the
// 80-bit wrapped result is stored all the same.
bool bDecimalAdd(STDecimal* value, int64_t millionths);
// True when bit 15 of the fifth word is clear.
bool bIsDecimalNotNegative(const STDecimal& value);

// Parses blanks, one sign ("+", "-" or their fullwidth forms), digits, and up to six
// decimals after a "." that is followed by a digit; further decimals are cut, not rounded,
// and whatever follows the number is ignored. Null text counts as "". Answers `out`, or null
// on overflow.
STDecimal* pDecimalFromText(STDecimal* out, LPCWSTR text);
// The double rounded to six decimals. Null (out undefined) when it does not fit or is not a
// finite number.
STDecimal* DecimalFromDouble(STDecimal* out, double value);
// Plain notation into `out` (kDecimalTextUnits units at least): "-" for negatives, the
// integer part, then "." and the decimals without trailing zeros, when any remain.
void DecimalToText(LPWSTR out, const STDecimal& value);
