/*
 * Walks a printf format together with its arguments and adds up a length for the result without
 * formatting anything. Both entry points share one template, which reads conversions with the same
 * parser as the formatters and takes the matching arguments from a private copy of the list. The
 * sum is kept in 64 bits and clamped to INT32_MAX at the end.
 */
#include "foundation/format_length.h"

#include <cstring>
#include <string>

#include "foundation/format_spec.h"

namespace {

using qx::format::STFormatSpec;

int64_t nWideLength(const char16_t* text) {
    return static_cast<int64_t>(std::char_traits<char16_t>::length(text));
}

// The larger of `base` and the width, cut to the precision when smaller.
int64_t nFieldLength(int64_t base, const STFormatSpec& spec) {
    // A missing width is -1 and loses to the base: a base of 5 gives 5, or 2 when the precision is
    // 2.
    int64_t length = spec.width > base ? spec.width : base;
    if (spec.precision >= 0 && spec.precision < length) length = spec.precision;
    return length;
}

template <typename TChar>
int32_t nEstimate(const TChar* format, va_list args, int64_t literalSize, bool wideFormat) {
    if (format == nullptr) return 0;
    va_list ap;
    va_copy(ap, args);
    int64_t total = 0;
    for (const TChar* p = format; *p != 0;) {
        if (*p != '%') {
            total += literalSize;
            ++p;
            continue;
        }
        ++p;
        if (*p == '%') {
            total += literalSize;
            ++p;
            continue;
        }
        STFormatSpec spec;
        // The parser also takes '*' values from ap. After an unknown conversion the walk goes on
        // at the unit that stopped the parser, which then counts as literal text.
        p += qx::format::nParseFormatSpec(p, &ap, spec);
        if (spec.alternate) total += 2;
        int64_t widthPlusPrecision =
            int64_t(spec.width > 0 ? spec.width : 0) + (spec.precision > 0 ? spec.precision : 0);
        char c = spec.conversion;
        if (c == 'c' || c == 'C') {
            (void)va_arg(ap, int);
            total += nFieldLength(2, spec);
        } else if (c == 's' || c == 'S') {
            bool wide = qx::format::bTakesWideText(spec, wideFormat);
            bool ownWidth = wide == wideFormat;
            int64_t length;
            if (wide) {
                const char16_t* text = va_arg(ap, const char16_t*);
                // 6 is the length of "(null)", the text the formatter puts in place of a null
                // pointer.
                length = text != nullptr ? nWideLength(text) : (ownWidth ? 6 : 1);
            } else {
                const char* text = va_arg(ap, const char*);
                length =
                    text != nullptr ? static_cast<int64_t>(std::strlen(text)) : (ownWidth ? 6 : 1);
            }
            total += nFieldLength(length > 0 ? length : 1, spec);
        } else if (qx::format::bIsFloatConversion(c)) {
            (void)va_arg(ap, double);
            total += widthPlusPrecision > 512 ? widthPlusPrecision : 512;
        } else if (c == 'n') {
            (void)va_arg(ap, void*);
        } else if (c == 'p' || qx::format::bIsIntegerConversion(c)) {
            if (c == 'p')
                (void)va_arg(ap, void*);
            else
                (void)qx::format::nReadUnsigned(spec, &ap);
            // "%5d" counts 32, "%40.10d" counts 50.
            total += widthPlusPrecision > 32 ? widthPlusPrecision : 32;
        }
        // One field can add over four billion, so leaving here also keeps the 64-bit sum from
        // overflowing on long formats.
        if (total > INT32_MAX) break;
    }
    va_end(ap);
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

}  // namespace

int32_t nEstimateFormatLengthW(LPCWSTR format, va_list args) {
    return nEstimate(format, args, 2, true);
}

int32_t nEstimateFormatLengthA(LPCSTR format, va_list args) {
    return nEstimate(format, args, 1, false);
}
