/*
 * Formats UTF-16 text by handing the shared bounded formatter a callback, which appends each
 * conversion using STWideOutput as its description of the output.
 */
#include "foundation/wide_format.h"

#include "foundation/cp1252.h"
#include "foundation/format_conversion.h"

namespace {

// 8-bit texts are read as code page 1252.
struct STWideOutput {
    using Char = char16_t;
    static constexpr bool kWideFormat = true;

    // Each byte becomes one unit. The BYTE cast keeps values from 0x80 up from turning negative
    // where char is signed.
    static std::u16string Convert(const char* text, size_t count) {
        std::u16string out(count, u'\0');
        for (size_t i = 0; i < count; ++i)
            out[i] = nCp1252ToUnicode(static_cast<BYTE>(text[i]));
        return out;
    }
};

}  // namespace

int32_t nFormatWideV(std::u16string& out, LPCWSTR format, va_list args) {
    return qx::format::nFormatBounded(
        out, format, args, [](auto& text, const qx::format::STFormatSpec& spec, va_list* list) {
            return qx::format::bAppendConversion<STWideOutput>(text, spec, list);
        });
}
