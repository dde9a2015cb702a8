/*
 * Turns a VM value into the value bytes of an EXIF entry and picks an EXIF type for a VM type.
 * bExifBytesForValue switches on the EXIF type and gets the integer, real, fraction or text from
 * small helpers, which fall back from one form of the value to the next. PutWord is where the byte
 * order is applied. The value getters answer 0 for success, while the functions here answer true.
 */
#include "image/metadata/exif_value_conversion.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/xblob.h"
#include "foundation/xstring.h"
#include "image/metadata/exif_rational.h"
#include "image/metadata/exif_structure.h"
#include "vm/vm_value.h"

namespace {

bool bIsText(uint16_t type) {
    switch (type) {
        case kVMString:
        case kVMAnsiHeapText:
        case kVMAnsiString:
        case kVMShortText:
        case kVMDigitText:
        case kVMWideChar:
        case kVMWideHeapText:
            return true;
        default:
            return false;
    }
}

bool bText(const CVMValue& value, std::u16string* text) {
    CXString out;
    if (value.nGetUnicodeString(out) != 0) return false;
    text->assign(out.pGetText(), static_cast<size_t>(out.nGetLength()));
    return true;
}

std::string Narrow(const std::u16string& text) {
    std::string out;
    // One byte per UTF-16 unit, so the length stays the same. Units up to 0xFF keep their number;
    // the euro sign U+20AC becomes '?', and a surrogate pair becomes two.
    for (const char16_t unit : text)
        out.push_back(unit < 0x100 ? static_cast<char>(unit) : '?');
    return out;
}

// The value as a real number: integers, reals and texts of numbers.
bool bReal(const CVMValue& value, double* real) {
    if (value.nGetDouble(real) == 0) return true;
    float single = 0;
    if (value.nGetFloat(&single) == 0) {
        *real = single;
        return true;
    }
    int32_t integer = 0;
    if (value.nGetInteger(&integer) == 0) {
        *real = integer;
        return true;
    }
    uint32_t word = 0;
    if (value.nGetWord(&word) == 0) {
        *real = word;
        return true;
    }
    std::u16string text;
    // Text is the last resort. strtod stops at the first character that does not fit, so "12 mm"
    // gives 12, and "abc" gives 0 and still true.
    if (!bText(value, &text)) return false;
    *real = std::strtod(Narrow(text).c_str(), nullptr);
    return true;
}

bool bInteger(const CVMValue& value, int64_t* integer) {
    uint32_t word = 0;
    // Unsigned 32-bit values are taken first by their type, since one such as 4000000000 does not
    // fit the signed integer read below.
    if (value.eGetType() == kVMUInt32 && value.nGetWord(&word) == 0) {
        *integer = word;
        return true;
    }
    int32_t small = 0;
    if (value.nGetInteger(&small) == 0) {
        *integer = small;
        return true;
    }
    // Reals and texts lose their fraction toward zero: 3.9 becomes 3 and -3.9 becomes -3.
    double real = 0;
    if (!bReal(value, &real)) return false;
    *integer = static_cast<int64_t>(real);
    return true;
}

void PutWord(std::vector<uint8_t>* out, uint32_t word, int bytes, bool big) {
    for (int i = 0; i < bytes; ++i) {
        // For 0x1234 in 2 bytes the shifts are 8, 0 in big-endian order (12 34) and 0, 8 in
        // little-endian order (34 12). Bits above the requested bytes are dropped.
        const int shift = big ? 8 * (bytes - 1 - i) : 8 * i;
        out->push_back(static_cast<uint8_t>(word >> shift));
    }
}

bool bRational(const CVMValue& value, int32_t* numerator, int32_t* denominator) {
    std::u16string text;
    if (bIsText(value.eGetType()) && bText(value, &text)) {
        const std::string narrow = Narrow(text);
        // A written fraction keeps its own terms: "1/250" is stored as 1 and 250, the first strtol
        // stopping at the slash. Text without a slash goes through a real number, so "0.25"
        // becomes 1/4.
        const size_t slash = narrow.find('/');
        if (slash != std::string::npos) {
            *numerator = static_cast<int32_t>(std::strtol(narrow.c_str(), nullptr, 10));
            *denominator =
                static_cast<int32_t>(std::strtol(narrow.c_str() + slash + 1, nullptr, 10));
            return true;
        }
        DoubleToRational(numerator, denominator, std::strtod(narrow.c_str(), nullptr));
        return true;
    }
    double real = 0;
    if (!bReal(value, &real)) return false;
    DoubleToRational(numerator, denominator, real);
    return true;
}

}  // namespace

uint16_t nExifTypeForVmType(uint16_t vmType) {
    switch (vmType) {
        // Only the width picks the type here; signed and unsigned values share one.
        case kVMBoolean:
        case kVMUInt8:
        case kVMInt8:
            return kExifByte;
        case kVMUInt16:
        case kVMInt16:
            return kExifShort;
        case kVMUInt32:
        case kVMInt32:
            return kExifLong;
        // None of the EXIF types handled holds a 64-bit integer, so these are stored as text.
        case kVMUInt64:
        case kVMInt64:
        case kVMDecimal:
        case kVMString:
        case kVMAnsiString:
        case kVMShortText:
        case kVMDigitText:
        case kVMBytes8:
        case kVMBytes8Alt:
        case kVMWideChar:
        case kVMWideHeapText:
            return kExifAscii;
        case kVMReal4:
        case kVMReal8:
        case kVMTextPointer13:
            return kExifRational;
        default:
            return kExifUndefined;
    }
}

bool bExifBytesForValue(const CVMValue& value, uint16_t type, int64_t count, bool bigEndian,
                        std::vector<uint8_t>* out) {
    // Cleared first and filled only after a conversion has succeeded, so *out is empty whenever
    // false is answered.
    out->clear();
    int64_t integer = 0;
    switch (type) {
        case kExifRational:
        case kExifSRational: {
            int32_t numerator = 0;
            int32_t denominator = 1;
            if (!bRational(value, &numerator, &denominator)) return false;
            // The cast keeps the bit pattern: a numerator of -1 is stored as FFFFFFFF, which reads
            // back as -1 for a signed rational.
            PutWord(out, static_cast<uint32_t>(numerator), 4, bigEndian);
            PutWord(out, static_cast<uint32_t>(denominator), 4, bigEndian);
            return true;
        }
        case kExifAscii: {
            std::u16string text;
            if (bIsText(value.eGetType()) || value.eGetType() == kVMBuffer) {
                CXBlob bytes;
                // Bytes the value can hand over directly are stored unconverted. A NUL is added
                // only when missing: "AB" becomes 41 42 00 and an empty buffer a lone NUL. The
                // empty test must stand before back().
                if (value.nGetBuffer(bytes) == 0) {
                    out->assign(bytes.pGetData(), bytes.pGetData() + bytes.nGetSize());
                    if (out->empty() || out->back() != 0) out->push_back(0);
                    return true;
                }
                if (!bText(value, &text)) return false;
            } else {
                double real = 0;
                if (!bReal(value, &real)) return false;
                char buffer[64];
                const int32_t whole = static_cast<int32_t>(real);
                // A whole number is written without a decimal point, 12.0 as "12". Others get the
                // six significant digits of %g: 3.14159265 becomes "3.14159".
                if (static_cast<double>(whole) == real)
                    std::snprintf(buffer, sizeof(buffer), "%d", whole);
                else
                    std::snprintf(buffer, sizeof(buffer), "%g", real);
                for (const char* c = buffer; *c != 0; ++c)
                    text.push_back(static_cast<char16_t>(*c));
            }
            const std::string narrow = Narrow(text);
            out->assign(narrow.begin(), narrow.end());
            // The terminator is part of an ASCII value and so of its byte count.
            out->push_back(0);
            return true;
        }
        case kExifByte:
        case kExifUndefined: {
            CXBlob bytes;
            if (value.nGetBuffer(bytes) == 0) {
                out->assign(bytes.pGetData(), bytes.pGetData() + bytes.nGetSize());
                return true;
            }
            std::u16string text;
            // Text in an UNDEFINED entry gets no terminator. For a BYTE entry text is read as a
            // number instead, "8" giving the byte 8.
            if (type == kExifUndefined && bIsText(value.eGetType()) && bText(value, &text)) {
                const std::string narrow = Narrow(text);
                out->assign(narrow.begin(), narrow.end());
                return true;
            }
            // More than 4 bytes means an array stored out of line, which a single number may not
            // replace. The -1 of a new entry passes.
            if (type == kExifByte && count > 4) return false;
            if (!bInteger(value, &integer)) return false;
            // Only the low 8 bits are kept: 300 is stored as 44.
            out->push_back(static_cast<uint8_t>(integer));
            return true;
        }
        case kExifShort:
            if (!bInteger(value, &integer)) return false;
            // The low 16 bits are stored, so 70000 becomes 4464.
            PutWord(out, static_cast<uint32_t>(integer), 2, bigEndian);
            return true;
        case kExifLong:
        case kExifSLong:
            if (!bInteger(value, &integer)) return false;
            // A negative number ends up in two's complement, as SLONG needs it: -2 is FFFFFFFE.
            PutWord(out, static_cast<uint32_t>(integer), 4, bigEndian);
            return true;
        // Types without a known element size are refused for writing, although bDecodeExifEntry
        // answers 0.0 for them when reading.
        default:
            return false;
    }
}
