// The image's metadata segments and its EXIF tags by number: read, listed and written.
#include <memory>
#include <new>
#include <vector>

#include "foundation/data_source.h"
#include "foundation/image_library_errors.h"
#include "foundation/module_def.h"
#include "foundation/xerror.h"
#include "image/image.h"
#include "image/metadata/exif_editor.h"
#include "image/metadata/exif_structure.h"
#include "image/metadata/exif_tags.h"
#include "image/metadata/exif_value_conversion.h"
#include "image/metadata/metadata_segment.h"
#include "vm/vm_value.h"

namespace {

// When the EXIF data has no entry for these four, bGetTag answers with the frame's size.
constexpr int32_t kTagWidth = 256;
constexpr int32_t kTagHeight = 257;
constexpr int32_t kTagExifWidth = 40962;
constexpr int32_t kTagExifHeight = 40963;
// The two limits choose the directory for a new entry in bSetTag: 2 goes to the GPS directory, 271
// to IFD0 and 36867 (0x9003) to the Exif directory.
constexpr int32_t kFirstIfd0Tag = 256;
constexpr int32_t kFirstExifIfdTag = 0x9000;

// The editor keeps its result in a vector of its own, so an edit reaches the segment only through
// bCommit and a failed one leaves the segment unchanged.
CExifEditor EditorOf(const CExifSegment& segment) {
    return CExifEditor(segment.pBytes(), segment.nBytes(), segment.bIsBigEndian(),
                       segment.nGetIfd0());
}

// Checked before an edit, because the editor follows offsets and counts stored in the data itself.
bool bIsSound(const CExifSegment& segment) {
    return bIsExifStructureSound(
        CExifView(segment.pBytes(), segment.nBytes(), segment.bIsBigEndian()), segment.nGetIfd0());
}

// Copies the edited bytes into a blob first and resets the segment only when that worked. The
// blob's length is an int32_t, hence the limit. The byte order stays, but the IFD0 offset comes
// from the editor, as an edit may have moved it.
bool bCommit(CExifSegment* segment, const CExifEditor& editor) {
    const std::vector<uint8_t>& bytes = editor.rData();
    if (bytes.size() > INT32_MAX) return false;
    CXBlob data;
    if (data.nAssign(bytes.data(), static_cast<int32_t>(bytes.size())) != 0) return false;
    segment->Reset(data, segment->bIsBigEndian(), editor.nIfd0());
    return true;
}

}  // namespace

// The list is made on first use, so m_pSegments is null for an image without metadata and readers
// have to test it.
CMetadataSegmentList& CImage::rEnsureMetadataSegmentList() {
    if (!m_pSegments) m_pSegments = std::make_unique<CMetadataSegmentList>();
    return *m_pSegments;
}

void CImage::AddMetadataSegment(CMetadataSegment* segment) {
    if (segment != nullptr) rEnsureMetadataSegmentList().Append(segment);
}

CMetadataSegment* CImage::pFindMetadataSegment(int32_t marker) const {
    return m_pSegments ? m_pSegments->pFind(marker) : nullptr;
}

void CImage::FreeMetadataSegments() {
    m_pSegments.reset();
}

// Sets the present list aside and lets the image go on with a copy, so that later changes do not
// touch the original. The caller holds the original and gives it back through PopMetadataCopy.
// Without a list the result is null and no copy is made.
std::unique_ptr<CMetadataSegmentList> CImage::PushMetadataCopy() {
    std::unique_ptr<CMetadataSegmentList> kept = std::move(m_pSegments);
    if (kept) rEnsureMetadataSegmentList().CopyFrom(*kept);
    return kept;
}

// Discards the working list with its changes. A null argument is valid and leaves the image
// without metadata, as it was before the push.
void CImage::PopMetadataCopy(std::unique_ptr<CMetadataSegmentList> kept) {
    m_pSegments = std::move(kept);
}

// Returns a segment that has an IFD0, making one if needed. A segment whose IFD0 offset is 0 is
// kept as an object, but its bytes are replaced by an empty structure. False and 8 mean
// little-endian with IFD0 directly after the 8-byte TIFF header.
CExifSegment* CImage::pEnsureExifSegment() {
    CExifSegment* segment = m_pSegments ? m_pSegments->pFindExif() : nullptr;
    if (segment != nullptr && segment->nGetIfd0() != 0) return segment;
    const std::vector<uint8_t> empty = CExifEditor::EmptyStructure();
    CXBlob data;
    if (data.nAssign(empty.data(), static_cast<int32_t>(empty.size())) != 0) return nullptr;
    if (segment == nullptr) {
        segment = new (std::nothrow) CExifSegment(data, false, 8);
        if (segment == nullptr) return nullptr;
        AddMetadataSegment(segment);
    } else {
        segment->Reset(data, false, 8);
    }
    // The list exists on both paths: the segment was found in it or has just been added to it. A
    // cached tag list would describe the old bytes.
    m_pSegments->DropTagListCache();
    return segment;
}

// A failure after the first step can still leave a new, empty EXIF segment in the image.
bool CImage::bSetExifThumbnail(const uint8_t* jpeg, uint32_t size) {
    if (jpeg == nullptr || size == 0) return false;
    CExifSegment* segment = pEnsureExifSegment();
    if (segment == nullptr || !bIsSound(*segment)) return false;
    CExifEditor editor = EditorOf(*segment);
    if (!editor.bSetThumbnail(jpeg, size) || !bCommit(segment, editor)) return false;
    m_pSegments->DropTagListCache();
    return true;
}

bool CImage::bExifHasThumbnail() const {
    const CExifSegment* segment = m_pSegments ? m_pSegments->pFindExif() : nullptr;
    return segment != nullptr && ::bExifHasThumbnail(*segment);
}

bool CImage::bGetTag(int32_t tag, CVMValue* value) {
    const CExifSegment* segment = m_pSegments ? m_pSegments->pFindExif() : nullptr;
    if (segment == nullptr || value == nullptr) return false;
    if (tag == kTagThumbnail) {
        CXBlob file;
        if (!bExifThumbnailFile(*segment, &file)) return false;
        auto* source = new (std::nothrow) CXDataSource();
        if (source == nullptr) return false;
        // This count holds the source while it is filled and handed over; the Release below gives
        // it up and leaves the value's own.
        source->AddRef();
        source->SetData(file);
        value->SetObjectRef(source);
        source->Release();
        return true;
    }
    // The range test comes before the cast, which would otherwise wrap: 65792 would become 256 and
    // find the width. A stored entry takes precedence over the frame's size below.
    if (tag >= 0 && tag <= 0xFFFF && bFindExifTag(*segment, static_cast<uint16_t>(tag), value))
        return true;
    if (tag == kTagWidth || tag == kTagExifWidth) {
        value->SetInt32(nGetFrameWidth());
        return true;
    }
    if (tag == kTagHeight || tag == kTagExifHeight) {
        value->SetInt32(nGetFrameHeight());
        return true;
    }
    return false;
}

LPCWSTR CImage::pGetTagList() {
    const CExifSegment* segment = m_pSegments ? m_pSegments->pFindExif() : nullptr;
    if (segment == nullptr) return u"";
    std::u16string& cache = m_pSegments->rTagListCache();
    // An empty cache counts as not built, so an EXIF segment that yields an empty list is gone
    // through again on each call.
    if (cache.empty()) cache = BuildExifTagList(*segment);
    return cache.c_str();
}

bool CImage::bSetTag(int32_t tag, const CVMValue* value, CXError* error) {
    if (tag == kTagThumbnail || tag < 0 || tag > 0xFFFF) {
        if (error != nullptr) error->SetError(gModuleDef, kImageErrorTagNotWritten, tag);
        return false;
    }
    // These entries hold the offsets of other directories, so a caller's value must not overwrite
    // them. The call reports success without a change.
    if (bIsExifPointerTag(static_cast<uint32_t>(tag))) return true;
    if (value == nullptr) return false;
    CExifSegment* segment = pEnsureExifSegment();
    // Data whose offsets or counts leave the structure is left as it is.
    if (segment == nullptr || !bIsSound(*segment)) return false;
    const bool big = segment->bIsBigEndian();
    // The editor calls this with the type and count it needs and receives the bytes in the
    // segment's byte order. The value is captured as a pointer, so the maker must not outlive this
    // call.
    const ExifValueMaker make = [value, big](uint16_t type, int64_t count,
                                             std::vector<uint8_t>* out) {
        return bExifBytesForValue(*value, type, count, big, out);
    };
    CExifEditor editor = EditorOf(*segment);
    const auto number = static_cast<uint16_t>(tag);
    const CExifView view = editor.View();
    const STExifRoots roots = ExifRoots(view, editor.nIfd0());
    std::vector<uint32_t> visited;
    // The first match in the order IFD0, Exif, GPS is the one replaced; the same number in a later
    // directory stays as it is.
    for (const uint32_t root : {roots.nIfd0, roots.nExif, roots.nGps}) {
        for (const uint32_t ifd : view.Chain(root, &visited)) {
            STExifEntry entry;
            if (!view.bFindEntry(ifd, number, &entry)) continue;
            bool found = false;
            // The method returns after this edit whether it worked or not, since view and the
            // chain were read from the bytes before it.
            if (!editor.bReplaceEntry(ifd, number, make, &found)) return false;
            if (!bCommit(segment, editor)) return false;
            m_pSegments->DropTagListCache();
            return true;
        }
    }
    uint32_t ifd = 0;
    if (tag < kFirstIfd0Tag) {
        ifd = roots.nGps;
    } else if (tag < kFirstExifIfdTag) {
        ifd = roots.nIfd0;
    } else {
        // Only the Exif directory is created on demand. A tag below 256 in an image without a GPS
        // directory ends with false.
        ifd = roots.nExif != 0 ? roots.nExif : editor.nCreateExifIfd();
    }
    if (ifd == 0) return false;
    // No entry exists to give the type, so it follows from the type of the value.
    const uint16_t type = nExifTypeForVmType(value->eGetType());
    if (!editor.bInsertEntry(ifd, number, type, make) || !bCommit(segment, editor)) return false;
    m_pSegments->DropTagListCache();
    return true;
}
