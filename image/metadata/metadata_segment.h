// The COM and APPn segments an image keeps from the JPEG file it was read from. The EXIF APP1
// segment holds the TIFF structure that follows "Exif", 0, 0. Segments are counted: lists share
// them, and a copy shares the payload bytes until an edit replaces them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/counted_ref.h"
#include "foundation/xblob.h"

inline constexpr int32_t kMarkerApp0 = 0xE0;
inline constexpr int32_t kMarkerApp1 = 0xE1;
inline constexpr int32_t kMarkerApp14 = 0xEE;
inline constexpr int32_t kMarkerCom = 0xFE;

class CMetadataSegment {
public:
    CMetadataSegment(int32_t marker, const CXBlob& data) : m_nMarker(marker), m_data(data) {}
    CMetadataSegment(const CMetadataSegment& other)
        : m_nMarker(other.m_nMarker), m_data(other.m_data) {}
    CMetadataSegment& operator=(const CMetadataSegment&) = delete;
    virtual ~CMetadataSegment() = default;

    // A copy of the same class with its own count.
    virtual CMetadataSegment* pCopy() const;

    int32_t AddRef() { return ++m_nRefCount; }
    int32_t Release();

    int32_t nGetMarker() const { return m_nMarker; }
    const CXBlob& rGetData() const { return m_data; }
    const uint8_t* pBytes() const { return m_data.pGetData(); }
    uint64_t nBytes() const { return static_cast<uint64_t>(m_data.nGetSize()); }
    // Replaces the payload (the old buffer stays with whoever shares it).
    virtual void SetData(const CXBlob& data) { m_data = data; }

private:
    int32_t m_nMarker;
    CXBlob m_data;
    std::atomic<int32_t> m_nRefCount{0};
};

class CExifSegment final : public CMetadataSegment {
public:
    CExifSegment(const CXBlob& tiff, bool bigEndian, uint32_t ifd0)
        : CMetadataSegment(kMarkerApp1, tiff), m_bBigEndian(bigEndian), m_nIfd0(ifd0) {}
    CExifSegment(const CExifSegment&) = default;

    CMetadataSegment* pCopy() const override;
    // The sub-IFD offsets are looked up again after any change of the bytes.
    void SetData(const CXBlob& data) override;

    bool bIsBigEndian() const { return m_bBigEndian; }
    uint32_t nGetIfd0() const { return m_nIfd0; }
    // A fresh "II" structure: the byte order and IFD0 offset follow it.
    void Reset(const CXBlob& data, bool bigEndian, uint32_t ifd0);

private:
    bool m_bBigEndian;
    uint32_t m_nIfd0;
};

using CSegmentRef = CXCountedRef<CMetadataSegment>;

// An image's segments in file order and the text of its tag list, built once.
class CMetadataSegmentList {
public:
    CMetadataSegmentList() = default;
    CMetadataSegmentList(const CMetadataSegmentList&) = delete;
    CMetadataSegmentList& operator=(const CMetadataSegmentList&) = delete;

    void Append(CMetadataSegment* segment) { m_segments.emplace_back(segment); }
    // The first segment with the marker, or null.
    CMetadataSegment* pFind(int32_t marker) const;
    CExifSegment* pFindExif() const;
    size_t nCount() const { return m_segments.size(); }
    CMetadataSegment* pAt(size_t index) const {
        return index < m_segments.size() ? m_segments[index].pGet() : nullptr;
    }
    // Every segment copied (payloads shared), the cached text kept.
    void CopyFrom(const CMetadataSegmentList& other);
    void Clear();

    std::u16string& rTagListCache() { return m_tagList; }
    void DropTagListCache() { m_tagList.clear(); }

private:
    std::vector<CSegmentRef> m_segments;
    std::u16string m_tagList;
};
