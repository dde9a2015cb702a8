/*
 * Compares, folds, trims, copies and converts zero-terminated UTF-16 texts. Comparison and hash
 * mapping use the VM's locale service when it is linked and nFoldUnit otherwise, so mapped texts
 * from before and after the link need not match. In the fallback both use the same folding, so
 * texts that compare equal also map to the same units. Lengths are signed 32-bit unit counts,
 * clamped by nLength. Texts returned by pDuplicateText and pMultiByteToHeapText come from malloc,
 * and the caller must free them.
 */
#include "foundation/text_helpers.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/vm_links.h"
#include "foundation/xstring.h"
#include "platform/win32/kernel.h"

namespace {

// The locale service's arguments: the user's locale for comparison, French for the hash
// mapping, and flags 3 (ignore case, ignore accents).
constexpr uint32_t kCompareLocale = 0x400;
constexpr uint32_t kMapLocale = 0x40C;
constexpr uint32_t kIgnoreCaseAndAccents = 3;

// Latin-1 letters 0xC0 to 0xFF without their accents, lower case.
constexpr char16_t kLatin1Folded[64] = {
    u'a', u'a', u'a', u'a', u'a', u'a', 0xE6, u'c', u'e', u'e', u'e', u'e', u'i', u'i', u'i', u'i',
    0xF0, u'n', u'o', u'o', u'o', u'o', u'o', 0xD7, 0xF8, u'u', u'u', u'u', u'u', u'y', 0xFE, 0xDF,
    u'a', u'a', u'a', u'a', u'a', u'a', 0xE6, u'c', u'e', u'e', u'e', u'e', u'i', u'i', u'i', u'i',
    0xF0, u'n', u'o', u'o', u'o', u'o', u'o', 0xF7, 0xF8, u'u', u'u', u'u', u'u', u'y', 0xFE, u'y',
};

// Without the VM's locale service (before the link, in tests) texts are compared and mapped
// with this locale-independent folding: ASCII and Latin-1 lose case and accents, Latin
// Extended-A, Greek and Cyrillic capitals become small letters.
WCHAR nFoldUnit(WCHAR c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? WCHAR(c + 32) : c;
    // The table is indexed from 0xC0: 0xC9 reads entry 9, a plain e.
    if (c >= 0xC0 && c <= 0xFF) return kLatin1Folded[c - 0xC0];
    if (c >= 0x100 && c <= 0x17F) {
        // The small form of 0x178 is 0xFF, which the Latin-1 table folds to y, so both must give
        // y.
        if (c == 0x178) return u'y';
        // Capitals here are normally even with the small letter right after (0x100 to 0x101); in
        // these two ranges they are odd (0x139 to 0x13A).
        bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // These have no small letter in the next place. Without this line the even ones, 0x130 and
        // 0x138, would become the unit after them.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        bool capital = oddCapitals ? (c % 2 == 1) : (c % 2 == 0);
        return capital ? WCHAR(c + 1) : c;
    }
    // 0x3A2 is unassigned; adding 32 would turn it into the final sigma, 0x3C2.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return WCHAR(c + 32);
    if (c >= 0x410 && c <= 0x42F) return WCHAR(c + 32);
    if (c >= 0x400 && c <= 0x40F) return WCHAR(c + 80);
    return c;
}

int32_t nLength(LPCWSTR text) {
    size_t length = std::char_traits<WCHAR>::length(text);
    // Stops one short of INT32_MAX so that callers can add 1 for the terminator without overflow.
    return length > static_cast<size_t>(INT32_MAX - 1) ? INT32_MAX - 1
                                                       : static_cast<int32_t>(length);
}

bool bIsAsciiLetter(WCHAR c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

// Answers 1, 2 or 3 for less, equal or greater, as the Windows comparison functions do; null
// counts as empty. The fallback orders by folded unit value, and the terminator sorts below
// everything else: "ab" against "abc" gives 1.
int32_t nCompareTextNoCase(LPCWSTR a, LPCWSTR b) {
    if (a == nullptr) a = u"";
    if (b == nullptr) b = u"";
    if (gpVMLocale != nullptr)
        return gpVMLocale->nCompare(kCompareLocale, kIgnoreCaseAndAccents, a, -1, b, -1);
    for (;; ++a, ++b) {
        WCHAR x = nFoldUnit(*a);
        WCHAR y = nFoldUnit(*b);
        if (x != y) return x < y ? 1 : 3;
        if (x == 0) return 2;
    }
}

int32_t nMapTextForHash(LPWSTR dest, int32_t destSize, LPCWSTR source) {
    if (source == nullptr) source = u"";
    if (gpVMLocale != nullptr)
        return gpVMLocale->nMapText(kMapLocale, kIgnoreCaseAndAccents, dest, destSize, source, -1);
    int32_t needed = nLength(source) + 1;
    // Size 0 asks for the room needed, terminator included: "Ab" answers 3. Since that is at least
    // 1, a 0 from the fallback means failure.
    if (destSize == 0) return needed;
    if (dest == nullptr || destSize < needed) return 0;
    for (int32_t i = 0; i < needed; ++i)
        dest[i] = nFoldUnit(source[i]);
    return needed;
}

// The terminator is not a space, so loops that skip spaces forward stop at the end of the text.
bool bIsTextSpace(WCHAR c) {
    // Unicode white space.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

void TrimTrailingSpaces(LPWSTR text) {
    if (text == nullptr || *text == 0) return;
    int32_t length = nLength(text);
    while (length > 0 && bIsTextSpace(text[length - 1]))
        --length;
    text[length] = 0;
}

// Capacity includes the terminator, the answer does not: "abcdefg" into 5 units stores "abcd" and
// answers 4. A negative sourceLimit sets no limit, and a null source gives an empty text.
int32_t nCopyTextBounded(LPWSTR dest, int32_t capacity, LPCWSTR source, int32_t sourceLimit) {
    if (dest == nullptr || capacity <= 0) return 0;
    int32_t limit = capacity - 1;
    if (sourceLimit >= 0 && sourceLimit < limit) limit = sourceLimit;
    int32_t copied = 0;
    if (source != nullptr)
        for (; copied < limit && source[copied] != 0; ++copied)
            dest[copied] = source[copied];
    dest[copied] = 0;
    return copied;
}

// Copies units without adding a terminator; count -1 includes the source's own. "abc" with -1
// needs 4 units, so a capacity of 3 stores just the letters and answers 3. Any other count is read
// in full, past a zero too, so the source must have that many units.
int32_t nCopyTextN(LPCWSTR source, int32_t count, LPWSTR dest, int32_t capacity) {
    if (source == nullptr) return 0;
    if (count == -1) count = nLength(source) + 1;
    if (count < 0) return 0;
    if (capacity == 0) return count;
    if (dest == nullptr || capacity < 0) return 0;
    int32_t units = count < capacity ? count : capacity;
    std::memmove(dest, source, static_cast<size_t>(units) * sizeof(WCHAR));
    return units;
}

LPWSTR pDuplicateText(LPCWSTR text) {
    if (text == nullptr) return nullptr;
    size_t bytes = (static_cast<size_t>(nLength(text)) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<LPWSTR>(std::malloc(bytes));
    if (copy != nullptr) std::memcpy(copy, text, bytes);
    return copy;
}

LPWSTR pMultiByteToHeapText(LPCSTR text, int32_t bytes, UINT codePage) {
    if (text != nullptr && bytes == -1) {
        size_t length = std::strlen(text);
        bytes = length > static_cast<size_t>(INT32_MAX - 1) ? INT32_MAX - 1
                                                            : static_cast<int32_t>(length);
    }
    // A null text or negative size becomes an empty text, so a null result means that malloc
    // failed.
    if (text == nullptr || bytes < 0) bytes = 0;
    auto* wide = static_cast<LPWSTR>(std::malloc((static_cast<size_t>(bytes) + 1) * sizeof(WCHAR)));
    if (wide == nullptr) return nullptr;
    // Relies on at most one unit per byte; a conversion that fails answers 0 and leaves an empty
    // text. Zero bytes are kept from the call, which rejects them.
    int units = bytes > 0 ? MultiByteToWideChar(codePage, 0, text, bytes, wide, bytes) : 0;
    // With an explicit byte count the conversion adds no terminator, so it is placed here.
    wide[units > 0 ? units : 0] = 0;
    return wide;
}

// Turns a D exponent into E: " 1.5D3" becomes " 1.5E3". The result is the text itself when it has
// no d, otherwise buffer30 or longText's storage, so it lives only as long as its source. Null
// means the text cannot start a decimal number, or longText got no room.
LPCWSTR pReplaceExponentD(LPCWSTR text, LPWSTR buffer30, CXString& longText) {
    if (text == nullptr) return nullptr;
    LPCWSTR p = text;
    while (bIsTextSpace(*p))
        ++p;
    if (*p == u'+' || *p == u'-') ++p;
    if (*p == 0 || bIsAsciiLetter(*p)) return nullptr;
    // Hexadecimal is refused because d is a digit there: 0x1D would become 0x1E.
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) return nullptr;
    LPCWSTR exponent = p;
    while (*exponent != 0 && *exponent != u'd' && *exponent != u'D')
        ++exponent;
    if (*exponent == 0) return text;
    int32_t length = nLength(text);
    ptrdiff_t at = exponent - text;
    constexpr int32_t kBufferUnits = 30;
    // At most 29 units fit beside the terminator; longer texts, or a null buffer30, go to
    // longText.
    if (length < kBufferUnits && buffer30 != nullptr) {
        std::memcpy(buffer30, text, (static_cast<size_t>(length) + 1) * sizeof(WCHAR));
        buffer30[at] = u'E';
        return buffer30;
    }
    if (longText.nAssignN(text, length) != 0 || longText.pGetData() == nullptr) return nullptr;
    longText.pGetData()[at] = u'E';
    return longText.pGetText();
}

// Either half of a surrogate pair gives the whole code point: 0xD83D, 0xDE00 is 0x10000 + 0xF400 +
// 0x200 = 0x1F600 at both indexes. An unpaired half is answered as it is. The index must lie
// within the text.
uint32_t nCodePointAt(const WCHAR* text, int32_t length, int32_t index) {
    const uint32_t c = text[index];
    auto high = [](uint32_t u) { return u >= 0xD800 && u < 0xDC00; };
    auto low = [](uint32_t u) { return u >= 0xDC00 && u < 0xE000; };
    auto pair = [](uint32_t h, uint32_t l) {
        return 0x10000 + ((h - 0xD800) << 10) + (l - 0xDC00);
    };
    if (high(c) && index + 1 < length && low(text[index + 1])) return pair(c, text[index + 1]);
    if (low(c) && index > 0 && high(text[index - 1])) return pair(text[index - 1], c);
    return c;
}
