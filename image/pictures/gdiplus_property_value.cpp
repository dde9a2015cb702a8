/*
 * Converts GDI+ property items to VM values and builds items from VM values. Reading picks a
 * conversion by the item's type after checking its length, and numeric items give just their first
 * element, GPS coordinates aside. Writing picks the item type from the low byte of the value's
 * type word. A written item points into the caller's byte vector, so that vector must stay alive
 * and unchanged while the item is in use.
 */
#include "image/pictures/gdiplus_property_value.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/xblob.h"
#include "foundation/xstring.h"
#include "foundation/xstring_a.h"
#include "image/metadata/exif_rational.h"
#include "platform/win32/kernel.h"
#include "vm/vm_value.h"

namespace {

constexpr PROPID kGpsLatitude = 2;
constexpr PROPID kGpsLongitude = 4;
constexpr PROPID kUserComment = 37510;

// Copies the bytes instead of casting the pointer, as the data need not be aligned for T. It
// checks no bounds: callers must have verified the length.
template <typename T>
T nRead(const PropertyItem& item, size_t at = 0) {
    T value{};
    std::memcpy(&value, static_cast<const uint8_t*>(item.value) + at, sizeof value);
    return value;
}

// numerator / denominator of the rational at `index`; false for a zero denominator.
bool bRational(const PropertyItem& item, size_t index, bool isSigned, double* out) {
    // A rational takes 8 bytes, numerator first: index 1 has its numerator at byte 8 and its
    // denominator at byte 12.
    const size_t at = index * 8;
    // The same bits differ by type: 0xFFFFFFFF is -1 when signed and 4294967295 when unsigned.
    if (isSigned) {
        const auto numerator = nRead<int32_t>(item, at);
        const auto denominator = nRead<int32_t>(item, at + 4);
        if (denominator == 0) return false;
        *out = static_cast<double>(numerator) / denominator;
    } else {
        const auto numerator = nRead<uint32_t>(item, at);
        const auto denominator = nRead<uint32_t>(item, at + 4);
        if (denominator == 0) return false;
        *out = static_cast<double>(numerator) / denominator;
    }
    return true;
}

bool bRationalValue(const PropertyItem& item, CVMValue* out) {
    // Guarantees at least one complete rational, so the read at index 0 stays inside the item.
    if (item.length < 8 || item.length % 8 != 0) return false;
    const bool isSigned = item.type == PropertyTagTypeSRational;
    // Three rationals under these ids are degrees, minutes and seconds. They become one text, and
    // a zero denominator in any of them fails the whole item.
    if (item.length == 24 && (item.id == kGpsLatitude || item.id == kGpsLongitude)) {
        double parts[3];
        for (size_t i = 0; i < 3; ++i)
            if (!bRational(item, i, isSigned, &parts[i])) return false;
        char text[128];
        // Parts 52, 30 and 15.5 give 52°30'15.500000''. The degree sign is written as its two
        // UTF-8 bytes, so the widening below must use CP_UTF8.
        std::snprintf(text, sizeof text, "%1.0f\xC2\xB0%1.0f'%f''", parts[0], parts[1], parts[2]);
        WCHAR wide[128] = {};
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 128);
        out->SetHeapUnicode(wide);
        return true;
    }
    double value = 0;
    if (!bRational(item, 0, isSigned, &value)) return false;
    out->SetDouble(value);
    return true;
}

// The 8-bit text up to its length or its first NUL, whichever comes first.
void SetAsciiValue(const PropertyItem& item, CVMValue* out) {
    const auto* text = static_cast<const char*>(item.value);
    // The length caps the search, since the text may lack a closing NUL.
    const size_t length = item.value != nullptr ? strnlen(text, item.length) : 0;
    std::u16string wide(length, u'\0');
    if (length > 0) {
        const int written =
            MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length),
                                reinterpret_cast<WCHAR*>(wide.data()), static_cast<int>(length));
        // Multi-byte characters produce fewer UTF-16 units than bytes, so the string shrinks to
        // what was written. A failed conversion yields empty text.
        wide.resize(written > 0 ? static_cast<size_t>(written) : 0);
    }
    out->SetHeapUnicode(reinterpret_cast<LPCWSTR>(wide.c_str()));
}

// The value as 8-bit text: the VM's own conversion, or the code page's when the VM has none.
bool bAnsiText(const CVMValue& value, std::string& out) {
    CXStringA ansi;
    // Zero means success for both string getters used here.
    if (value.nGetAnsiString(ansi) == 0) {
        out.assign(ansi.pGetText(), static_cast<size_t>(ansi.nGetLength()));
        return true;
    }
    CXString wide;
    if (value.nGetUnicodeString(wide) != 0) return false;
    const int length = wide.nGetLength();
    out.clear();
    if (length == 0) return true;
    // The first call only measures and the second fills the buffer. As the length is passed
    // explicitly, no closing NUL is counted.
    const int size =
        WideCharToMultiByte(CP_ACP, 0, wide.pGetText(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    out.resize(static_cast<size_t>(size));
    WideCharToMultiByte(CP_ACP, 0, wide.pGetText(), length, out.data(), size, nullptr, nullptr);
    return true;
}

}  // namespace

bool bPropertyToValue(const PropertyItem& item, CVMValue* out) {
    if (out == nullptr || (item.length > 0 && item.value == nullptr)) return false;
    switch (item.type) {
        case PropertyTagTypeByte:
        case PropertyTagTypeUndefined:
            if (item.length == 0) return false;
            // A single byte becomes a number and longer data a buffer, for both types.
            if (item.length == 1) {
                out->SetUInt8(nRead<uint8_t>(item));
            } else {
                CXBlob blob;
                if (blob.nAllocate(static_cast<int32_t>(item.length), item.value,
                                   static_cast<int32_t>(item.length)) < 0)
                    return false;
                out->SetBuffer(blob);
            }
            return true;
        case PropertyTagTypeASCII:
            SetAsciiValue(item, out);
            return true;
        case PropertyTagTypeShort:
            // A longer item is accepted, but only its first element is used: of two shorts in 4
            // bytes, the second is ignored.
            if (item.length < 2) return false;
            out->SetUInt16(nRead<uint16_t>(item));
            return true;
        case PropertyTagTypeLong:
            if (item.length < 4) return false;
            out->SetUInt32(nRead<uint32_t>(item));
            return true;
        case PropertyTagTypeSLONG:
            if (item.length < 4) return false;
            out->SetInt32(nRead<int32_t>(item));
            return true;
        case PropertyTagTypeRational:
        case PropertyTagTypeSRational:
            return bRationalValue(item, out);
        default:
            return false;
    }
}

bool bValueToProperty(PROPID id, const CVMValue& value, WORD existingType,
                      std::vector<uint8_t>& bytes, PropertyItem* item) {
    const uint16_t word = value.nGetTypeWord();
    // With anything in the high byte, cases 2, 7 and 8 store zero instead of asking the value for
    // a number. Case 3 asks regardless.
    const bool flagged = (word & 0xFF00) != 0;
    // Copies the data into the caller's vector, because the sources are locals that end with their
    // case. The item's pointer is taken after the copy, which may move the vector's storage.
    const auto store = [&](WORD type, const void* data, size_t size) {
        bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        item->id = id;
        item->type = type;
        item->length = static_cast<ULONG>(size);
        item->value = bytes.data();
        return true;
    };
    switch (word & 0xFF) {
        case 2: {
            int32_t number = 0;
            if (!flagged) value.nGetInteger(&number);
            // Keeps the low 8 bits: 300 is stored as 44.
            const auto byte = static_cast<uint8_t>(number);
            return store(PropertyTagTypeByte, &byte, 1);
        }
        case 3:
        case 7: {
            int32_t number = 0;
            if (!flagged || (word & 0xFF) == 3) value.nGetInteger(&number);
            // Keeps the low 16 bits: 70000 is stored as 4464.
            const auto shortValue = static_cast<uint16_t>(number);
            return store(PropertyTagTypeShort, &shortValue, 2);
        }
        case 4: {
            uint32_t number = 0;
            value.nGetWord(&number);
            return store(PropertyTagTypeLong, &number, 4);
        }
        case 8: {
            int32_t number = 0;
            if (!flagged) value.nGetInteger(&number);
            return store(PropertyTagTypeSLONG, &number, 4);
        }
        case 12: {
            double number = 0;
            value.nGetDouble(&number);
            // Two adjacent 32-bit integers form the 8 bytes that bRationalValue expects. The
            // signed type lets negative numbers be kept.
            int32_t parts[2] = {0, 1};
            DoubleToRational(&parts[0], &parts[1], number);
            return store(PropertyTagTypeSRational, parts, 8);
        }
        case 16:
        case 110:
        case 18:
        case 19: {
            std::string text;
            if (!bAnsiText(value, text)) return false;
            // The closing NUL is counted in the length, so "Ab" is stored as 3 bytes;
            // SetAsciiValue stops before it when reading back.
            return store(PropertyTagTypeASCII, text.c_str(), text.size() + 1);
        }
        case 28: {
            CXBlob blob;
            value.nGetBuffer(blob);
            // An existing undefined item keeps its type when overwritten. With no earlier item,
            // only the user comment starts as undefined; other ids get the byte type.
            const bool undefined = existingType == PropertyTagTypeUndefined ||
                                   (existingType == 0 && id == kUserComment);
            return store(undefined ? PropertyTagTypeUndefined : PropertyTagTypeByte,
                         blob.pGetData(), static_cast<size_t>(blob.nGetSize()));
        }
        default:
            return false;
    }
}
