/*
 * Holds the reference counting, copying and lookup of an image's marker segments. Copying a list
 * goes through the virtual pCopy, so an EXIF segment keeps its class, byte order and IFD0 offset,
 * and the copy's own count starts at 0.
 */
#include "image/metadata/metadata_segment.h"

#include <new>

CMetadataSegment* CMetadataSegment::pCopy() const {
    return new (std::nothrow) CMetadataSegment(*this);
}

// The new count is kept in a local because the object's members are gone after the delete.
int32_t CMetadataSegment::Release() {
    const int32_t left = --m_nRefCount;
    if (left == 0) delete this;
    return left;
}

CMetadataSegment* CExifSegment::pCopy() const {
    return new (std::nothrow) CExifSegment(*this);
}

void CExifSegment::SetData(const CXBlob& data) {
    CMetadataSegment::SetData(data);
}

void CExifSegment::Reset(const CXBlob& data, bool bigEndian, uint32_t ifd0) {
    CMetadataSegment::SetData(data);
    m_bBigEndian = bigEndian;
    m_nIfd0 = ifd0;
}

CMetadataSegment* CMetadataSegmentList::pFind(int32_t marker) const {
    for (const CSegmentRef& segment : m_segments) {
        if (segment->nGetMarker() == marker) return segment.pGet();
    }
    return nullptr;
}

// The cast is unchecked: the first APP1 segment in the list has to be a CExifSegment.
CExifSegment* CMetadataSegmentList::pFindExif() const {
    return static_cast<CExifSegment*>(pFind(kMarkerApp1));
}

void CMetadataSegmentList::CopyFrom(const CMetadataSegmentList& other) {
    Clear();
    for (const CSegmentRef& segment : other.m_segments) {
        if (CMetadataSegment* copy = segment->pCopy()) Append(copy);
    }
    m_tagList = other.m_tagList;
}

void CMetadataSegmentList::Clear() {
    m_segments.clear();
    m_tagList.clear();
}
