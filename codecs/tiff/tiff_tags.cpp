/*
 * Reads tag information in two separate ways. bTiffTagValue asks libtiff for a field of the
 * current directory and turns it into a VM value, while TiffDirectoryTags parses the raw directory
 * bytes in the stream without libtiff. The first way receives every field in the same two 8-byte
 * slots, which may hold a number, a count or a pointer, so the helpers consult libtiff's field
 * description before they interpret them.
 */
#include "codecs/tiff/tiff_tags.h"

#include <cstring>

#include "foundation/stream_holder.h"
#include "vm/vm_value.h"

namespace {

// libtiff's out-values: wide enough for a pointer, a count or a double.
struct STOutValues {
    uint64_t first = 0;
    uint64_t second = 0;

    // libtiff writes a narrow value at the start of the slot, so copying the first sizeof(T) bytes
    // recovers it whatever its type; a plain cast would reinterpret the bits of a float or a
    // pointer.
    template <typename T>
    T As(const uint64_t& slot) const {
        T value{};
        std::memcpy(&value, &slot, sizeof(T));
        return value;
    }
};

// A count of the size libtiff gives for the field (2 or 4 bytes), negative ones refused.
bool bCount(const TIFFField* field, uint64_t slot, uint32_t* count) {
    const int size = TIFFFieldSetGetCountSize(field);
    int64_t n = 0;
    // Narrowing to the size libtiff wrote restores the sign: a 2-byte count of 0xFFFF becomes -1
    // and is refused below instead of passing as 65535.
    if (size == 2)
        n = static_cast<int16_t>(slot);
    else if (size == 4)
        n = static_cast<int32_t>(slot);
    else
        n = static_cast<int64_t>(slot);
    if (n < 0 || n > INT32_MAX) return false;
    *count = static_cast<uint32_t>(n);
    return true;
}

// The first element of an array field, from the pointer slot: `size` bytes.
bool bFirstElement(const STOutValues& out, const TIFFField* field, void* element, size_t size) {
    uint32_t count = 1;
    // Fields that pass a count put it in the first slot and the array pointer in the second; other
    // arrays have their pointer in the first. The array stays libtiff's own, so the element is
    // copied out.
    const uint64_t* slot = &out.first;
    if (TIFFFieldPassCount(field)) {
        if (!bCount(field, out.first, &count)) return false;
        slot = &out.second;
    }
    const auto* array = out.As<const uint8_t*>(*slot);
    if (array == nullptr || count == 0) return false;
    std::memcpy(element, array, size);
    return true;
}

// TIFF_VARIABLE2 is a negative constant, which the test for more than one value would miss.
bool bIsArray(const TIFFField* field) {
    return TIFFFieldPassCount(field) || TIFFFieldReadCount(field) > 1 ||
           TIFFFieldReadCount(field) == TIFF_VARIABLE2;
}

// Covers three layouts: a count with a pointer, a fixed-length array, and a single byte held in
// the slot itself.
bool bBytes(const STOutValues& out, const TIFFField* field, CVMValue* value) {
    uint32_t count = 0;
    const uint8_t* bytes = nullptr;
    uint8_t single = 0;
    if (TIFFFieldPassCount(field)) {
        if (!bCount(field, out.first, &count)) return false;
        const int width = TIFFDataWidth(TIFFFieldDataType(field));
        // libtiff counts elements, the buffer counts bytes: 3 elements of 2 bytes become 6. The
        // division keeps the product within a signed 32-bit length.
        if (width > 1 && count > static_cast<uint32_t>(INT32_MAX / width)) return false;
        count *= width > 1 ? static_cast<uint32_t>(width) : 1u;
        bytes = out.As<const uint8_t*>(out.second);
    } else if (TIFFFieldReadCount(field) > 1) {
        count = static_cast<uint32_t>(TIFFFieldReadCount(field));
        bytes = out.As<const uint8_t*>(out.first);
    } else {
        single = static_cast<uint8_t>(out.first);
        bytes = &single;
        count = 1;
    }
    // A null pointer passes only with a zero count, which sets an empty buffer.
    if (bytes == nullptr && count > 0) return false;
    return value->nSetBuffer(bytes, static_cast<int32_t>(count)) == 0;
}

// A number of type T: the value itself, or the first element of an array.
template <typename T>
bool bNumber(const STOutValues& out, const TIFFField* field, T* number) {
    if (bIsArray(field)) return bFirstElement(out, field, number, sizeof(T));
    *number = out.As<T>(out.first);
    return true;
}

// Integers keep the width and sign of their TIFF type. Numeric arrays give their first element
// only, whereas byte types give the whole run.
bool bByType(const STOutValues& out, const TIFFField* field, CVMValue* value) {
    switch (TIFFFieldDataType(field)) {
        case TIFF_ASCII: {
            const char* text = out.As<const char*>(out.first);
            value->SetHeapAnsi(text ? text : "");
            return true;
        }
        case TIFF_SHORT: {
            uint16_t n = 0;
            if (!bNumber(out, field, &n)) return false;
            value->SetUInt16(n);
            return true;
        }
        case TIFF_LONG: {
            uint32_t n = 0;
            if (!bNumber(out, field, &n)) return false;
            value->SetUInt32(n);
            return true;
        }
        case TIFF_SSHORT: {
            int16_t n = 0;
            if (!bNumber(out, field, &n)) return false;
            value->SetInt16(n);
            return true;
        }
        case TIFF_SLONG: {
            int32_t n = 0;
            if (!bNumber(out, field, &n)) return false;
            value->SetInt32(n);
            return true;
        }
        case TIFF_RATIONAL:
        case TIFF_SRATIONAL:
        case TIFF_FLOAT:
        case TIFF_DOUBLE: {
            // libtiff stores some rationals as doubles: its own size says which.
            double real = 0;
            if (TIFFFieldSetGetSize(field) == 8) {
                if (!bNumber(out, field, &real)) return false;
            } else {
                float single = 0;
                if (!bNumber(out, field, &single)) return false;
                real = single;
            }
            // The type in the file decides the VM type, not the size in memory: a rational that
            // libtiff holds as a 4-byte float is still given as a double.
            if (TIFFFieldDataType(field) == TIFF_FLOAT)
                value->SetFloat(static_cast<float>(real));
            else
                value->SetDouble(real);
            return true;
        }
        case TIFF_BYTE:
        case TIFF_SBYTE:
        case TIFF_UNDEFINED:
            return bBytes(out, field, value);
        default:
            return false;
    }
}

// Assembles up to 4 bytes, lowest first. The bytes 01 00 give 1 in little-endian order and 256 in
// big-endian order.
uint32_t nRead(const uint8_t* p, int bytes, bool big) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t{p[big ? bytes - 1 - i : i]} << (8 * i);
    return v;
}

}  // namespace

bool bTiffTagValue(TIFF* tiff, int32_t tag, CVMValue* value) {
    // File tags are 16-bit numbers; libtiff's pseudo-tags lie above 65535 and stay out of reach.
    if (tiff == nullptr || value == nullptr || tag < 0 || tag > 0xFFFF) return false;
    // For these two libtiff can write three pointers, and only two slots are passed below.
    if (tag == TIFFTAG_COLORMAP || tag == TIFFTAG_TRANSFERFUNCTION) return false;
    const TIFFField* field = TIFFFieldWithTag(tiff, static_cast<uint32_t>(tag));
    if (field == nullptr) return false;
    STOutValues out;
    if (!TIFFGetField(tiff, static_cast<uint32_t>(tag), &out.first, &out.second)) return false;
    switch (tag) {
        case TIFFTAG_STRIPOFFSETS:
        case TIFFTAG_STRIPBYTECOUNTS:
        case TIFFTAG_TILEOFFSETS:
        case TIFFTAG_TILEBYTECOUNTS: {
            // libtiff holds these tables as 64-bit arrays. Only the first entry is given, cut to
            // its low 32 bits.
            const auto* array = out.As<const uint64_t*>(out.first);
            if (array == nullptr) return false;
            value->SetUInt32(static_cast<uint32_t>(array[0]));
            return true;
        }
        case TIFFTAG_PAGENUMBER:
        case TIFFTAG_HALFTONEHINTS:
        case TIFFTAG_DOTRANGE:
        case TIFFTAG_YCBCRSUBSAMPLING: {
            // Both halves go into one number, the first in the low 16 bits: page 3 of 10 gives 10
            // * 65536 + 3 = 655363.
            const uint32_t first = out.As<uint16_t>(out.first);
            const uint32_t second = out.As<uint16_t>(out.second);
            value->SetUInt32(second << 16 | first);
            return true;
        }
        case TIFFTAG_WHITEPOINT:
        case TIFFTAG_PRIMARYCHROMATICITIES:
        case TIFFTAG_YCBCRCOEFFICIENTS:
        case TIFFTAG_REFERENCEBLACKWHITE: {
            float first = 0;
            // The size test makes sure the elements are 4-byte floats before one is read as such.
            if (TIFFFieldSetGetSize(field) != 4 || !bNumber(out, field, &first)) return false;
            value->SetFloat(first);
            return true;
        }
        case TIFFTAG_JPEGTABLES:
        case TIFFTAG_RICHTIFFIPTC:
        case TIFFTAG_PHOTOSHOP:
        case TIFFTAG_ICCPROFILE:
            // These blobs have no fixed length, so they are accepted only when libtiff passes a
            // count along.
            return TIFFFieldPassCount(field) && bBytes(out, field, value);
        default:
            return bByType(out, field, value);
    }
}

std::vector<uint16_t> TiffDirectoryTags(CStreamHolder* stream, uint64_t offset, bool bigEndian) {
    std::vector<uint16_t> tags;
    const int64_t size = stream ? stream->nGetSize() : 0;
    // The comparison with the size comes before the subtraction, which therefore cannot wrap. At
    // least the 2 bytes of the entry count must remain.
    if (size <= 0 || offset > uint64_t(size) || uint64_t(size) - offset < 2 ||
        !stream->bSeek(static_cast<int64_t>(offset), kSeekBegin)) {
        return tags;
    }
    uint8_t head[2] = {};
    uint32_t read = 0;
    if (!stream->bRead(head, 2, &read) || read != 2) return tags;
    const uint64_t count = nRead(head, 2, bigEndian);
    // A directory is a 2-byte count followed by 12-byte entries, so 10 entries need 120 more
    // bytes. Checking this first keeps a false count from causing an allocation the stream cannot
    // fill.
    if (count * 12 > uint64_t(size) - offset - 2) return tags;
    std::vector<uint8_t> entries(count * 12);
    if (count == 0 ||
        !stream->bRead(entries.data(), static_cast<uint32_t>(entries.size()), &read) ||
        read != entries.size()) {
        return tags;
    }
    // An entry begins with its tag number; the other 10 bytes are skipped. Repeated tags are kept
    // here.
    for (uint64_t i = 0; i < count; ++i)
        tags.push_back(static_cast<uint16_t>(nRead(entries.data() + i * 12, 2, bigEndian)));
    return tags;
}
