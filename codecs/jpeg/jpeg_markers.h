// The JPEG segments an image keeps: COM and APPn markers saved while decoding become the
// image's segment list (the EXIF APP1 parsed, other APP1 segments dropped); the writers put the
// list back in front of the first scan. The library calls here run inside a guarded call.
#pragma once

#include <cstdint>

#include "codecs/jpeg/jpeg_library.h"

class CImage;
class CMetadataSegment;
class CMetadataSegmentList;

// The largest TIFF structure one APP1 segment holds after "Exif", 0, 0.
inline constexpr uint32_t kMaxExifTiffBytes = 65533 - 6;

// Asks the library to keep COM and APP0 to APP15 whole.
void SaveJpegMarkers(j_decompress_ptr cinfo);
// The saved markers in file order into the image's list.
void TakeSavedMarkers(j_decompress_ptr cinfo, CImage& image);
// An "Exif", 0, 0 APP1 payload of at least 14 bytes as the image's EXIF segment.
bool bAddExifSegment(CImage& image, const uint8_t* data, uint32_t length);
// FF E1, length, "Exif", 0, 0 and the TIFF bytes; longer than one segment holds: library error.
void WriteExifApp1(j_compress_ptr cinfo, const uint8_t* tiff, uint32_t bytes);
// Every segment of the list in list order.
void WriteImageSegments(j_compress_ptr cinfo, const CMetadataSegmentList& list);
// The source file's saved markers with `exif` (when not null and not empty) in place of its
// APP1 segments: before the first APPn above APP0 or COM, else at the end.
void WriteMarkersForRewrite(j_decompress_ptr source, j_compress_ptr target,
                            const CMetadataSegment* exif);
