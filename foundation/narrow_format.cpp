#include "foundation/narrow_format.h"

#include <cstdio>
#include <cstring>

#include "foundation/format_number.h"
#include "foundation/format_spec.h"
#include "foundation/string_buffer.h"
#include "platform/win32/kernel.h"

namespace {

using qx::format::STFormatSpec;


void AppendField(std::string& out, const STFormatSpec& spec, const char* bytes, size_t count) {
    const int64_t padding = spec.width > 0 ? spec.width - static_cast<int64_t>(count) : 0;
    const char fill = spec.zeroPad && !spec.leftAlign ? '0' : ' ';
    if (!spec.leftAlign && padding > 0) out.append(static_cast<size_t>(padding), fill);
    out.append(bytes, count);
    if (spec.leftAlign && padding > 0) out.append(static_cast<size_t>(padding), ' ');
}

std::string NarrowFromWide(const WCHAR* text, size_t count) {
    if (count == 0) return {};
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(count), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(count), out.data(), bytes, nullptr,
                        nullptr);
    return out;
}

bool bAppendConversion(std::string& out, const STFormatSpec& spec, va_list* args) {
    const char c = spec.conversion;
    const bool wide = qx::format::bTakesWideText(spec, false);
    if (c == 'c' || c == 'C') {
        const int value = va_arg(*args, int);
        if (wide) {
            const WCHAR unit = static_cast<WCHAR>(value);
            const std::string bytes = NarrowFromWide(&unit, 1);
            AppendField(out, spec, bytes.data(), bytes.size());
        } else {
            const char byte = static_cast<char>(value);
            AppendField(out, spec, &byte, 1);
        }
        return true;
    }
    if (c == 's' || c == 'S') {
        const size_t limit = spec.precision >= 0 ? static_cast<size_t>(spec.precision) : SIZE_MAX;
        if (wide) {
            const WCHAR* text = va_arg(*args, const WCHAR*);
            if (text == nullptr) text = u"(null)";
            size_t count = 0;
            while (count < limit && text[count] != 0)
                ++count;
            const std::string bytes = NarrowFromWide(text, count);
            AppendField(out, spec, bytes.data(), bytes.size());
        } else {
            const char* text = va_arg(*args, const char*);
            if (text == nullptr) text = "(null)";
            size_t count = 0;
            while (count < limit && text[count] != 0)
                ++count;
            AppendField(out, spec, text, count);
        }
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
        const auto value = reinterpret_cast<uintptr_t>(va_arg(*args, void*));
        char digits[2 * sizeof(uintptr_t) + 1];
        std::snprintf(digits, sizeof digits, "%0*llX", int(2 * sizeof(uintptr_t)),
                      static_cast<unsigned long long>(value));
        STFormatSpec field = spec;
        field.zeroPad = false;
        AppendField(out, field, digits, std::strlen(digits));
        return true;
    }
    if (c == 'n') (void)va_arg(*args, void*);  // a format never writes to memory
    return true;
}

}  // namespace

int32_t nFormatNarrowV(std::string& out, LPCSTR format, va_list args) {
    return qx::format::nFormatBounded(out, format, args,
                                      [](auto& text, const STFormatSpec& spec, va_list* list) {
                                          return bAppendConversion(text, spec, list);
                                      });
}
