/*
 * Turns raw TIFF bytes into bounds-checked integers, IFD entries and IFD chains, and judges
 * whether a whole structure hangs together. Integer reads go through bU16 and bU32, which test the
 * range before touching memory; the entry, value and number readers build on them and pass a
 * failure up as false. The view methods tolerate damage and stop at it, while
 * bIsExifStructureSound rejects the data for it. A view only borrows its bytes, so they must
 * outlive it.
 */
#include "image/metadata/exif_structure.h"

#include <algorithm>

uint32_t nExifElementSize(uint16_t type) {
    switch (type) {
        case kExifByte:
        case kExifAscii:
        case kExifUndefined:
            return 1;
        case kExifShort:
            return 2;
        case kExifLong:
        case kExifSLong:
            return 4;
        case kExifRational:
        case kExifSRational:
            return 8;
        default:
            // A size of 0 makes nByteSize 0, so bValueBytes succeeds with an empty value for such
            // a type. A caller that needs real bytes must test the size first.
            return 0;
    }
}

bool bIsExifPointerTag(uint32_t tag) {
    return tag == kTagStripOffsets || tag == kTagJpegOffset || tag == kTagExifIfd ||
           tag == kTagGpsIfd || tag == kTagInteropIfd;
}

bool CExifView::bU16(uint64_t at, uint16_t* out) const {
    if (!bInside(at, 2)) return false;
    const uint8_t* p = m_pData + at;
    *out = m_bBigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1])
                        : static_cast<uint16_t>(p[1] << 8 | p[0]);
    return true;
}

bool CExifView::bU32(uint64_t at, uint32_t* out) const {
    if (!bInside(at, 4)) return false;
    const uint8_t* p = m_pData + at;
    *out = m_bBigEndian
               ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
               : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
    return true;
}

bool CExifView::bIfdCount(uint64_t ifd, uint16_t* count) const {
    return bU16(ifd, count);
}

bool CExifView::bEntry(uint64_t ifd, uint32_t index, STExifEntry* entry) const {
    // The entries follow the 2-byte count: entry 2 of an IFD at 8 stands at 8 + 2 + 24 = 34.
    const uint64_t at = ifd + 2 + uint64_t{12} * index;
    if (!bInside(at, 12)) return false;
    // The check above covers the 12 bytes, so these reads cannot fail. The value field is read in
    // both widths because a big-endian SHORT fills its first half: 00 05 00 00 is 5 as u16 but
    // 0x00050000 as u32.
    bU16(at, &entry->nTag);
    bU16(at + 2, &entry->nType);
    bU32(at + 4, &entry->nCount);
    entry->nFieldPos = at + 8;
    bU32(at + 8, &entry->nField);
    bU16(at + 8, &entry->nField16);
    return true;
}

uint32_t CExifView::nNextIfd(uint64_t ifd) const {
    uint16_t count = 0;
    uint32_t next = 0;
    // The link stands right behind the last entry: for 3 entries at IFD offset 8 that is 8 + 2 +
    // 36 = 46.
    if (!bIfdCount(ifd, &count) || !bU32(ifd + 2 + uint64_t{12} * count, &next)) return 0;
    return next < m_nSize ? next : 0;
}

bool CExifView::bFindEntry(uint64_t ifd, uint16_t tag, STExifEntry* entry) const {
    uint16_t count = 0;
    if (!bIfdCount(ifd, &count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // A table cut off by the end of the data ends the search. After false, *entry may hold
        // some other entry and must not be used.
        if (!bEntry(ifd, i, entry)) return false;
        if (entry->nTag == tag) return true;
    }
    return false;
}

bool CExifView::bValueBytes(const STExifEntry& entry, const uint8_t** bytes,
                            uint64_t* count) const {
    const uint64_t size = entry.nByteSize();
    // Two SHORTs (4 bytes) still sit in the field itself; three (6 bytes) make the field an
    // offset.
    const uint64_t at = size <= 4 ? entry.nFieldPos : entry.nField;
    if (!bInside(at, size)) return false;
    *bytes = m_pData + at;
    *count = size;
    return true;
}

std::vector<uint32_t> CExifView::Chain(uint32_t start, std::vector<uint32_t>* visited) const {
    std::vector<uint32_t> chain;
    std::vector<uint32_t> local;
    // Passing one list to several calls also stops a chain at an IFD that an earlier chain has
    // walked; with null, only loops within this chain are caught.
    std::vector<uint32_t>& seen = visited != nullptr ? *visited : local;
    for (uint32_t ifd = start; ifd != 0 && ifd < m_nSize;) {
        if (std::find(seen.begin(), seen.end(), ifd) != seen.end()) break;
        seen.push_back(ifd);
        chain.push_back(ifd);
        ifd = nNextIfd(ifd);
    }
    return chain;
}

// *value is left untouched on false, so a caller may preset a default.
bool CExifView::bNumber(uint64_t ifd, uint16_t tag, uint32_t* value) const {
    STExifEntry entry;
    if (!bFindEntry(ifd, tag, &entry)) return false;
    if (entry.nType != kExifShort && entry.nType != kExifLong) return false;
    if (entry.nCount == 0) return false;
    const uint8_t* bytes = nullptr;
    uint64_t size = 0;
    if (!bValueBytes(entry, &bytes, &size)) return false;
    // Back from pointer to offset, so that bU16 and bU32 apply the byte order.
    const uint64_t at = static_cast<uint64_t>(bytes - m_pData);
    if (entry.nType == kExifShort) {
        uint16_t small = 0;
        bU16(at, &small);
        *value = small;
        return true;
    }
    return bU32(at, value);
}

STExifRoots ExifRoots(const CExifView& view, uint32_t ifd0) {
    STExifRoots roots;
    roots.nIfd0 = ifd0 < view.nSize() ? ifd0 : 0;
    if (roots.nIfd0 == 0) return roots;
    // The two pointers are handed on without a range check: Chain yields nothing for one outside
    // the data, and bIsChainSound rejects it.
    uint32_t value = 0;
    if (view.bNumber(roots.nIfd0, kTagExifIfd, &value)) roots.nExif = value;
    value = 0;
    if (view.bNumber(roots.nIfd0, kTagGpsIfd, &value)) roots.nGps = value;
    return roots;
}

namespace {

// One IFD wholly inside, each entry's out-of-line value inside, pointers inside.
bool bIsIfdSound(const CExifView& view, uint32_t ifd) {
    uint16_t count = 0;
    // Count, entries and next link together: 3 entries need 2 + 36 + 4 = 42 bytes.
    if (!view.bIfdCount(ifd, &count) || !view.bInside(ifd, 2 + uint64_t{12} * count + 4))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        STExifEntry entry;
        view.bEntry(ifd, i, &entry);
        const uint8_t* bytes = nullptr;
        uint64_t size = 0;
        if (!view.bValueBytes(entry, &bytes, &size)) return false;
        if (bIsExifPointerTag(entry.nTag) && entry.nValueOrOffset() >= view.nSize()) return false;
    }
    return true;
}

bool bIsChainSound(const CExifView& view, uint32_t start, std::vector<uint32_t>* visited) {
    for (uint32_t ifd = start; ifd != 0;) {
        if (ifd >= view.nSize() || !bIsIfdSound(view, ifd)) return false;
        // Unlike in Chain, a repeat is an error here. The list is shared between the chains, so an
        // EXIF pointer leading back to IFD0 fails too.
        if (std::find(visited->begin(), visited->end(), ifd) != visited->end()) return false;
        visited->push_back(ifd);
        uint16_t count = 0;
        view.bIfdCount(ifd, &count);
        // The link is read raw because nNextIfd turns one outside the data into 0, which would
        // look like a proper end of the chain.
        uint32_t next = 0;
        view.bU32(ifd + 2 + uint64_t{12} * count, &next);
        ifd = next;
    }
    return true;
}

}  // namespace

bool bIsExifStructureSound(const CExifView& view, uint32_t ifd0) {
    if (ifd0 == 0 || ifd0 >= view.nSize()) return false;
    std::vector<uint32_t> visited;
    if (!bIsChainSound(view, ifd0, &visited)) return false;
    const STExifRoots roots = ExifRoots(view, ifd0);
    // An absent IFD has offset 0, which passes as an empty chain.
    if (!bIsChainSound(view, roots.nExif, &visited)) return false;
    if (!bIsChainSound(view, roots.nGps, &visited)) return false;
    uint32_t interop = 0;
    if (roots.nExif != 0 && view.bNumber(roots.nExif, kTagInteropIfd, &interop) &&
        !bIsChainSound(view, interop, &visited)) {
        return false;
    }
    // A JPEG thumbnail must lie inside as well.
    const uint32_t ifd1 = view.nNextIfd(ifd0);
    uint32_t offset = 0;
    uint32_t length = 0;
    // An IFD1 lacking a readable offset or length is accepted; only a pair that leads outside the
    // data fails.
    if (ifd1 != 0 && view.bNumber(ifd1, kTagJpegOffset, &offset) &&
        view.bNumber(ifd1, kTagJpegLength, &length) && !view.bInside(offset, length)) {
        return false;
    }
    return true;
}
