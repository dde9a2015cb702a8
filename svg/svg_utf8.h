// UTF-8 text of a document (attribute values, references) as the UTF-16 the system calls take.
#pragma once

#include <cstring>
#include <string>

#include "platform/win32/kernel.h"

// Empty for empty or unconvertible text.
inline std::u16string SvgUtf8ToUtf16(const char* text) {
    const int bytes = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    if (bytes == 0) return {};
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0);
    if (units <= 0) return {};
    std::u16string wide(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, bytes, wide.data(), units);
    return wide;
}
