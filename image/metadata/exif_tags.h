// EXIF tags of a segment as VM values, the list of tags present and the embedded thumbnail.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/xblob.h"

class CExifSegment;
class CExifView;
class CVMValue;
struct STExifEntry;

// The thumbnail pseudo-tag.
inline constexpr int32_t kTagThumbnail = 0x10000;

// The entry's value: numbers by type, ASCII up to its first NUL, bytes as a buffer, GPS
// latitude and longitude as degrees-minutes-seconds text. False when the value's bytes are not
// inside the data.
bool bDecodeExifEntry(const CExifView& view, const STExifEntry& entry, CVMValue* value);

// The first IFD of the IFD0, EXIF and GPS chains (in that order) holding the tag answers.
bool bFindExifTag(const CExifSegment& segment, uint16_t tag, CVMValue* value);

// Decimal tags separated by CR LF, each once, in chain order, then 65536 when 514 is there.
std::u16string BuildExifTagList(const CExifSegment& segment);
// Whether the CR LF list holds exactly the tag's decimal text.
bool bTagListContains(int32_t tag, const std::u16string& list);

struct STExifThumbnail {
    uint32_t nOffset = 0;
    uint32_t nLength = 0;
    bool bStrip = false;  // uncompressed strip (273/279) rather than JPEG (513/514)
    uint32_t nIfd1 = 0;
};
// The thumbnail named by IFD1, when its bytes lie wholly inside the data.
bool bFindExifThumbnail(const CExifSegment& segment, STExifThumbnail* thumbnail);
bool bExifHasThumbnail(const CExifSegment& segment);
// The thumbnail as file bytes: the JPEG as stored, or the strip written as a TIFF file.
bool bExifThumbnailFile(const CExifSegment& segment, CXBlob* file);
