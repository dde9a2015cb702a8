// Edits of an EXIF segment's TIFF structure: an entry's value replaced or a new entry inserted,
// the data growing or shrinking and every offset behind the change moved; the EXIF IFD made on
// demand and a JPEG thumbnail stored in IFD1. Works on a copy of the bytes; the caller commits.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "image/metadata/exif_structure.h"

// Gives the value bytes (in the structure's byte order) for an entry of the type and count;
// count -1 for a new entry. False: the value cannot be stored as that type.
using ExifValueMaker = std::function<bool(uint16_t type, int64_t count, std::vector<uint8_t>*)>;

// The count an entry of `bytes` value bytes gets: 1 for numbers, the byte count otherwise.
uint32_t nExifCountForBytes(uint16_t type, uint64_t bytes);

class CExifEditor {
public:
    CExifEditor(const uint8_t* data, uint64_t size, bool bigEndian, uint32_t ifd0);

    // The 14 bytes of an empty little-endian structure: header and an empty IFD0.
    static std::vector<uint8_t> EmptyStructure();

    CExifView View() const { return CExifView(m_data.data(), m_data.size(), m_bBigEndian); }
    const std::vector<uint8_t>& rData() const { return m_data; }
    uint32_t nIfd0() const;

    // The entry with the tag in the IFD takes the value converted for its own type; *found
    // false (and true answered) when the IFD has no such entry.
    bool bReplaceEntry(uint32_t ifd, uint16_t tag, const ExifValueMaker& make, bool* found);
    // A new entry, in tag order.
    bool bInsertEntry(uint32_t ifd, uint16_t tag, uint16_t type, const ExifValueMaker& make);
    // Replace, else insert.
    bool bSetEntry(uint32_t ifd, uint16_t tag, uint16_t type, const ExifValueMaker& make);
    // An empty EXIF IFD before the GPS IFD, IFD1 or the end, pointed to by IFD0; its offset or 0.
    uint32_t nCreateExifIfd();
    // The JPEG bytes as IFD1's thumbnail (IFD1 made when missing).
    bool bSetThumbnail(const uint8_t* jpeg, uint32_t size);

    // A maker for a SHORT or LONG number.
    ExifValueMaker NumberMaker(uint32_t value) const;
    void PutU16(uint64_t at, uint16_t value);
    void PutU32(uint64_t at, uint32_t value);

private:
    void Insert(uint64_t at, const uint8_t* bytes, uint64_t count);
    void Erase(uint64_t at, uint64_t count);
    // Every offset at or beyond (strict: beyond) the position moves by delta, except those of
    // entries with the skipped tag.
    void Shift(uint64_t position, int64_t delta, bool strict, uint32_t skippedTag);
    uint32_t nShiftIfd(uint32_t ifd, uint64_t position, int64_t delta, bool strict,
                       uint32_t skippedTag);
    void ShiftChain(uint32_t start, uint64_t position, int64_t delta, bool strict,
                    uint32_t skippedTag, std::vector<uint32_t>* visited);
    // The end of the last IFD or out-of-line value other than the thumbnail's.
    uint64_t nStructureEnd(uint32_t thumbnailOffset) const;

    std::vector<uint8_t> m_data;
    bool m_bBigEndian;
};
