/*
 * Does arithmetic and text conversion on an 80-bit integer counting millionths. Operations widen
 * the five words to 128 bits with nLoad, compute there, check against 2^79 and write back with
 * Store. Parsing builds a magnitude digit by digit and applies the sign at the end; doubles take
 * the same route by being printed as text first.
 */
#include "foundation/decimal.h"

#include <charconv>
#include <cmath>

#include "foundation/cp1252.h"

namespace {

using Int128 = __int128;
using UInt128 = unsigned __int128;

constexpr Int128 kMagnitudeLimit = Int128{1} << 79;  // every magnitude stays below this

// The 80 bits sign-extended.
Int128 nLoad(const STDecimal& value) {
    UInt128 bits = 0;
    for (int i = 4; i >= 0; --i)
        bits = (bits << 16) | value.aWords[i];
    // Bit 15 of the top word is the sign, so the 48 bits above it are filled with ones for a
    // negative value.
    if ((value.aWords[4] & 0x8000) != 0) bits |= ~UInt128{0} << 80;
    return static_cast<Int128>(bits);
}

// The low 80 bits.
void Store(STDecimal* value, Int128 number) {
    auto bits = static_cast<UInt128>(number);
    for (uint16_t& word : value->aWords) {
        word = static_cast<uint16_t>(bits & 0xFFFF);
        bits >>= 16;
    }
}

bool bIsDigit(WCHAR c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

void NegateDecimal(STDecimal* value) {
    // Inverts each word and adds one, carrying upwards from the lowest. For 1 the words become
    // 0xFFFF throughout, which is -1; for 0 the carry runs through all five and leaves 0.
    uint32_t carry = 1;
    for (uint16_t& word : value->aWords) {
        const uint32_t sum = static_cast<uint16_t>(~word) + carry;
        word = static_cast<uint16_t>(sum);
        carry = sum >> 16;
    }
}

bool bDecimalMulAdd(STDecimal* value, WCHAR digit) {
    // Accumulation runs on the magnitude, so the value is never negative here.
    const Int128 result = nLoad(*value) * 10 + (digit - u'0');
    if (result < 0 || result >= kMagnitudeLimit) return false;
    Store(value, result);
    return true;
}

bool bDecimalAdd(STDecimal* value, int64_t millionths) {
    // A 64-bit addend cannot overflow the 128-bit sum, so the range test below sees the true
    // result.
    const Int128 result = nLoad(*value) + millionths;
    Store(value, result);
    return result > -kMagnitudeLimit && result < kMagnitudeLimit;
}

bool bIsDecimalNotNegative(const STDecimal& value) {
    return (value.aWords[4] & 0x8000) == 0;
}

STDecimal* pDecimalFromText(STDecimal* out, LPCWSTR text) {
    *out = STDecimal{};
    if (text == nullptr) return out;
    LPCWSTR p = text;
    while (*p == u' ')
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'\uFF0B') {
        ++p;
    } else if (*p == u'-' || *p == u'\uFF0D') {
        negative = true;
        ++p;
    }
    for (; bIsDigit(*p); ++p) {
        if (!bDecimalMulAdd(out, *p)) return nullptr;
    }
    int decimals = 0;
    // A "." without a digit after it ends the number, so "5." is 5, while ".5" is accepted as 0.5.
    if (*p == u'.' && bIsDigit(p[1])) {
        for (++p; bIsDigit(*p) && decimals < 6; ++p, ++decimals) {
            if (!bDecimalMulAdd(out, *p)) return nullptr;
        }
    }
    // Pads to six decimals so that the integer always counts millionths: "-1.5" gathers 15, five
    // zeros make 1500000, and the negation follows. "1.2345678" stops at 1234567.
    for (; decimals < 6; ++decimals) {
        if (!bDecimalMulAdd(out, u'0')) return nullptr;
    }
    if (negative) NegateDecimal(out);
    return out;
}

STDecimal* DecimalFromDouble(STDecimal* out, double value) {
    // "nan" and "inf" would parse as 0.
    if (!std::isfinite(value)) return nullptr;
    // The C runtime's "%.6f", independent of the process locale. The longest double in fixed
    // notation has 309 integer digits.
    char digits[400];
    // One byte is held back for the terminator, since to_chars writes none.
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof(digits) - 1, value, std::chars_format::fixed, 6);
    if (written.ec != std::errc{}) return nullptr;
    *written.ptr = 0;
    WCHAR wide[sizeof(digits)];
    nCp1252ToUnicodeText(digits, -1, wide, static_cast<int32_t>(sizeof(digits)));
    return pDecimalFromText(out, wide);
}

void DecimalToText(LPWSTR out, const STDecimal& value) {
    const Int128 number = nLoad(value);
    // The magnitude fits unsigned even for -2^79.
    UInt128 magnitude = number < 0 ? static_cast<UInt128>(-number) : static_cast<UInt128>(number);
    auto fraction = static_cast<uint32_t>(magnitude % kDecimalScale);
    UInt128 whole = magnitude / kDecimalScale;

    // Digits come out lowest first and are copied back in reverse; the do loop gives a whole part
    // of zero its "0".
    WCHAR reversed[kDecimalTextUnits];
    int n = 0;
    do {
        reversed[n++] = static_cast<WCHAR>(u'0' + static_cast<int>(whole % 10));
        whole /= 10;
    } while (whole != 0);

    LPWSTR p = out;
    if (number < 0) *p++ = u'-';
    while (n > 0)
        *p++ = reversed[--n];
    if (fraction != 0) {
        *p++ = u'.';
        // Stops once nothing remains, which drops trailing zeros but keeps leading ones: 50000
        // writes "0", then "5", giving ".05".
        for (uint32_t unit = kDecimalScale / 10; fraction != 0; unit /= 10) {
            *p++ = static_cast<WCHAR>(u'0' + fraction / unit);
            fraction %= unit;
        }
    }
    *p = 0;
}
