// UTF-8 (the script's texts) to UTF-16 (the module's) and back; malformed input becomes
// U+FFFD rather than failing, as a runner that echoes texts should.
#pragma once

#include <string>
#include <string_view>

namespace qxrun {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace qxrun
