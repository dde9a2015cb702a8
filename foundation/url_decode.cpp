/*
 * Decodes URL text in one pass: DecodeUrlAlloc steps through the input and DecodeUrlChar turns
 * each piece into one byte. Each step reads at least one character and writes exactly one, so
 * length + 1 bytes hold the output and its zero.
 */
#include "foundation/url_decode.h"

#include <cstdlib>

namespace {

int32_t nHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void DecodeUrlChar(const char* text, int32_t length, int32_t& at, unsigned char*& out) {
    const char c = text[at];
    if (c == '%') {
        int32_t value = 0;
        for (int32_t i = 1; i <= 2; ++i) {
            const int32_t digit = at + i < length ? nHexValue(text[at + i]) : -1;
            // Keeps the digits read so far: "%41" gives 4 * 16 + 1 = 65, "%4G" gives 4.
            if (digit < 0) break;
            value = value * 16 + digit;
        }
        *out++ = static_cast<unsigned char>(value);
        // This may step past `length`, which simply ends the caller's loop.
        at += 3;
        return;
    }
    *out++ = static_cast<unsigned char>(c == '+' ? ' ' : c);
    ++at;
}

void DecodeUrlAlloc(const char* text, int32_t length, unsigned char** out, int32_t* decodedLength) {
    if (out) *out = nullptr;
    if (decodedLength) *decodedLength = 0;
    if (out == nullptr || length < 0) return;
    auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (block == nullptr) return;
    unsigned char* cursor = block;
    // A null text still yields a block holding just the zero byte.
    for (int32_t at = 0; text != nullptr && at < length;)
        DecodeUrlChar(text, length, at, cursor);
    *cursor = 0;
    *out = block;
    if (decodedLength) *decodedLength = static_cast<int32_t>(cursor - block);
}
