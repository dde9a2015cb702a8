// Conversions between UTF-16 and the 8-bit code pages the module meets: UTF-8, Windows-1252
// (also the stand-in's ANSI and OEM code page), US-ASCII and ISO 8859-1.
#include <climits>
#include <cstring>

#include "platform/win32/kernel.h"

namespace {

// Converts text both ways between UTF-16 and four 8-bit encodings behind the two Win32 conversion
// calls. Each call resolves the code page number, checks its arguments, works out the source
// length and runs one decoder or encoder. The converters push units into an Output, which either
// stores them or just counts them, so sizing and converting share one path and cannot disagree.
// Finish then turns the Output into the return value. Converters report invalid input by returning
// false, while lack of room is remembered in the Output and looked at last.
enum class CodePage { Utf8, Windows1252, Ascii, Latin1 };

// On false `page` is left unassigned, so a caller has to return before reading it.
bool ResolveCodePage(UINT codePage, CodePage& page) {
    switch (codePage) {
        case CP_ACP:
        case CP_OEMCP:
        case CP_THREAD_ACP:
        case 1252:
            page = CodePage::Windows1252;
            return true;
        case CP_UTF8:
            page = CodePage::Utf8;
            return true;
        case 20127:
            page = CodePage::Ascii;
            return true;
        case 28591:
            page = CodePage::Latin1;
            return true;
        default:
            return false;
    }
}

// Bytes 0x80 to 0x9F of Windows-1252. The five bytes the code page leaves undefined map to
// the C1 controls of the same value, as the real conversion tables do.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// One UTF-16 unit, but three bytes (EF BF BD) once PutUtf8 has encoded it, so replacing a lone
// surrogate can lengthen UTF-8 output.
constexpr char16_t kReplacementCharacter = 0xFFFD;

// Collects output units, or only counts them when the caller asked for the size.
template <typename Unit>
class Output {
public:
    // A capacity of 0 selects counting, in which `dest` is never touched and may be null. With any
    // other capacity `dest` must have room for that many units.
    Output(Unit* dest, int capacity) : dest_(dest), capacity_(capacity) {}

    // A unit that does not fit is dropped and the overflow remembered, but the converter is not
    // stopped. It runs on to the end of the input, so invalid text beyond the full buffer is still
    // found.
    void Put(Unit unit) {
        if (capacity_ != 0) {
            if (count_ >= capacity_) {
                overflow_ = true;
                return;
            }
            dest_[count_] = unit;
        }
        ++count_;
    }

    // The INT_MAX test matters when counting, where no capacity limits the total: 1,000,000,000
    // units of U+20AC need 3,000,000,000 UTF-8 bytes, more than the int result can hold.
    bool Overflowed() const { return overflow_ || count_ > INT_MAX; }
    // The cast is sound only after Overflowed() has answered false, the order Finish keeps.
    int Count() const { return static_cast<int>(count_); }

private:
    Unit* dest_;
    long long capacity_;
    // Wider than int so that counting can pass INT_MAX and be detected rather than wrap.
    long long count_ = 0;
    bool overflow_ = false;
};

// Decodes UTF-8. Each ill-formed sequence (its longest valid prefix, or one stray byte)
// becomes one U+FFFD, unless the caller asked to fail.
bool DecodeUtf8(const unsigned char* text, size_t length, bool failOnInvalid, Output<WCHAR>& out) {
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            out.Put(lead);
            ++i;
            continue;
        }
        // A lead matching none of the ranges below (80 to C1, F5 to FF) keeps trail at 0. It then
        // counts as incomplete and is consumed as a single stray byte.
        int trail = 0;
        // The bounds for the first continuation byte only; later ones take the full 80 to BF.
        // Narrowing them per lead rejects bad sequences at their second byte, with no check of the
        // finished code.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            code = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;   // no overlong forms
            if (lead == 0xED) high = 0x9F;  // no encoded surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            code = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        }
        size_t next = i + 1;
        bool complete = trail > 0;
        // Each good byte adds six bits: E2 82 AC starts at 0x02, becomes 0x82, then 0x20AC.
        for (int k = 0; k < trail; ++k, ++next) {
            const unsigned char lo = k == 0 ? low : 0x80;
            const unsigned char hi = k == 0 ? high : 0xBF;
            if (next >= length || text[next] < lo || text[next] > hi) {
                complete = false;
                break;
            }
            code = (code << 6) | (text[next] & 0x3F);
        }
        // `next` is at the first byte that did not fit, which is examined again as a possible
        // lead. E2 82 41 therefore gives U+FFFD and then 'A', without swallowing the letter.
        i = next;
        if (!complete) {
            if (failOnInvalid) return false;
            out.Put(kReplacementCharacter);
        } else if (code >= 0x10000) {
            // Splits the code into a surrogate pair: U+1F600 leaves 0xF600, whose top bits 0x3D
            // give D83D and low ten bits 0x200 give DE00.
            code -= 0x10000;
            out.Put(static_cast<WCHAR>(0xD800 + (code >> 10)));
            out.Put(static_cast<WCHAR>(0xDC00 + (code & 0x3FF)));
        } else {
            out.Put(static_cast<WCHAR>(code));
        }
    }
    return true;
}

// Each byte gives exactly one unit. Only US-ASCII can fail here, since the other two pages have a
// mapping for every byte.
bool DecodeSingleByte(CodePage page, const unsigned char* text, size_t length, bool failOnInvalid,
                      Output<WCHAR>& out) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char byte = text[i];
        if (byte < 0x80 || page == CodePage::Latin1) {
            out.Put(byte);
        } else if (page == CodePage::Windows1252) {
            out.Put(byte <= 0x9F ? kCp1252High[byte - 0x80] : static_cast<WCHAR>(byte));
        } else {
            // US-ASCII: the real tables strip the high bit of a stray 8-bit byte.
            if (failOnInvalid) return false;
            out.Put(static_cast<WCHAR>(byte & 0x7F));
        }
    }
    return true;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Expects a code that is no surrogate and at most U+10FFFF, which EncodeUtf8 ensures by pairing or
// replacing surrogates first. The shortest form is chosen: U+20AC becomes E2 82 AC.
void PutUtf8(char32_t code, Output<CHAR>& out) {
    if (code < 0x80) {
        out.Put(static_cast<CHAR>(code));
    } else if (code < 0x800) {
        out.Put(static_cast<CHAR>(0xC0 | (code >> 6)));
        out.Put(static_cast<CHAR>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.Put(static_cast<CHAR>(0xE0 | (code >> 12)));
        out.Put(static_cast<CHAR>(0x80 | ((code >> 6) & 0x3F)));
        out.Put(static_cast<CHAR>(0x80 | (code & 0x3F)));
    } else {
        out.Put(static_cast<CHAR>(0xF0 | (code >> 18)));
        out.Put(static_cast<CHAR>(0x80 | ((code >> 12) & 0x3F)));
        out.Put(static_cast<CHAR>(0x80 | ((code >> 6) & 0x3F)));
        out.Put(static_cast<CHAR>(0x80 | (code & 0x3F)));
    }
}

// Encodes UTF-8; a lone surrogate becomes U+FFFD unless the caller asked to fail.
bool EncodeUtf8(const WCHAR* text, size_t length, bool failOnInvalid, Output<CHAR>& out) {
    for (size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        char32_t code = unit;
        // The bounds test comes before the look ahead, so a high surrogate in the last position
        // counts as lone. D83D DE00 joins to 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
            code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                   (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            if (failOnInvalid) return false;
            code = kReplacementCharacter;
        }
        PutUtf8(code, out);
    }
    return true;
}

// The inverse of DecodeSingleByte for valid bytes; false means the page has no such character and
// leaves `byte` unchanged.
bool EncodeSingleByteUnit(CodePage page, char16_t unit, unsigned char& byte) {
    if (unit < 0x80 || (unit <= 0xFF && page == CodePage::Latin1)) {
        byte = static_cast<unsigned char>(unit);
        return true;
    }
    if (page != CodePage::Windows1252) return false;
    if (unit >= 0xA0 && unit <= 0xFF) {
        byte = static_cast<unsigned char>(unit);
        return true;
    }
    // Searches the decoding table backwards, so both directions share one mapping: U+20AC is at
    // index 0 and gives 0x80. U+0080 is not in the table and is refused, while U+0081 maps to
    // itself.
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == unit) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// Each UTF-16 unit is converted on its own, so a surrogate pair gives two default chars.
void EncodeSingleByte(CodePage page, const WCHAR* text, size_t length, CHAR defaultChar,
                      LPBOOL usedDefaultChar, Output<CHAR>& out) {
    for (size_t i = 0; i < length; ++i) {
        unsigned char byte = 0;
        if (EncodeSingleByteUnit(page, text[i], byte)) {
            out.Put(static_cast<CHAR>(byte));
        } else {
            out.Put(defaultChar);
            // Only ever set to TRUE here; the caller must clear it beforehand.
            if (usedDefaultChar != nullptr) *usedDefaultChar = TRUE;
        }
    }
}

// Zero is unambiguous as the failure result: empty sources are refused, and every accepted source
// yields at least one unit.
int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// On overflow the units that did fit are already in the caller's buffer, although the result is 0.
template <typename Unit>
int Finish(const Output<Unit>& out) {
    if (out.Overflowed()) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return out.Count();
}

}  // namespace

// Must agree with ResolveCodePage, which maps CP_ACP to Windows-1252.
UINT WINAPI GetACP() {
    return 1252;
}

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes,
                               LPWSTR dest, int destUnits) {
    CodePage page;
    if (!ResolveCodePage(codePage, page)) return Fail(ERROR_INVALID_PARAMETER);
    if (source == nullptr || sourceBytes == 0 || sourceBytes < -1 || destUnits < 0 ||
        (dest == nullptr && destUnits > 0)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // The allowed flags depend on the page, so this follows ResolveCodePage. MB_PRECOMPOSED is
    // accepted for the single-byte pages but changes nothing.
    const DWORD allowed =
        page == CodePage::Utf8 ? MB_ERR_INVALID_CHARS : (MB_PRECOMPOSED | MB_ERR_INVALID_CHARS);
    if ((flags & ~allowed) != 0) return Fail(ERROR_INVALID_FLAGS);

    // With -1 the terminator is converted and counted too, so "abc" gives 4. With an explicit
    // length zero bytes are ordinary input and no terminator is added.
    const size_t length =
        sourceBytes == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    const bool failOnInvalid = (flags & MB_ERR_INVALID_CHARS) != 0;
    Output<WCHAR> out(dest, destUnits);
    const bool valid = page == CodePage::Utf8
                           ? DecodeUtf8(bytes, length, failOnInvalid, out)
                           : DecodeSingleByte(page, bytes, length, failOnInvalid, out);
    // Tested before Finish, so text that is both invalid and too long for the buffer reports the
    // translation error.
    if (!valid) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    return Finish(out);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceUnits,
                               LPSTR dest, int destBytes, LPCSTR defaultChar,
                               LPBOOL usedDefaultChar) {
    CodePage page;
    if (!ResolveCodePage(codePage, page)) return Fail(ERROR_INVALID_PARAMETER);
    if (source == nullptr || sourceUnits == 0 || sourceUnits < -1 || destBytes < 0 ||
        (dest == nullptr && destBytes > 0)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const size_t length = sourceUnits == -1 ? static_cast<size_t>(lstrlenW(source)) + 1
                                            : static_cast<size_t>(sourceUnits);
    Output<CHAR> out(dest, destBytes);

    if (page == CodePage::Utf8) {
        // UTF-8 has no default char; the real call refuses one.
        if (defaultChar != nullptr || usedDefaultChar != nullptr) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        if ((flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) != 0) {
            return Fail(ERROR_INVALID_FLAGS);
        }
        if (!EncodeUtf8(source, length, (flags & WC_ERR_INVALID_CHARS) != 0, out)) {
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        }
        return Finish(out);
    }

    // WC_NO_BEST_FIT_CHARS has no effect, because the encoder makes only exact matches anyway.
    if ((flags & ~static_cast<DWORD>(WC_NO_BEST_FIT_CHARS)) != 0) {
        return Fail(ERROR_INVALID_FLAGS);
    }
    // Cleared only once the arguments have passed, so a refused call leaves the caller's variable
    // alone.
    if (usedDefaultChar != nullptr) *usedDefaultChar = FALSE;
    // Only the first byte of the caller's default string is used.
    const CHAR fallback = defaultChar != nullptr ? defaultChar[0] : '?';
    EncodeSingleByte(page, source, length, fallback, usedDefaultChar, out);
    return Finish(out);
}
