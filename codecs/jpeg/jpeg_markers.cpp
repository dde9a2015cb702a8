/*
 * Carries metadata segments between libjpeg's marker list and an image's segment list.
 * SaveJpegMarkers has to run before the header is read, because the library keeps just the markers
 * requested by then; TakeSavedMarkers later turns the kept list into segment objects. On the way
 * out, EXIF data gets back the six header bytes that reading strips, while other segments are
 * written as stored.
 */
#include "codecs/jpeg/jpeg_markers.h"

#include <cstring>
#include <new>

#include "image/image.h"
#include "image/metadata/metadata_segment.h"

namespace {

constexpr uint32_t kExifHeaderBytes = 6;
// The six header bytes plus the eight of a TIFF header, so the offset read from bytes 10 to 13
// lies inside the data.
constexpr uint32_t kMinExifPayload = 14;
constexpr uint8_t kExifHeader[kExifHeaderBytes] = {'E', 'x', 'i', 'f', 0, 0};
constexpr unsigned int kWholeMarker = 0xFFFF;

}  // namespace

void SaveJpegMarkers(j_decompress_ptr cinfo) {
    jpeg_save_markers(cinfo, kMarkerCom, kWholeMarker);
    for (int marker = kMarkerApp0; marker <= kMarkerApp0 + 15; ++marker)
        jpeg_save_markers(cinfo, marker, kWholeMarker);
}

bool bAddExifSegment(CImage& image, const uint8_t* data, uint32_t length) {
    if (data == nullptr || length < kMinExifPayload ||
        std::memcmp(data, kExifHeader, kExifHeaderBytes) != 0) {
        return false;
    }
    // "MM" marks big-endian TIFF data; anything else is read as little-endian.
    const bool big = data[6] == 'M' && data[7] == 'M';
    const uint8_t* p = data + 10;
    // The offset of the first directory, counted from the TIFF start: 00 00 00 08 after "MM", or
    // 08 00 00 00 otherwise, gives 8.
    const uint32_t ifd0 =
        big ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
            : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
    CXBlob tiff;
    if (tiff.nAssign(data + kExifHeaderBytes, static_cast<int32_t>(length - kExifHeaderBytes)) != 0)
        return false;
    auto* segment = new (std::nothrow) CExifSegment(tiff, big, ifd0);
    if (segment == nullptr) return false;
    image.AddMetadataSegment(segment);
    return true;
}

void TakeSavedMarkers(j_decompress_ptr cinfo, CImage& image) {
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker != nullptr;
         marker = marker->next) {
        if (marker->marker == kMarkerApp1) {
            bAddExifSegment(image, marker->data, marker->data_length);
            continue;
        }
        CXBlob data;
        // An empty marker still becomes a segment, with an empty blob; a failed copy loses this
        // one marker and the loop goes on.
        if (marker->data_length > 0 &&
            data.nAssign(marker->data, static_cast<int32_t>(marker->data_length)) != 0) {
            continue;
        }
        if (auto* segment = new (std::nothrow) CMetadataSegment(marker->marker, data))
            image.AddMetadataSegment(segment);
    }
}

void WriteExifApp1(j_compress_ptr cinfo, const uint8_t* tiff, uint32_t bytes) {
    // The library refuses lengths above one segment with its own error.
    jpeg_write_m_header(cinfo, kMarkerApp1, bytes + kExifHeaderBytes);
    for (const uint8_t byte : kExifHeader)
        jpeg_write_m_byte(cinfo, byte);
    for (uint32_t i = 0; i < bytes; ++i)
        jpeg_write_m_byte(cinfo, tiff[i]);
}

void WriteImageSegments(j_compress_ptr cinfo, const CMetadataSegmentList& list) {
    for (size_t i = 0; i < list.nCount(); ++i) {
        const CMetadataSegment* segment = list.pAt(i);
        const auto bytes = static_cast<uint32_t>(segment->nBytes());
        if (segment->nGetMarker() == kMarkerApp1) {
            if (bytes == 0) continue;  // an EXIF segment left without data
            WriteExifApp1(cinfo, segment->pBytes(), bytes);
        } else {
            jpeg_write_marker(cinfo, segment->nGetMarker(), segment->pBytes(), bytes);
        }
    }
}

void WriteMarkersForRewrite(j_decompress_ptr source, j_compress_ptr target,
                            const CMetadataSegment* exif) {
    bool pending = exif != nullptr && exif->nBytes() > 0;
    for (jpeg_saved_marker_ptr marker = source->marker_list; marker != nullptr;
         marker = marker->next) {
        // COM (0xFE) sorts above APP1 (0xE1), so one comparison covers it and the higher APPn:
        // APP0, COM, APP2 is written as APP0, EXIF, COM, APP2.
        if (pending && marker->marker >= kMarkerApp1) {
            WriteExifApp1(target, exif->pBytes(), static_cast<uint32_t>(exif->nBytes()));
            pending = false;
        }
        if (marker->marker != kMarkerApp1)
            jpeg_write_marker(target, marker->marker, marker->data, marker->data_length);
    }
    // Reached with EXIF still waiting when the source had no markers or nothing but APP0.
    if (pending) WriteExifApp1(target, exif->pBytes(), static_cast<uint32_t>(exif->nBytes()));
}
