/*
 * Turns a colour text into a 0x00BBGGRR value. The first characters choose between the hexadecimal
 * forms, the rgb forms and the keyword table, and the result is stored only once the text has been
 * accepted.
 */
#include "svg/svg_colour_parser.h"

#include <cstring>

#include "svg/svg_keyword_tables.h"
#include "svg/svg_value_parsers.h"

namespace {

// Characters that are no hexadecimal digit count as 0.
uint32_t nHexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
    return 0;
}

// Red takes the lowest byte: 255, 128, 0 gives 0x000080FF.
uint32_t nRgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | g << 8 | b << 16;
}

// One rgb() component: a number, a percentage of 255 before a "%", clamped to [0, 255] and
// truncated. x 255 / 100 rather than x 2.55, which is inexact: 100% must give 255.
uint32_t nReadComponent(const char** cursor) {
    const char* p = *cursor;
    while (IsSvgSpace(*p))
        ++p;
    double value = ReadSvgNumber(&p);
    // "50%" becomes 127.5 and is truncated to 127.
    if (*p == '%') {
        value = value * 255.0 / 100.0;
        ++p;
    }
    while (IsSvgSpace(*p))
        ++p;
    if (*p == ',') ++p;
    *cursor = p;
    // Written as a negation so that NaN also gives 0; converting NaN to an integer would be
    // undefined.
    if (!(value > 0.0)) return 0;
    return value > 255.0 ? 255u : static_cast<uint32_t>(value);
}

}  // namespace

bool bParseSvgColour(const char* text, ColourValue* colour) {
    if (text == nullptr) return false;
    while (IsSvgSpace(*text))
        ++text;
    uint32_t value = 0;
    if (*text == '#') {
        const size_t length = std::strlen(text);
        if (length == 4 || length == 5) {
            // Multiplying by 17 doubles the digit: "a" is 10, giving 170 or 0xAA.
            value = nRgb(nHexDigit(text[1]) * 17, nHexDigit(text[2]) * 17, nHexDigit(text[3]) * 17);
        } else if (length == 7 || length == 9) {
            value = nRgb(nHexDigit(text[1]) << 4 | nHexDigit(text[2]),
                         nHexDigit(text[3]) << 4 | nHexDigit(text[4]),
                         nHexDigit(text[5]) << 4 | nHexDigit(text[6]));
        } else {
            return false;  // the keyword table holds no name with "#"
        }
    } else if (std::strncmp(text, "rgba(", 5) == 0 || std::strncmp(text, "rgb(", 4) == 0) {
        // The fourth character is "a" or "(", which tells the two prefixes apart. Reading stops
        // after three components, so an alpha value is ignored.
        const char* p = text + (text[3] == 'a' ? 5 : 4);
        const uint32_t r = nReadComponent(&p);
        const uint32_t g = nReadComponent(&p);
        const uint32_t b = nReadComponent(&p);
        value = nRgb(r, g, b);
    } else {
        const CSvgKeywordTables* tables = pGetSVGKeywordTables();
        if (tables == nullptr || !tables->bFindColour(text, &value)) return false;
    }
    // A null colour is allowed for callers that only want to know whether the text is valid.
    if (colour != nullptr) *colour = ColourValue(value);
    return true;
}
