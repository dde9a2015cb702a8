// EXIF fixtures shared by the reading and editing tests: JPEGs holding hand-laid TIFF
// structures, images decoded from them, and VM values described as text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "codecs/jpeg_codec.h"
#include "jpeg_test_files.h"

class CVMValue;

using JpegPtr = std::unique_ptr<CCodecJpeg, ReleaseImage>;

// "u8:7", "u16:6", "u32:9", "i32:-1", "double:2.5", "text:abc", "buffer:0a0b", "object".
std::string Describe(const CVMValue& value);
// The tag's value described, or "absent".
std::string Tag(CImage& image, int32_t tag);

// A 21 x 13 JPEG with the TIFF structure as its EXIF APP1 (none when empty), decoded.
JpegPtr ImageWithExif(const std::vector<uint8_t>& tiff);

// Little-endian: IFD0 {271 Make "Maker", 274 SHORT x2, 282 RATIONAL 72/1, 34665 -> EXIF IFD},
// IFD1 {259 = 6, 513 -> thumbnail, 514 = its length}; EXIF IFD {36867 date, 37377 SRATIONAL
// -5/2, 37500 UNDEFINED x3, 42016 BYTE 7}; blob 0: a small real JPEG thumbnail.
STExifLayout LittleEndianLayout();
// Big-endian: IFD0 {271 "M", 34853 -> GPS IFD}; GPS IFD {1 "N", 2 35/1 39/1 2910/100,
// 4 RATIONAL x3, 6 100/1}.
STExifLayout BigEndianGpsLayout();
