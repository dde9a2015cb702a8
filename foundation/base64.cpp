#include "foundation/base64.h"

#include <cstdlib>

namespace {

bool bIsSkipped(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

}  // namespace

int32_t nBase64Digit(int32_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return c;
}

void DecodeBase64(const char* text, int32_t length, unsigned char* out, int32_t capacity,
                  int32_t* decodedLength) {
    int32_t written = 0;
    const int32_t limit = capacity > 0 ? capacity - 1 : 0;
    int32_t at = 0;
    while (text != nullptr && at < length && written < limit) {
        // The line runs to the next CR; the last byte of the input never ends a line.
        int32_t end = at;
        while (end < length && !(text[end] == '\r' && end < length - 1))
            ++end;
        int32_t last = end - 1;
        while (last >= at && bIsSkipped(text[last]))
            --last;
        int32_t padding = 0;
        if (last >= at && text[last] == '=') padding = last > at && text[last - 1] == '=' ? 2 : 1;
        // Groups of four significant characters; a cut group gives its whole bytes.
        unsigned char line[3];
        int32_t values[4];
        int32_t count = 0;
        const int32_t lineStart = written;
        auto flush = [&](int32_t bytes) {
            line[0] = static_cast<unsigned char>((values[0] << 2) | ((values[1] & 0x3F) >> 4));
            line[1] =
                static_cast<unsigned char>(((values[1] & 0x0F) << 4) | ((values[2] & 0x3F) >> 2));
            line[2] = static_cast<unsigned char>(((values[2] & 0x03) << 6) | (values[3] & 0x3F));
            for (int32_t i = 0; i < bytes && written < limit; ++i)
                out[written++] = line[i];
        };
        for (int32_t i = at; i < end && written < limit; ++i) {
            if (bIsSkipped(text[i])) continue;
            values[count++] = nBase64Digit(static_cast<unsigned char>(text[i]));
            if (count == 4) {
                flush(3);
                count = 0;
            }
        }
        if (count > 1) {
            for (int32_t i = count; i < 4; ++i)
                values[i] = 0;
            flush(count - 1);
            padding = 0;  // a short group carries no padding bytes
        }
        const int32_t lineWritten = written - lineStart;
        written = lineStart + (padding < lineWritten ? lineWritten - padding : 0);
        // Past the CR and an LF right after it.
        at = end;
        if (at < length && text[at] == '\r') ++at;
        if (at < length && text[at] == '\n') ++at;
    }
    if (out != nullptr && capacity > 0) out[written] = 0;
    if (decodedLength) *decodedLength = written;
}

void DecodeBase64Alloc(const char* text, int32_t length, unsigned char** out,
                       int32_t* decodedLength) {
    if (out) *out = nullptr;
    if (decodedLength) *decodedLength = 0;
    if (out == nullptr || length < 0) return;
    const int64_t capacity = (static_cast<int64_t>(length) + 3) / 4 * 3 + 1;
    auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(capacity)));
    if (block == nullptr) return;
    DecodeBase64(text, length, block, static_cast<int32_t>(capacity), decodedLength);
    *out = block;
}
