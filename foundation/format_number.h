// One printf number conversion through the C library's formatter, appended to a narrow or a
// UTF-16 text (the C library's output for numbers is ASCII). Shared by the module's bounded
// formatters.
#pragma once

#include <cstdio>
#include <string>

#include "foundation/format_spec.h"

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

}  // namespace qx::format
