// One printf conversion as the estimators and the UTF-16 formatter read it; both walk the
// argument list with the same types, so they always agree on where each argument is.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace qx::format {

enum class ESize : uint8_t {
    kDefault,
    kChar,      // hh
    kShort,     // h: also "8-bit" for texts and characters
    kLong,      // l, w: 32-bit integers; "wide" for texts and characters
    kLongLong,  // ll, I64
    kSizeT,     // z, I: pointer-sized
};

struct STFormatSpec {
    bool leftAlign = false;
    bool plus = false;
    bool space = false;
    bool zeroPad = false;
    bool alternate = false;
    int32_t width = -1;      // -1: none
    int32_t precision = -1;  // -1: none
    ESize size = ESize::kDefault;
    char conversion = 0;  // 0: not a conversion the module knows
};

inline constexpr int32_t kMaxFieldValue = 0x7FFFFFFF;

// Reads the conversion after a '%' (`p` points past it); width and precision given as '*'
// are taken from the arguments. Answers the number of format units read.
template <typename TChar>
int32_t nParseFormatSpec(const TChar* p, va_list* args, STFormatSpec& spec) {
    const TChar* start = p;
    for (;; ++p) {
        if (*p == '-')
            spec.leftAlign = true;
        else if (*p == '+')
            spec.plus = true;
        else if (*p == ' ')
            spec.space = true;
        else if (*p == '0')
            spec.zeroPad = true;
        else if (*p == '#')
            spec.alternate = true;
        else
            break;
    }
    auto readNumber = [&p]() {
        int64_t value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            if (value > kMaxFieldValue) value = kMaxFieldValue;
            ++p;
        }
        return static_cast<int32_t>(value);
    };
    if (*p == '*') {
        int32_t width = va_arg(*args, int);
        if (width < 0) {
            spec.leftAlign = true;
            width = width == INT32_MIN ? kMaxFieldValue : -width;
        }
        spec.width = width;
        ++p;
    } else if (*p >= '0' && *p <= '9') {
        spec.width = readNumber();
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            int32_t precision = va_arg(*args, int);
            spec.precision = precision < 0 ? -1 : precision;
            ++p;
        } else {
            spec.precision = readNumber();
        }
    }
    for (;;) {
        if (*p == 'h') {
            spec.size = p[1] == 'h' ? ESize::kChar : ESize::kShort;
            p += p[1] == 'h' ? 2 : 1;
        } else if (*p == 'l') {
            spec.size = p[1] == 'l' ? ESize::kLongLong : ESize::kLong;
            p += p[1] == 'l' ? 2 : 1;
        } else if (*p == 'w') {
            spec.size = ESize::kLong;
            ++p;
        } else if (*p == 'I' && p[1] == '6' && p[2] == '4') {
            spec.size = ESize::kLongLong;
            p += 3;
        } else if (*p == 'I' && p[1] == '3' && p[2] == '2') {
            spec.size = ESize::kLong;
            p += 3;
        } else if (*p == 'I' || *p == 'z') {
            spec.size = ESize::kSizeT;
            ++p;
        } else if (*p == 'F' || *p == 'L' || *p == 'N') {
            ++p;  // far, near and long double prefixes: ignored, as on the original platform
        } else {
            break;
        }
    }
    switch (*p) {
        case 'c':
        case 'C':
        case 's':
        case 'S':
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
        case 'n':
        case 'p':
            spec.conversion = static_cast<char>(*p);
            ++p;
            break;
        default:
            spec.conversion = 0;
            break;
    }
    return static_cast<int32_t>(p - start);
}

inline bool bIsFloatConversion(char c) {
    return c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G' || c == 'a' || c == 'A';
}
inline bool bIsIntegerConversion(char c) {
    return c == 'd' || c == 'i' || c == 'o' || c == 'u' || c == 'x' || c == 'X';
}

// Whether a text or character conversion takes the wide (UTF-16) form, for a format whose
// own units are wide (`wideFormat`) or 8-bit.
inline bool bTakesWideText(const STFormatSpec& spec, bool wideFormat) {
    if (spec.size == ESize::kShort) return false;
    if (spec.size == ESize::kLong) return true;
    bool capital = spec.conversion == 'S' || spec.conversion == 'C';
    return capital ? !wideFormat : wideFormat;
}

// Integer arguments by size; "l" is 32 bits as on the original platform.
inline int64_t nReadSigned(const STFormatSpec& spec, va_list* args) {
    switch (spec.size) {
        case ESize::kLongLong:
            return va_arg(*args, long long);
        case ESize::kSizeT:
            return static_cast<int64_t>(va_arg(*args, intptr_t));
        case ESize::kShort:
            return static_cast<short>(va_arg(*args, int));
        case ESize::kChar:
            return static_cast<signed char>(va_arg(*args, int));
        default:
            return va_arg(*args, int);
    }
}
inline uint64_t nReadUnsigned(const STFormatSpec& spec, va_list* args) {
    switch (spec.size) {
        case ESize::kLongLong:
            return va_arg(*args, unsigned long long);
        case ESize::kSizeT:
            return va_arg(*args, uintptr_t);
        case ESize::kShort:
            return static_cast<unsigned short>(va_arg(*args, unsigned int));
        case ESize::kChar:
            return static_cast<unsigned char>(va_arg(*args, unsigned int));
        default:
            return va_arg(*args, unsigned int);
    }
}

}  // namespace qx::format
