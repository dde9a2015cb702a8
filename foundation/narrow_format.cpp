/*
 * Supplies the narrow output policy to the shared formatter, which calls back for each conversion
 * with the argument list to read from.
 */
#include "foundation/narrow_format.h"

#include "foundation/format_conversion.h"
#include "platform/win32/kernel.h"

namespace {

// UTF-16 texts become the process's code page.
struct STNarrowOutput {
    using Char = char;
    static constexpr bool kWideFormat = false;

    static std::string Convert(const char16_t* text, size_t count) {
        // WideCharToMultiByte treats a zero count as an error.
        if (count == 0) return {};
        // Measures first, since one UTF-16 unit may take several bytes. The explicit count means
        // no terminator is included, so the string's size is exact.
        const int bytes = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(count), nullptr, 0,
                                              nullptr, nullptr);
        if (bytes <= 0) return {};
        std::string out(static_cast<size_t>(bytes), '\0');
        WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(count), out.data(), bytes, nullptr,
                            nullptr);
        return out;
    }
};

}  // namespace

int32_t nFormatNarrowV(std::string& out, LPCSTR format, va_list args) {
    return qx::format::nFormatBounded(
        out, format, args, [](auto& text, const qx::format::STFormatSpec& spec, va_list* list) {
            return qx::format::bAppendConversion<STNarrowOutput>(text, spec, list);
        });
}
