// The entries of one directory of a TIFF structure (a TIFF file, or the body of an EXIF
// block), read straight from the bytes: libtiff and libexif interpret some tags (strip
// layout, directory pointers) without keeping them, while the property list shows every tag
// as the file holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdiplus/gdiplus_objects.h"

namespace qx::gdip {

class CTiffDirectoryReader {
public:
    // `data` starts at the TIFF header ("II" or "MM", 42); it must outlive the reader.
    CTiffDirectoryReader(const uint8_t* data, size_t size);

    bool bValid() const { return m_valid; }
    uint32_t nFirstDirectory() const;

    // Every entry of the directory at `offset` of a known type whose value lies inside the
    // data, values in this machine's order; entries past the data end the list.
    std::vector<PropertyData> Entries(uint32_t offset) const;

    // The value of a one-LONG entry `tag` of the directory at `offset`; 0 when there is none.
    uint32_t nPointer(uint32_t offset, PROPID tag) const;

private:
    uint32_t nWord(uint64_t at) const;
    uint32_t nLong(uint64_t at) const;
    // The directory's entry count, or 0 when the directory lies outside the data.
    uint32_t nEntryCount(uint32_t offset) const;

    const uint8_t* m_data;
    size_t m_size;
    bool m_little = false;
    bool m_valid = false;
};

}  // namespace qx::gdip
