/*
 * Answers queries on an EXIF segment: one tag's value, the text list of its tags, and the embedded
 * thumbnail as file bytes. The queries read through a CExifView laid over the segment's bytes and
 * start from its IFD0. Tag queries walk the IFD0, EXIF and GPS chains with one shared visited
 * list, so no IFD is read twice in a query; thumbnail queries look only at the IFD linked from
 * IFD0. The segment itself is not changed.
 */
#include "image/metadata/exif_tags.h"

#include <cstdio>
#include <vector>

#include "codecs/tiff_codec.h"
#include "foundation/cp1252.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "image/metadata/exif_structure.h"
#include "image/metadata/metadata_segment.h"
#include "platform/win32/files.h"
#include "vm/vm_value.h"

namespace {

// Decoding does not know which IFD an entry came from, so these small numbers count as coordinates
// only together with the RATIONAL type and a count of 3.
constexpr uint16_t kTagGpsLatitude = 2;
constexpr uint16_t kTagGpsLongitude = 4;
// The largest uncompressed thumbnail made into a file.
constexpr uint64_t kMaxStripThumbnailBytes = 16u << 20;

// The view borrows the segment's bytes and must not be used after they move or go away.
CExifView ViewOf(const CExifSegment& segment) {
    return CExifView(segment.pBytes(), segment.nBytes(), segment.bIsBigEndian());
}

// The caller must have checked that the 8 bytes at `at` are inside the data. The division is done
// in floating point, so a zero denominator gives infinity, or NaN for 0/0, instead of a trap.
double dRational(const CExifView& view, uint64_t at, bool isSigned) {
    uint32_t numerator = 0;
    uint32_t denominator = 0;
    view.bU32(at, &numerator);
    view.bU32(at + 4, &denominator);
    if (isSigned) {
        return static_cast<double>(static_cast<int32_t>(numerator)) /
               static_cast<double>(static_cast<int32_t>(denominator));
    }
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

void SetText(CVMValue* value, const std::u16string& text) {
    value->SetHeapUnicode(text.c_str());
}

// Meant for formatted numbers, whose ASCII characters have the same value as their UTF-16 units.
std::u16string Widen(const char* text) {
    std::u16string out;
    for (const char* c = text; *c != 0; ++c)
        out.push_back(static_cast<char16_t>(*c));
    return out;
}

void AppendTag(std::u16string* list, uint32_t tag) {
    const std::u16string text = Widen(std::to_string(tag).c_str());
    if (bTagListContains(static_cast<int32_t>(tag), *list)) return;
    // The separator goes in front of every tag but the first, so the list never ends in CR LF.
    if (!list->empty()) list->append(u"\r\n");
    list->append(text);
}

}  // namespace

bool bDecodeExifEntry(const CExifView& view, const STExifEntry& entry, CVMValue* value) {
    const uint8_t* bytes = nullptr;
    uint64_t size = 0;
    // A type of unknown size skips the value check, since its extent cannot be told; the default
    // case below then answers 0.0 and true.
    const bool known = nExifElementSize(entry.nType) != 0;
    if (known && !view.bValueBytes(entry, &bytes, &size)) return false;
    const uint64_t at = known ? static_cast<uint64_t>(bytes - view.pData()) : 0;
    switch (entry.nType) {
        case kExifByte:
        case kExifUndefined:
            // A single byte becomes a number. Other counts, 0 included, become a buffer, whose
            // length must fit an int32.
            if (entry.nCount == 1) {
                value->SetUInt8(bytes[0]);
            } else if (size > INT32_MAX ||
                       value->nSetBuffer(bytes, static_cast<int32_t>(size)) != 0) {
                return false;
            }
            return true;
        case kExifAscii: {
            std::u16string text;
            // The size limit matters as much as the NUL: a text of count 4 such as "ABCD" can fill
            // the value field with no terminator.
            for (uint64_t i = 0; i < size && bytes[i] != 0; ++i)
                text.push_back(nCp1252ToUnicode(bytes[i]));
            SetText(value, text);
            return true;
        }
        case kExifShort: {
            uint16_t small = 0;
            // A count of 0 passes bValueBytes as an empty value, so it has to be refused here
            // before an element is read. The other numeric cases do the same.
            if (entry.nCount == 0) return false;
            // Only the first element of an array is answered.
            view.bU16(at, &small);
            value->SetUInt16(small);
            return true;
        }
        case kExifLong:
        case kExifSLong: {
            uint32_t word = 0;
            if (entry.nCount == 0) return false;
            view.bU32(at, &word);
            if (entry.nType == kExifLong)
                value->SetUInt32(word);
            else
                value->SetInt32(static_cast<int32_t>(word));
            return true;
        }
        case kExifRational:
            if (entry.nCount == 0) return false;
            // The three rationals lie 8 bytes apart. 48/1, 8/1 and 30/1 become 48°8'30.000000''.
            // Degrees and minutes are rounded to whole numbers, and the degree sign is added apart
            // because Widen takes only narrow text.
            if ((entry.nTag == kTagGpsLatitude || entry.nTag == kTagGpsLongitude) &&
                entry.nCount == 3) {
                char text[128];
                std::snprintf(text, sizeof(text), "%1.0f", dRational(view, at, false));
                std::u16string out = Widen(text);
                out.push_back(u'\u00B0');
                std::snprintf(text, sizeof(text), "%1.0f'%f''", dRational(view, at + 8, false),
                              dRational(view, at + 16, false));
                out.append(Widen(text));
                SetText(value, out);
                return true;
            }
            value->SetDouble(dRational(view, at, false));
            return true;
        case kExifSRational:
            if (entry.nCount == 0) return false;
            value->SetDouble(dRational(view, at, true));
            return true;
        default:
            value->SetDouble(0.0);
            return true;
    }
}

bool bFindExifTag(const CExifSegment& segment, uint16_t tag, CVMValue* value) {
    const CExifView view = ViewOf(segment);
    const STExifRoots roots = ExifRoots(view, segment.nGetIfd0());
    // Shared by the three walks: a sub-IFD pointer leading back into an earlier chain adds
    // nothing.
    std::vector<uint32_t> visited;
    for (const uint32_t root : {roots.nIfd0, roots.nExif, roots.nGps}) {
        for (const uint32_t ifd : view.Chain(root, &visited)) {
            STExifEntry entry;
            // The first entry found decides. If its value cannot be decoded the answer is false,
            // even when a later IFD holds the tag too.
            if (view.bFindEntry(ifd, tag, &entry)) return bDecodeExifEntry(view, entry, value);
        }
    }
    return false;
}

bool bTagListContains(int32_t tag, const std::u16string& list) {
    const std::u16string wanted = Widen(std::to_string(tag).c_str());
    size_t start = 0;
    // Whole items are compared, so 25 does not match "256". In "256\r\n257" the items start at 0
    // and 5; the last one has no separator behind it and ends the loop.
    while (start <= list.size()) {
        const size_t end = list.find(u"\r\n", start);
        const size_t stop = end == std::u16string::npos ? list.size() : end;
        if (list.compare(start, stop - start, wanted) == 0) return true;
        if (end == std::u16string::npos) break;
        start = end + 2;
    }
    return false;
}

std::u16string BuildExifTagList(const CExifSegment& segment) {
    const CExifView view = ViewOf(segment);
    const STExifRoots roots = ExifRoots(view, segment.nGetIfd0());
    std::u16string list;
    std::vector<uint32_t> visited;
    for (const uint32_t root : {roots.nIfd0, roots.nExif, roots.nGps}) {
        // A sub-IFD pointer outside the data spoils the whole list.
        if (root >= view.nSize()) return std::u16string();
        for (const uint32_t ifd : view.Chain(root, &visited)) {
            uint16_t count = 0;
            view.bIfdCount(ifd, &count);
            for (uint32_t i = 0; i < count; ++i) {
                STExifEntry entry;
                // A cut-off IFD still contributes the entries that fit, and the walk goes on.
                // Values are not checked, so a listed tag may still fail in bFindExifTag.
                if (!view.bEntry(ifd, i, &entry)) break;
                AppendTag(&list, entry.nTag);
            }
        }
    }
    // Goes by the list alone, in whichever IFD the length tag stood, so the pseudo-tag can appear
    // although bFindExifThumbnail answers false.
    if (bTagListContains(kTagJpegLength, list)) AppendTag(&list, kTagThumbnail);
    return list;
}

bool bFindExifThumbnail(const CExifSegment& segment, STExifThumbnail* thumbnail) {
    const CExifView view = ViewOf(segment);
    const uint32_t ifd0 = segment.nGetIfd0();
    if (ifd0 == 0 || ifd0 >= view.nSize()) return false;
    const uint32_t ifd1 = view.nNextIfd(ifd0);
    // 0 means no usable link; a link back to IFD0 itself does not count as a thumbnail IFD.
    if (ifd1 == 0 || ifd1 == ifd0) return false;
    // Filled locally and copied out at the end, so *thumbnail keeps its old content on false.
    STExifThumbnail found;
    found.nIfd1 = ifd1;
    STExifEntry entry;
    // A JPEG offset entry takes precedence: if its numbers cannot be read, the strip tags are not
    // tried instead.
    if (view.bFindEntry(ifd1, kTagJpegOffset, &entry)) {
        if (!view.bNumber(ifd1, kTagJpegOffset, &found.nOffset) ||
            !view.bNumber(ifd1, kTagJpegLength, &found.nLength)) {
            return false;
        }
    } else if (view.bFindEntry(ifd1, kTagStripOffsets, &entry)) {
        // bNumber reads the first element, so of several strips only the first is taken.
        if (!view.bNumber(ifd1, kTagStripOffsets, &found.nOffset) ||
            !view.bNumber(ifd1, kTagStripByteCounts, &found.nLength)) {
            return false;
        }
        found.bStrip = true;
    } else {
        return false;
    }
    if (found.nOffset == 0 || found.nLength == 0 || !view.bInside(found.nOffset, found.nLength))
        return false;
    *thumbnail = found;
    return true;
}

bool bExifHasThumbnail(const CExifSegment& segment) {
    STExifThumbnail thumbnail;
    return bFindExifThumbnail(segment, &thumbnail);
}

bool bExifThumbnailFile(const CExifSegment& segment, CXBlob* file) {
    STExifThumbnail thumbnail;
    if (file == nullptr || !bFindExifThumbnail(segment, &thumbnail)) return false;
    const uint8_t* bytes = segment.pBytes() + thumbnail.nOffset;
    if (!thumbnail.bStrip) {
        return file->nAssign(bytes, static_cast<int32_t>(thumbnail.nLength)) == 0;
    }
    const CExifView view = ViewOf(segment);
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t samples = 0;
    uint32_t photometric = 0;
    uint32_t planar = 1;
    if (!view.bNumber(thumbnail.nIfd1, kTagImageWidth, &width) ||
        !view.bNumber(thumbnail.nIfd1, kTagImageLength, &height) ||
        !view.bNumber(thumbnail.nIfd1, kTagSamplesPerPixel, &samples) ||
        !view.bNumber(thumbnail.nIfd1, kTagPhotometric, &photometric)) {
        return false;
    }
    // The result may be ignored: a missing entry leaves the preset 1 in place.
    view.bNumber(thumbnail.nIfd1, kTagPlanarConfig, &planar);
    // The strip must hold every sample the header announces.
    const uint64_t needed = uint64_t{width} * height * samples;
    // One byte per sample is assumed: 160 x 120 with 3 samples needs 57600 bytes. A longer strip
    // is accepted, but only the needed bytes are written.
    if (width == 0 || height == 0 || samples == 0 || samples > 4 || needed > thumbnail.nLength ||
        needed > kMaxStripThumbnailBytes) {
        return false;
    }
    // The TIFF writer takes a stream holder, so the memory stream is attached to one and opened
    // before writing. The finished file is then read through `memory` while the holder is still in
    // scope.
    CXMemoryStream* memory = pNewStream<CXMemoryStream>();
    if (memory == nullptr) return false;
    CStreamHolder holder;
    holder.Attach(memory);
    if (!holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr))
        return false;
    const STTiffStripInfo info{width, height, static_cast<uint16_t>(samples),
                               static_cast<uint16_t>(planar), static_cast<uint16_t>(photometric)};
    if (!bWriteTiffStrip(&holder, info, bytes, static_cast<uint32_t>(needed))) return false;
    const int64_t size = memory->nGetSize();
    // The blob takes an int32 length, hence the upper limit before the cast.
    return size > 0 && size <= INT32_MAX &&
           file->nAssign(memory->pGetData(), static_cast<int32_t>(size)) == 0;
}
