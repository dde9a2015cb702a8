// UTF-8 texts of SVG documents as the UTF-16 texts the drawing calls take.
#pragma once

#include <string>

// Empty for a null or empty text, and for bytes that are not UTF-8.
std::u16string SvgUtf8ToWide(const char* text);
