/*
 * Edits an EXIF block held as one byte vector, letting values and entries grow, shrink or appear.
 * bSetEntry replaces an entry or inserts a new one; an edit that changes the size moves the bytes
 * first, and then Shift walks the header, the IFD chains and the sub-IFDs to correct the offsets
 * behind the change. The header's IFD0 offset is the shared starting point. An IFD offset held by
 * a caller goes stale when bytes ahead of it move.
 */
#include "image/metadata/exif_editor.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr uint16_t kCompressionJpeg = 6;

// An insertion pushes away the bytes at the position itself, so offsets equal to it move (not
// strict). A value resized in place keeps its start, so only offsets beyond it move (strict):
// shrinking 20 bytes at 100 to 12 turns 120 into 112 and leaves 100.
bool bMoves(uint64_t value, uint64_t position, bool strict) {
    return strict ? value > position : value >= position;
}

uint32_t nMoved(uint64_t value, int64_t delta) {
    return static_cast<uint32_t>(static_cast<int64_t>(value) + delta);
}

}  // namespace

// Number types get a count of 1 whatever the byte count, so their makers must supply a single
// element. Other types count bytes: 5 bytes of text give 5.
uint32_t nExifCountForBytes(uint16_t type, uint64_t bytes) {
    switch (type) {
        case kExifShort:
        case kExifLong:
        case kExifRational:
        case kExifSLong:
        case kExifSRational:
            return 1;
        default:
            return static_cast<uint32_t>(bytes);
    }
}

CExifEditor::CExifEditor(const uint8_t* data, uint64_t size, bool bigEndian, uint32_t ifd0)
    : m_data(data, data + size), m_bBigEndian(bigEndian) {
    // The header's IFD0 offset is the one every edit keeps up to date.
    if (m_data.size() >= 8) PutU32(4, ifd0);
}

std::vector<uint8_t> CExifEditor::EmptyStructure() {
    return {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

uint32_t CExifEditor::nIfd0() const {
    uint32_t ifd0 = 0;
    View().bU32(4, &ifd0);
    return ifd0;
}

void CExifEditor::PutU16(uint64_t at, uint16_t value) {
    if (at + 2 > m_data.size()) return;
    uint8_t* p = m_data.data() + at;
    if (m_bBigEndian) {
        p[0] = static_cast<uint8_t>(value >> 8);
        p[1] = static_cast<uint8_t>(value);
    } else {
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
    }
}

void CExifEditor::PutU32(uint64_t at, uint32_t value) {
    if (at + 4 > m_data.size()) return;
    uint8_t* p = m_data.data() + at;
    for (int i = 0; i < 4; ++i) {
        const int shift = m_bBigEndian ? 24 - 8 * i : 8 * i;
        p[i] = static_cast<uint8_t>(value >> shift);
    }
}

// The maker follows the data's byte order: 6 as a SHORT is 06 00 in little-endian data and 00 06
// in big-endian. Types other than SHORT and LONG are refused.
ExifValueMaker CExifEditor::NumberMaker(uint32_t value) const {
    const bool big = m_bBigEndian;
    return [value, big](uint16_t type, int64_t, std::vector<uint8_t>* out) {
        const int bytes = type == kExifShort ? 2 : type == kExifLong ? 4 : 0;
        if (bytes == 0) return false;
        out->assign(static_cast<size_t>(bytes), 0);
        for (int i = 0; i < bytes; ++i) {
            const int shift = big ? 8 * (bytes - 1 - i) : 8 * i;
            (*out)[static_cast<size_t>(i)] = static_cast<uint8_t>(value >> shift);
        }
        return true;
    };
}

// Moves bytes only: offsets need a Shift afterwards, unless the insertion is at the very end.
// `bytes` must not point into m_data, which may reallocate.
void CExifEditor::Insert(uint64_t at, const uint8_t* bytes, uint64_t count) {
    m_data.insert(m_data.begin() + static_cast<std::ptrdiff_t>(at), bytes, bytes + count);
}

void CExifEditor::Erase(uint64_t at, uint64_t count) {
    m_data.erase(m_data.begin() + static_cast<std::ptrdiff_t>(at),
                 m_data.begin() + static_cast<std::ptrdiff_t>(at + count));
}

// Returns the next link as corrected, or 0 at the end of the chain or when the IFD cannot be read.
// `ifd` must be the IFD's place after the move.
uint32_t CExifEditor::nShiftIfd(uint32_t ifd, uint64_t position, int64_t delta, bool strict,
                                uint32_t skippedTag) {
    const CExifView view = View();
    uint16_t count = 0;
    if (!view.bIfdCount(ifd, &count)) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        STExifEntry entry;
        if (!view.bEntry(ifd, i, &entry)) return 0;
        if (entry.nTag == skippedTag) continue;
        if (entry.nByteSize() <= 4 && !bIsExifPointerTag(entry.nTag)) continue;
        const uint32_t offset = entry.nValueOrOffset();
        if (!bMoves(offset, position, strict)) continue;
        if (entry.nType == kExifShort) {
            PutU16(entry.nFieldPos, static_cast<uint16_t>(nMoved(offset, delta)));
            PutU16(entry.nFieldPos + 2, 0);
        } else {
            PutU32(entry.nFieldPos, nMoved(offset, delta));
        }
    }
    const uint64_t link = ifd + 2 + uint64_t{12} * count;
    uint32_t next = 0;
    if (!view.bU32(link, &next)) return 0;
    if (next != 0 && bMoves(next, position, strict)) {
        next = nMoved(next, delta);
        PutU32(link, next);
    }
    return next;
}

// `visited` is shared by the chains of one Shift. It ends looped chains and keeps an IFD reached
// twice from being shifted twice, which would turn 100 with a delta of 12 into 124.
void CExifEditor::ShiftChain(uint32_t start, uint64_t position, int64_t delta, bool strict,
                             uint32_t skippedTag, std::vector<uint32_t>* visited) {
    for (uint32_t ifd = start; ifd != 0 && ifd < m_data.size();) {
        if (std::find(visited->begin(), visited->end(), ifd) != visited->end()) return;
        visited->push_back(ifd);
        ifd = nShiftIfd(ifd, position, delta, strict, skippedTag);
    }
}

// Expects the bytes to have moved already. Each pointer is therefore corrected before it is
// followed, starting with the header's, so that the IFDs are found at their new places.
void CExifEditor::Shift(uint64_t position, int64_t delta, bool strict, uint32_t skippedTag) {
    uint32_t ifd0 = nIfd0();
    if (ifd0 != 0 && bMoves(ifd0, position, strict)) {
        ifd0 = nMoved(ifd0, delta);
        PutU32(4, ifd0);
    }
    std::vector<uint32_t> visited;
    ShiftChain(ifd0, position, delta, strict, skippedTag, &visited);
    // The sub-IFDs, found through IFD0's pointers once those have moved; a pointer that is being
    // written holds no offset yet.
    uint32_t exif = 0;
    for (const uint16_t pointer : {kTagExifIfd, kTagGpsIfd}) {
        uint32_t sub = 0;
        if (pointer == skippedTag || !View().bNumber(ifd0, pointer, &sub)) continue;
        ShiftChain(sub, position, delta, strict, skippedTag, &visited);
        if (pointer == kTagExifIfd) exif = sub;
    }
    uint32_t interop = 0;
    if (exif != 0 && skippedTag != kTagInteropIfd && View().bNumber(exif, kTagInteropIfd, &interop))
        ShiftChain(interop, position, delta, strict, skippedTag, &visited);
}

bool CExifEditor::bReplaceEntry(uint32_t ifd, uint16_t tag, const ExifValueMaker& make,
                                bool* found) {
    *found = false;
    const CExifView view = View();
    STExifEntry entry;
    if (!view.bFindEntry(ifd, tag, &entry)) return true;
    *found = true;
    std::vector<uint8_t> bytes;
    if (!make(entry.nType, entry.nCount, &bytes)) return false;
    const uint64_t n = bytes.size();
    const uint64_t s = entry.nByteSize();
    // The count and an inline value are written before any bytes are erased, while nFieldPos still
    // fits the layout: erasing a value that lies ahead of the IFD moves the entry too.
    PutU32(entry.nFieldPos - 4, nExifCountForBytes(entry.nType, n));
    const auto writeField = [&] {
        uint8_t field[4] = {0, 0, 0, 0};
        std::copy(bytes.begin(), bytes.end(), field);
        std::copy(field, field + 4, m_data.begin() + static_cast<std::ptrdiff_t>(entry.nFieldPos));
    };
    if (n <= 4 && s <= 4) {
        writeField();
    } else if (n == s) {
        std::copy(bytes.begin(), bytes.end(),
                  m_data.begin() + static_cast<std::ptrdiff_t>(entry.nField));
    } else if (n <= 4) {
        writeField();
        Erase(entry.nField, s);
        Shift(entry.nField, -static_cast<int64_t>(s), true, tag);
    } else if (s <= 4) {
        // An inline value that outgrows its field goes directly behind the IFD's next link. The
        // field lies ahead of the insertion, so nFieldPos still holds when the offset is stored
        // last.
        uint16_t count = 0;
        view.bIfdCount(ifd, &count);
        const uint64_t end = ifd + 2 + uint64_t{12} * count + 4;
        PutU32(entry.nFieldPos, 0);
        Insert(end, bytes.data(), n);
        Shift(end, static_cast<int64_t>(n), false, tag);
        PutU32(entry.nFieldPos, static_cast<uint32_t>(end));
    } else {
        Erase(entry.nField, s);
        Insert(entry.nField, bytes.data(), n);
        Shift(entry.nField, static_cast<int64_t>(n) - static_cast<int64_t>(s), true, tag);
    }
    return true;
}

// Entries stay in ascending tag order. The maker is given a count of -1, as there is no old value,
// and runs first, so a refusal leaves the data as it was.
bool CExifEditor::bInsertEntry(uint32_t ifd, uint16_t tag, uint16_t type,
                               const ExifValueMaker& make) {
    std::vector<uint8_t> bytes;
    if (!make(type, -1, &bytes)) return false;
    const uint64_t n = bytes.size();
    const CExifView view = View();
    uint16_t count = 0;
    if (!view.bIfdCount(ifd, &count) || count == UINT16_MAX) return false;
    uint32_t index = 0;
    for (; index < count; ++index) {
        STExifEntry entry;
        if (!view.bEntry(ifd, index, &entry)) return false;
        if (entry.nTag > tag) break;
    }
    const uint64_t at = ifd + 2 + uint64_t{12} * index;
    const uint8_t blank[12] = {};
    Insert(at, blank, sizeof(blank));
    // The count must include the new entry before Shift walks this IFD: with the old count the
    // next link would be read 12 bytes too early, from the last entry.
    PutU16(ifd, static_cast<uint16_t>(count + 1));
    PutU16(at, tag);
    PutU16(at + 2, type);
    PutU32(at + 4, nExifCountForBytes(type, n));
    if (n <= 4)
        std::copy(bytes.begin(), bytes.end(), m_data.begin() + static_cast<std::ptrdiff_t>(at + 8));
    Shift(at, 12, false, tag);
    if (n > 4) {
        // Behind the enlarged IFD's next link: an IFD at 8 that grows from 3 entries to 4 puts the
        // value at 8 + 2 + 48 + 4 = 62.
        const uint64_t value = ifd + 2 + uint64_t{12} * (count + 1) + 4;
        Insert(value, bytes.data(), n);
        Shift(value, static_cast<int64_t>(n), false, tag);
        PutU32(at + 8, static_cast<uint32_t>(value));
    }
    return true;
}

// `type` serves a new entry only; an existing one keeps its own type.
bool CExifEditor::bSetEntry(uint32_t ifd, uint16_t tag, uint16_t type, const ExifValueMaker& make) {
    bool found = false;
    if (!bReplaceEntry(ifd, tag, make, &found)) return false;
    return found || bInsertEntry(ifd, tag, type, make);
}

uint32_t CExifEditor::nCreateExifIfd() {
    const STExifRoots roots = ExifRoots(View(), nIfd0());
    if (roots.nIfd0 == 0) return 0;
    const uint32_t ifd1 = View().nNextIfd(roots.nIfd0);
    const uint64_t at = roots.nGps != 0 ? roots.nGps : ifd1 != 0 ? ifd1 : m_data.size();
    const uint8_t empty[6] = {};
    Insert(at, empty, sizeof(empty));
    Shift(at, 6, false, 0);
    // IFD0 grows by the pointer's entry: the new IFD moves with it when it lies behind IFD0.
    const uint32_t ifd0 = nIfd0();
    // Shift skips the pointer being written, so its final value is worked out beforehand, on the
    // condition that IFD0 has no Exif pointer yet. With IFD0 at 8 holding one entry and nothing
    // behind it, the new IFD is inserted at 26 and ends up at 38.
    const auto offset = static_cast<uint32_t>(at + (ifd0 < at ? 12 : 0));
    if (!bSetEntry(ifd0, kTagExifIfd, kExifLong, NumberMaker(offset))) return 0;
    return offset;
}

// The end of the header, the IFDs and their out-of-line values, leaving out a value that starts at
// thumbnailOffset. An empty IFD0 at 8 gives 8 + 2 + 4 = 14.
uint64_t CExifEditor::nStructureEnd(uint32_t thumbnailOffset) const {
    const CExifView view = View();
    const STExifRoots roots = ExifRoots(view, nIfd0());
    uint64_t end = 8;
    std::vector<uint32_t> visited;
    uint32_t interop = 0;
    if (roots.nExif != 0) view.bNumber(roots.nExif, kTagInteropIfd, &interop);
    for (const uint32_t root : {roots.nIfd0, roots.nExif, roots.nGps, interop}) {
        for (const uint32_t ifd : view.Chain(root, &visited)) {
            uint16_t count = 0;
            view.bIfdCount(ifd, &count);
            end = std::max<uint64_t>(end, ifd + 2 + uint64_t{12} * count + 4);
            for (uint32_t i = 0; i < count; ++i) {
                STExifEntry entry;
                if (!view.bEntry(ifd, i, &entry)) break;
                if (entry.nByteSize() > 4 && entry.nField != thumbnailOffset)
                    end = std::max<uint64_t>(end, uint64_t{entry.nField} + entry.nByteSize());
            }
        }
    }
    return end;
}

bool CExifEditor::bSetThumbnail(const uint8_t* jpeg, uint32_t size) {
    const uint32_t ifd0 = nIfd0();
    if (ifd0 == 0 || ifd0 >= m_data.size()) return false;
    uint32_t ifd1 = View().nNextIfd(ifd0);
    if (ifd1 == 0) {
        ifd1 = static_cast<uint32_t>(m_data.size());
        const uint8_t empty[6] = {};
        Insert(m_data.size(), empty, sizeof(empty));
        uint16_t count = 0;
        View().bIfdCount(ifd0, &count);
        PutU32(ifd0 + 2 + uint64_t{12} * count, ifd1);
    }
    // An old thumbnail that ends the data is dropped; one with structure behind it stays.
    uint32_t offset = 0;
    uint32_t length = 0;
    if (View().bNumber(ifd1, kTagJpegOffset, &offset) &&
        View().bNumber(ifd1, kTagJpegLength, &length) && View().bInside(offset, length) &&
        offset != 0 && offset >= nStructureEnd(offset)) {
        m_data.resize(offset);
    }
    // The first three calls may insert entries and so move the end of the data. The offset is
    // therefore entered as 0 and set last, when its entry exists and writing it no longer changes
    // the size.
    if (!bSetEntry(ifd1, kTagCompression, kExifShort, NumberMaker(kCompressionJpeg)) ||
        !bSetEntry(ifd1, kTagJpegOffset, kExifLong, NumberMaker(0)) ||
        !bSetEntry(ifd1, kTagJpegLength, kExifLong, NumberMaker(size)) ||
        !bSetEntry(ifd1, kTagJpegOffset, kExifLong,
                   NumberMaker(static_cast<uint32_t>(m_data.size())))) {
        return false;
    }
    m_data.insert(m_data.end(), jpeg, jpeg + size);
    return true;
}
