// One printf number conversion through the C library's formatter, appended to a narrow or a
// UTF-16 text (the C library's output for numbers is ASCII). Shared by the module's bounded
// formatters.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "foundation/format_spec.h"
#include "foundation/string_buffer.h"

namespace qx::format {

// Widths and precisions travel as '*' arguments; the result is formatted at its full length.
template <typename Text, typename T>
bool bAppendFormattedNumber(Text& out, const STFormatSpec& spec, const char* lengthModifier,
                            char conversion, T value) {
    char pattern[16];
    size_t n = 0;
    pattern[n++] = '%';
    if (spec.leftAlign) pattern[n++] = '-';
    if (spec.plus) pattern[n++] = '+';
    if (spec.space) pattern[n++] = ' ';
    if (spec.zeroPad) pattern[n++] = '0';
    if (spec.alternate) pattern[n++] = '#';
    if (spec.width >= 0) pattern[n++] = '*';
    if (spec.precision >= 0) {
        pattern[n++] = '.';
        pattern[n++] = '*';
    }
    for (const char* m = lengthModifier; *m != 0 && n < sizeof pattern - 2; ++m)
        pattern[n++] = *m;
    pattern[n++] = conversion;
    pattern[n] = 0;

    auto run = [&](char* buffer, size_t size) {
        if (spec.width >= 0 && spec.precision >= 0)
            return std::snprintf(buffer, size, pattern, spec.width, spec.precision, value);
        if (spec.width >= 0) return std::snprintf(buffer, size, pattern, spec.width, value);
        if (spec.precision >= 0) return std::snprintf(buffer, size, pattern, spec.precision, value);
        return std::snprintf(buffer, size, pattern, value);
    };
    char small[64];
    const int length = run(small, sizeof small);
    if (length < 0) return false;
    if (static_cast<size_t>(length) < sizeof small) {
        out.append(small, small + length);
        return true;
    }
    std::string large(static_cast<size_t>(length) + 1, '\0');
    if (run(large.data(), large.size()) != length) return false;
    out.append(large.begin(), large.begin() + length);
    return true;
}

// The printf loop shared by the narrow and the UTF-16 formatters: literal text, "%%", and
// conversions handed to `append` (out, spec, args) -> bool. Answers 0, or 108 when the result
// would pass the string limit.
template <typename Text, typename Unit, typename AppendConversion>
int32_t nFormatLoop(Text& out, const Unit* format, va_list* args, AppendConversion append) {
    for (const Unit* p = format; *p != 0;) {
        if (*p != '%') {
            const Unit* literal = p;
            while (*p != 0 && *p != '%')
                ++p;
            out.append(literal, p);
        } else if (p[1] == '%') {
            out.push_back('%');
            p += 2;
        } else {
            STFormatSpec spec;
            const int32_t used = nParseFormatSpec(p + 1, args, spec);
            if (spec.conversion == 0) {
                out.append(p, p + 1 + used);  // not a conversion: the text stands as written
                p += 1 + used;
                if (*p == 0) break;
                continue;
            }
            p += 1 + used;
            if (spec.width > kStringMaxUnits || spec.precision > kStringMaxUnits)
                return kStringTooLarge;
            if (!append(out, spec, args)) return kStringTooLarge;
        }
        if (out.size() > static_cast<size_t>(kStringMaxUnits)) return kStringTooLarge;
    }
    return kStringOk;
}

// Runs the loop on a copy of the argument list; memory and length failures become codes.
template <typename Text, typename Unit, typename AppendConversion>
int32_t nFormatBounded(Text& out, const Unit* format, va_list args, AppendConversion append) {
    if (format == nullptr) return kStringOk;
    constexpr int32_t kOutOfMemory = 8;
    va_list ap;
    va_copy(ap, args);
    int32_t code;
    try {
        code = nFormatLoop(out, format, &ap, append);
    } catch (const std::bad_alloc&) {
        code = kOutOfMemory;
    } catch (const std::length_error&) {
        code = kStringTooLarge;
    }
    va_end(ap);
    return code;
}

}  // namespace qx::format
