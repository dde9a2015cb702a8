// One printf conversion of the module's bounded formatters, for a narrow or a UTF-16 result:
// texts and characters of the result's own width are copied, those of the other width are
// converted by the formatter's `Output::Convert`, numbers go through the C library.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "foundation/format_number.h"
#include "foundation/format_spec.h"

namespace qx::format {

// A text or character field, padded to the width.
template <typename Char>
void AppendField(std::basic_string<Char>& out, const STFormatSpec& spec, const Char* units,
                 size_t count) {
    const int64_t padding = spec.width > 0 ? spec.width - static_cast<int64_t>(count) : 0;
    const Char fill = spec.zeroPad && !spec.leftAlign ? Char('0') : Char(' ');
    if (!spec.leftAlign && padding > 0) out.append(static_cast<size_t>(padding), fill);
    out.append(units, count);
    if (spec.leftAlign && padding > 0) out.append(static_cast<size_t>(padding), Char(' '));
}

// `Output` gives the result's unit (`Char`), whether the format's own units are wide
// (`kWideFormat`) and `Convert(const OtherChar*, size_t)` into a std::basic_string<Char>.
template <typename Output>
bool bAppendConversion(std::basic_string<typename Output::Char>& out, const STFormatSpec& spec,
                       va_list* args) {
    using Char = typename Output::Char;
    const auto appendUnits = [&](const STFormatSpec& field, const auto* units, size_t count) {
        using Unit = std::remove_cv_t<std::remove_pointer_t<decltype(units)>>;
        if constexpr (std::is_same_v<Unit, Char>) {
            AppendField(out, field, units, count);
        } else {
            const std::basic_string<Char> converted = Output::Convert(units, count);
            AppendField(out, field, converted.data(), converted.size());
        }
    };
    const auto appendText = [&](const auto* text, const auto* null) {
        if (text == nullptr) text = null;
        const size_t limit = spec.precision >= 0 ? static_cast<size_t>(spec.precision) : SIZE_MAX;
        size_t count = 0;
        while (count < limit && text[count] != 0)
            ++count;
        appendUnits(spec, text, count);
    };
    const char c = spec.conversion;
    const bool wide = bTakesWideText(spec, Output::kWideFormat);
    if (c == 'c' || c == 'C') {
        const int value = va_arg(*args, int);
        if (wide) {
            const char16_t unit = static_cast<char16_t>(value);
            appendUnits(spec, &unit, 1);
        } else {
            const char byte = static_cast<char>(value);
            appendUnits(spec, &byte, 1);
        }
        return true;
    }
    if (c == 's' || c == 'S') {
        if (wide) {
            appendText(va_arg(*args, const char16_t*), u"(null)");
        } else {
            appendText(va_arg(*args, const char*), "(null)");
        }
        return true;
    }
    if (c == 'd' || c == 'i')
        return bAppendFormattedNumber(out, spec, "ll", c,
                                      static_cast<long long>(nReadSigned(spec, args)));
    if (bIsIntegerConversion(c))
        return bAppendFormattedNumber(out, spec, "ll", c,
                                      static_cast<unsigned long long>(nReadUnsigned(spec, args)));
    if (bIsFloatConversion(c))
        return bAppendFormattedNumber(out, spec, "", c, va_arg(*args, double));
    if (c == 'p') {
        // Uppercase hex of pointer width, as the original platform prints pointers.
        const auto value = reinterpret_cast<uintptr_t>(va_arg(*args, void*));
        char digits[2 * sizeof(uintptr_t) + 1];
        std::snprintf(digits, sizeof digits, "%0*llX", int(2 * sizeof(uintptr_t)),
                      static_cast<unsigned long long>(value));
        STFormatSpec field = spec;
        field.zeroPad = false;
        const std::basic_string<Char> units(digits, digits + std::strlen(digits));
        AppendField(out, field, units.data(), units.size());
        return true;
    }
    if (c == 'n') (void)va_arg(*args, void*);  // a format never writes to memory
    return true;
}

}  // namespace qx::format
