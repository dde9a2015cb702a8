// Reading the TIFF structure of an EXIF segment with every offset and count checked: an IFD,
// an entry or a value that does not lie wholly inside the data counts as absent, and every
// chain of IFDs ends at an offset it has already visited.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint16_t kTagImageWidth = 256;
inline constexpr uint16_t kTagImageLength = 257;
inline constexpr uint16_t kTagCompression = 259;
inline constexpr uint16_t kTagPhotometric = 262;
inline constexpr uint16_t kTagStripOffsets = 273;
inline constexpr uint16_t kTagSamplesPerPixel = 277;
inline constexpr uint16_t kTagStripByteCounts = 279;
inline constexpr uint16_t kTagPlanarConfig = 284;
inline constexpr uint16_t kTagJpegOffset = 513;
inline constexpr uint16_t kTagJpegLength = 514;
inline constexpr uint16_t kTagExifIfd = 34665;
inline constexpr uint16_t kTagGpsIfd = 34853;
inline constexpr uint16_t kTagInteropIfd = 40965;

enum EExifType : uint16_t {
    kExifByte = 1,
    kExifAscii = 2,
    kExifShort = 3,
    kExifLong = 4,
    kExifRational = 5,
    kExifUndefined = 7,
    kExifSLong = 9,
    kExifSRational = 10,
};

// Bytes of one element of a type; 0 for the types the module does not read.
uint32_t nExifElementSize(uint16_t type);
// Offsets into the data that the module moves when the structure grows or shrinks.
bool bIsExifPointerTag(uint32_t tag);

struct STExifEntry {
    uint16_t nTag = 0;
    uint16_t nType = 0;
    uint32_t nCount = 0;
    uint64_t nFieldPos = 0;  // where the 4-byte value field stands
    uint32_t nField = 0;     // the field as u32
    uint16_t nField16 = 0;   // its first u16
    // The u16 for SHORT entries, else the u32 field.
    uint32_t nValueOrOffset() const { return nType == kExifShort ? nField16 : nField; }
    uint64_t nByteSize() const { return uint64_t{nExifElementSize(nType)} * nCount; }
};

class CExifView {
public:
    CExifView(const uint8_t* data, uint64_t size, bool bigEndian)
        : m_pData(data), m_nSize(data != nullptr ? size : 0), m_bBigEndian(bigEndian) {}

    uint64_t nSize() const { return m_nSize; }
    const uint8_t* pData() const { return m_pData; }
    bool bIsBigEndian() const { return m_bBigEndian; }
    bool bInside(uint64_t at, uint64_t bytes) const {
        return at <= m_nSize && bytes <= m_nSize - at;
    }
    bool bU16(uint64_t at, uint16_t* out) const;
    bool bU32(uint64_t at, uint32_t* out) const;

    // IFD at `ifd`: its entry count, when the count itself is inside the data.
    bool bIfdCount(uint64_t ifd, uint16_t* count) const;
    // Entry `index` of the IFD, when its 12 bytes are inside the data.
    bool bEntry(uint64_t ifd, uint32_t index, STExifEntry* entry) const;
    // The IFD's next link; 0 when it is not inside the data or points outside it.
    uint32_t nNextIfd(uint64_t ifd) const;
    // The first entry with the tag.
    bool bFindEntry(uint64_t ifd, uint16_t tag, STExifEntry* entry) const;
    // The entry's value bytes: in the value field up to 4 bytes, else at its offset; false
    // when they do not lie wholly inside the data.
    bool bValueBytes(const STExifEntry& entry, const uint8_t** bytes, uint64_t* count) const;
    // The IFDs of a chain from `start`, ending at 0, at an offset outside the data or at one
    // already in `visited` (which receives every IFD walked).
    std::vector<uint32_t> Chain(uint32_t start, std::vector<uint32_t>* visited) const;

    // Numeric value of a tag's entry: SHORT or LONG (first element).
    bool bNumber(uint64_t ifd, uint16_t tag, uint32_t* value) const;

private:
    const uint8_t* m_pData;
    uint64_t m_nSize;
    bool m_bBigEndian;
};

// The offsets of the three chains' first IFDs: IFD0 from the header, the EXIF and GPS IFDs
// from IFD0's pointers (0 when absent).
struct STExifRoots {
    uint32_t nIfd0 = 0;
    uint32_t nExif = 0;
    uint32_t nGps = 0;
};
STExifRoots ExifRoots(const CExifView& view, uint32_t ifd0);

// Whether every IFD of the three chains (and the interoperability IFD) lies wholly inside the
// data, every out-of-line value and thumbnail too, and no IFD is reached twice.
bool bIsExifStructureSound(const CExifView& view, uint32_t ifd0);
