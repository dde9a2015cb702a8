#include "foundation/wide_format.h"

#include <cstdio>
#include <cstring>

#include "foundation/cp1252.h"
#include "foundation/format_number.h"
#include "foundation/format_spec.h"
#include "foundation/string_buffer.h"

namespace {

using qx::format::STFormatSpec;


void Pad(std::u16string& out, int64_t count, char16_t fill) {
    if (count > 0) out.append(static_cast<size_t>(count), fill);
}

// A text or character field: `units` already converted, padded to the width.
void AppendField(std::u16string& out, const STFormatSpec& spec, const char16_t* units,
                 size_t count) {
    int64_t padding = spec.width > 0 ? spec.width - static_cast<int64_t>(count) : 0;
    char16_t fill = spec.zeroPad && !spec.leftAlign ? u'0' : u' ';
    if (!spec.leftAlign) Pad(out, padding, fill);
    out.append(units, count);
    if (spec.leftAlign) Pad(out, padding, u' ');
}

void AppendText(std::u16string& out, const STFormatSpec& spec, bool wide, va_list* args) {
    size_t limit = spec.precision >= 0 ? static_cast<size_t>(spec.precision) : SIZE_MAX;
    if (wide) {
        const char16_t* text = va_arg(*args, const char16_t*);
        if (text == nullptr) text = u"(null)";
        size_t count = 0;
        while (count < limit && text[count] != 0)
            ++count;
        AppendField(out, spec, text, count);
        return;
    }
    const char* text = va_arg(*args, const char*);
    if (text == nullptr) text = "(null)";
    size_t count = 0;
    while (count < limit && text[count] != 0)
        ++count;
    std::u16string converted(count, u'\0');
    for (size_t i = 0; i < count; ++i)
        converted[i] = nCp1252ToUnicode(static_cast<BYTE>(text[i]));
    AppendField(out, spec, converted.data(), count);
}

bool bAppendConversion(std::u16string& out, const STFormatSpec& spec, va_list* args) {
    using qx::format::ESize;
    char c = spec.conversion;
    if (c == 'c' || c == 'C') {
        int value = va_arg(*args, int);
        char16_t unit = qx::format::bTakesWideText(spec, true)
                            ? static_cast<char16_t>(value)
                            : nCp1252ToUnicode(static_cast<BYTE>(value));
        AppendField(out, spec, &unit, 1);
        return true;
    }
    if (c == 's' || c == 'S') {
        AppendText(out, spec, qx::format::bTakesWideText(spec, true), args);
        return true;
    }
    if (c == 'd' || c == 'i')
        return qx::format::bAppendFormattedNumber(
            out, spec, "ll", c, static_cast<long long>(qx::format::nReadSigned(spec, args)));
    if (qx::format::bIsIntegerConversion(c))
        return qx::format::bAppendFormattedNumber(
            out, spec, "ll", c,
            static_cast<unsigned long long>(qx::format::nReadUnsigned(spec, args)));
    if (qx::format::bIsFloatConversion(c))
        return qx::format::bAppendFormattedNumber(out, spec, "", c, va_arg(*args, double));
    if (c == 'p') {
        // Uppercase hex of pointer width, as the original platform prints pointers.
        auto value = reinterpret_cast<uintptr_t>(va_arg(*args, void*));
        char digits[2 * sizeof(uintptr_t) + 1];
        std::snprintf(digits, sizeof digits, "%0*llX", int(2 * sizeof(uintptr_t)),
                      static_cast<unsigned long long>(value));
        std::u16string units(digits, digits + std::strlen(digits));
        STFormatSpec field = spec;
        field.zeroPad = false;
        AppendField(out, field, units.data(), units.size());
        return true;
    }
    if (c == 'n') {
        (void)va_arg(*args, void*);  // stores nothing: a format never writes to memory
        return true;
    }
    return true;
}

}  // namespace

int32_t nFormatWideV(std::u16string& out, LPCWSTR format, va_list args) {
    return qx::format::nFormatBounded(out, format, args,
                                      [](auto& text, const STFormatSpec& spec, va_list* list) {
                                          return bAppendConversion(text, spec, list);
                                      });
}
