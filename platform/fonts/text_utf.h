// UTF-16 and UTF-8 conversions for the font system (face names and text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::fonts {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// The code point at `index` (a surrogate pair combined) and the code units it spans. An
// unpaired surrogate counts as U+FFFD.
char32_t DecodeUtf16At(std::u16string_view text, size_t index, size_t* units);

// Case-insensitive comparison of face names (ASCII letters only, as GDI's name lookup).
bool bFaceNamesEqual(std::u16string_view a, std::u16string_view b);

}  // namespace qx::fonts
