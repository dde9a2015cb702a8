/*
 * Reads the entries of a TIFF directory from raw bytes in either byte order. The constructor
 * settles the byte order and validity once; nEntryCount answers 0 for an invalid header, so
 * Entries and nPointer then find nothing. nWord and nLong do no bounds checks, so each caller has
 * to prove the range first.
 */
#include "platform/gdiplus/image_decoders/tiff_directory.h"

#include <cstring>

#include "platform/gdiplus/image_decoders/exif_properties.h"

namespace qx::gdip {

namespace {

constexpr WORD kTypeLong = 4;
// Tag and type of two bytes each, a four-byte count, then four bytes holding the value or its
// offset.
constexpr uint64_t kEntryBytes = 12;

}  // namespace

CTiffDirectoryReader::CTiffDirectoryReader(const uint8_t* data, size_t size)
    : m_data(data), m_size(data != nullptr ? size : 0) {
    if (m_size < 8) return;
    if (m_data[0] == 'I' && m_data[1] == 'I') {
        m_little = true;
    } else if (!(m_data[0] == 'M' && m_data[1] == 'M')) {
        return;
    }
    // The 42 is read in the order just chosen, so the mark and the number have to agree: "II"
    // needs the bytes 2A 00.
    m_valid = nWord(2) == 42;
}

uint32_t CTiffDirectoryReader::nFirstDirectory() const {
    return m_valid ? nLong(4) : 0;
}

uint32_t CTiffDirectoryReader::nWord(uint64_t at) const {
    return m_little ? m_data[at] | m_data[at + 1] << 8 : m_data[at] << 8 | m_data[at + 1];
}

uint32_t CTiffDirectoryReader::nLong(uint64_t at) const {
    const uint32_t a = nWord(at);
    const uint32_t b = nWord(at + 2);
    return m_little ? a | b << 16 : a << 16 | b;
}

uint32_t CTiffDirectoryReader::nEntryCount(uint32_t offset) const {
    // An offset below 8 would lie in the header. The sum is made in 64 bits so that an offset near
    // 2^32 can't wrap past the check.
    if (!m_valid || offset < 8 || uint64_t{offset} + 2 > m_size) return 0;
    return nWord(offset);
}

uint32_t CTiffDirectoryReader::nPointer(uint32_t offset, PROPID tag) const {
    const uint32_t count = nEntryCount(offset);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = uint64_t{offset} + 2 + i * kEntryBytes;
        if (entry + kEntryBytes > m_size) return 0;
        if (nWord(entry) == tag && nWord(entry + 2) == kTypeLong && nLong(entry + 4) == 1)
            return nLong(entry + 8);
    }
    return 0;
}

std::vector<PropertyData> CTiffDirectoryReader::Entries(uint32_t offset) const {
    std::vector<PropertyData> items;
    const uint32_t count = nEntryCount(offset);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = uint64_t{offset} + 2 + i * kEntryBytes;
        // Later entries lie further on still, so this ends the list, while an unknown type or a
        // bad value skips just its own entry.
        if (entry + kEntryBytes > m_size) break;
        const auto type = static_cast<WORD>(nWord(entry + 2));
        const size_t unit = PropertyUnitSize(type);
        if (unit == 0) continue;
        const uint64_t bytes = uint64_t{nLong(entry + 4)} * unit;
        // Up to four bytes sit in the entry itself. With a 2-byte unit, two values are read at
        // entry + 8, but three take 6 bytes and are read at the offset stored there.
        const uint64_t at = bytes <= 4 ? entry + 8 : nLong(entry + 8);
        // Comes before the resize, so a huge count can't ask for more memory than the data's own
        // size.
        if (bytes == 0 || at + bytes > m_size) continue;
        PropertyData item;
        item.id = nWord(entry);
        item.type = type;
        item.value.resize(static_cast<size_t>(bytes));
        // Rationals are two LONGs; every unit is turned to this machine's order.
        const size_t word = unit == 1 ? 1 : unit == 2 ? 2 : 4;
        for (uint64_t k = 0; k < bytes; k += word) {
            if (word == 1) {
                item.value[k] = m_data[at + k];
            } else if (word == 2) {
                const auto v = static_cast<uint16_t>(nWord(at + k));
                std::memcpy(&item.value[k], &v, 2);
            } else {
                const uint32_t v = nLong(at + k);
                std::memcpy(&item.value[k], &v, 4);
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace qx::gdip
