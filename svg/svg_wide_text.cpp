/*
 * Converts in two passes, one that counts the UTF-16 units and one that fills a string of that
 * size; the explicit byte count keeps the terminator out.
 */
#include "svg/svg_wide_text.h"

#include <cstring>

#include "platform/win32/kernel.h"

std::u16string SvgUtf8ToWide(const char* text) {
    if (text == nullptr) return {};
    const int bytes = static_cast<int>(std::strlen(text));
    if (bytes == 0) return {};
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0);
    if (units <= 0) return {};
    std::u16string wide(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, bytes, wide.data(), units);
    return wide;
}
