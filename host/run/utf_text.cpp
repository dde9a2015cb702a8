/*
 * Converts text between UTF-8 and UTF-16 by way of single code points. Each loop step takes one
 * code point from the input, at least one unit long, and appends its encoding to the output.
 * Neither direction reports an error: a malformed piece turns into one replacement character and
 * conversion goes on behind it.
 */
#include "host/run/utf_text.h"

#include <cstdint>

namespace qxrun {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at text[*i], advancing *i past it.
char32_t DecodeUtf8(std::string_view text, size_t* i) {
    // The lead byte is consumed before it is judged, so the caller's loop moves on even over bad
    // input. The caller must make sure that *i is inside the text.
    const auto lead = static_cast<unsigned char>(text[(*i)++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t code = 0;
    // The high bits of the lead tell how many bytes follow, and the low bits start the code: 0xE2
    // means two more bytes and a start value of 2.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        // A continuation byte without a lead, or a byte from 0xF8 up, is replaced on its own.
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        if (*i >= text.size()) return kReplacement;
        const auto next = static_cast<unsigned char>(text[*i]);
        // The unexpected byte is not consumed, so it is decoded next as a lead: C3 41 gives U+FFFD
        // and then "A".
        if ((next & 0xC0) != 0x80) return kReplacement;
        // Each byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3F);
        ++*i;
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses forms longer than needed, surrogates and codes past the Unicode range. C0 80 would
    // decode to 0, but two bytes must carry at least 0x80.
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return kReplacement;
    return code;
}

void AppendUtf8(std::string* out, char32_t code) {
    if (code < 0x80) {
        out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (code >> 6)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (code >> 12)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (code >> 18)));
        out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // The byte count is an upper bound: four bytes make at most two units when well formed, and a
    // replacement uses up at least one byte.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t code = DecodeUtf8(text, &i);
        if (code >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten
            // 0xDE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The increment inside the expression consumes the low surrogate, and the loop's own
            // increment then steps past the pair.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement;
        }
        AppendUtf8(&out, code);
    }
    return out;
}

}  // namespace qxrun
