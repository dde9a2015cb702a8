/*
 * Codes a packed DIB as a JPEG into a stream or a file. The options are first copied into a
 * full-size structure; a DIB of a directly usable depth is then coded from its locked block, and
 * others go through a 24-bit conversion. One guarded pass sets the parameters, writes the markers
 * and feeds the rows. Changes to the source image's metadata happen on a temporary copy that is
 * dropped when the pass is over.
 */
#include "codecs/jpeg/jpeg_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "codecs/dib/packed_dib_layout.h"
#include "codecs/jpeg/jpeg_markers.h"
#include "codecs/jpeg/jpeg_records.h"
#include "codecs/jpeg/jpeg_stream_destination.h"
#include "codecs/jpeg/jpeg_thumbnail.h"
#include "foundation/replacing_file.h"
#include "image/image.h"
#include "image/library/global_dib_block.h"
#include "image/library/image_packed_dib.h"
#include "image/metadata/metadata_segment.h"

namespace {

constexpr uint32_t kFlagKeepSegments = 1;
constexpr uint32_t kFlagNewThumbnail = 2;
constexpr uint32_t kFlagRefreshThumbnail = 4;
constexpr uint32_t kFlagProgressive = 8;
constexpr uint32_t kFlagGrey = 0x10;

// Offsets just past a field: the field counts only when the caller's nSize reaches this far.
constexpr uint32_t kSourceFieldEnd = offsetof(STJpegSaveOptions, pSegmentSource) + sizeof(void*);
constexpr uint32_t kDensityFieldEnd = offsetof(STJpegSaveOptions, nDensity) + sizeof(int32_t);

// The depths coded without conversion, with an uncompressed layout that fits the block.
bool bIsDirectDib(const uint8_t* dib, uint64_t bytes, STPackedDibLayout* layout) {
    if (!bReadPackedDibLayout(dib, bytes, layout) || !bHasWholeRows(*layout, bytes)) return false;
    const BITMAPINFOHEADER& header = *layout->pHeader;
    const uint16_t bits = header.biBitCount;
    if (header.biPlanes != 1 || header.biCompression != BI_RGB) return false;
    // Other depths, such as 4, 16 or 32 bits, are left to the conversion.
    if (bits != 1 && bits != 8 && bits != 24) return false;
    // Limits the colour count to 2 at 1 bit and 256 at 8 bits.
    return bits > 8 || header.biClrUsed <= (1u << bits);
}

// Whether the options ask for the source image's segments.
bool bMetadataApplies(const STJpegSaveOptions& options, const CImageLibrary* library) {
    if (library == nullptr || options.nSize < kSourceFieldEnd) return false;
    const uint32_t flags = options.nFlags;
    // Progressive or grey alone says nothing about segments, hence the comparison of the whole
    // value: 8 gives false, while 9, progressive with kept segments, passes.
    return flags != 0 && flags != kFlagProgressive && flags != kFlagGrey &&
           options.pSegmentSource != nullptr;
}

// The source's list swapped for a working copy for the scope; the copy is what gets written.
class CMetadataWorkingCopy {
public:
    // The original list waits in m_kept until the destructor hands it back, so early returns
    // restore it too. A null image turns both steps into no-ops.
    explicit CMetadataWorkingCopy(CImage* image) : m_pImage(image) {
        if (m_pImage != nullptr) m_kept = m_pImage->PushMetadataCopy();
    }
    ~CMetadataWorkingCopy() {
        if (m_pImage != nullptr) m_pImage->PopMetadataCopy(std::move(m_kept));
    }
    CMetadataWorkingCopy(const CMetadataWorkingCopy&) = delete;
    CMetadataWorkingCopy& operator=(const CMetadataWorkingCopy&) = delete;

private:
    CImage* m_pImage;
    std::unique_ptr<CMetadataSegmentList> m_kept;
};

// Expands a 1-bit row into bytes of 0 and 255, the leftmost pixel in the high bit.
void ExpandBits(const uint8_t* row, uint32_t width, uint8_t* out) {
    // Pixel 10 is read from byte 1 with mask 0x80 >> 2, which is 0x20.
    for (uint32_t x = 0; x < width; ++x)
        out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
}

bool bCompress(const uint8_t* dib, const STPackedDibLayout& layout, CStreamHolder* stream,
               const STJpegSaveOptions& options, CImageLibrary* library, CXError* error) {
    const BITMAPINFOHEADER& header = *layout.pHeader;
    const auto width = static_cast<JDIMENSION>(header.biWidth);
    const auto height = static_cast<JDIMENSION>(layout.nRows);
    const uint16_t bits = header.biBitCount;
    const uint8_t* pixels = dib + layout.nPixelOffset;
    const uint64_t stride = layout.nStride;
    // Refused before the metadata or the library is touched. A negative width would become a huge
    // unsigned value and fail here as well.
    if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) return false;

    CImage* source = bMetadataApplies(options, library) ? options.pSegmentSource : nullptr;
    // Decided on the source's own list: its APP0 and APP14 replace the library's headers.
    const bool ownApp0 = source != nullptr && source->pFindMetadataSegment(kMarkerApp0) != nullptr;
    const bool ownApp14 =
        source != nullptr && source->pFindMetadataSegment(kMarkerApp14) != nullptr;
    CMetadataWorkingCopy working(source);
    // Points into the working copy, which therefore has to stay in place until the rows and
    // markers are written.
    const CMetadataSegmentList* segments = nullptr;
    if (source != nullptr) {
        // Without the keep flag the list is emptied first, so a thumbnail made below is added to
        // an empty list.
        if ((options.nFlags & kFlagKeepSegments) == 0) source->FreeMetadataSegments();
        // One flag makes a thumbnail in any case, the other only where the EXIF already has one.
        if ((options.nFlags & kFlagNewThumbnail) != 0 ||
            ((options.nFlags & kFlagRefreshThumbnail) != 0 && source->bExifHasThumbnail())) {
            MakeExifThumbnail(library, source, dib, layout);
        }
        // Taken after the edits above, so it refers to the list in its final state.
        segments = source->pGetMetadataSegments();
    }
    // Allocated outside the guarded body: a library error leaves that body by longjmp, which would
    // skip the vector's destructor.
    std::vector<uint8_t> scratch(bits == 1 ? width : 0);
    const bool density = options.nSize >= kDensityFieldEnd && options.nDensity > 0;

    CJpegCompressRecord record;
    if (!record.bCreate()) {
        ReportJpegError(record.rErrors(), error);
        return false;
    }
    j_compress_ptr cinfo = record.p();
    const bool done = record.bRun([&] {
        JpegStreamDest(cinfo, stream);
        cinfo->image_width = width;
        cinfo->image_height = height;
        // The input format must be set before jpeg_set_defaults, which picks the JPEG colour space
        // from it.
        cinfo->input_components = bits > 8 ? 3 : 1;
        // B, G, R rows go in as they are in the DIB.
        cinfo->in_color_space = bits > 8 ? JCS_EXT_BGR : JCS_GRAYSCALE;
        jpeg_set_defaults(cinfo);
        // TRUE holds the quantization values within the baseline range of 1 to 255.
        jpeg_set_quality(cinfo, options.nQuality, TRUE);
        if (density) {
            // Unit 1 means dots per inch. The values go into the JFIF header, so they are not
            // written when the source brings its own APP0. They follow jpeg_set_defaults, which
            // resets them.
            cinfo->density_unit = 1;
            cinfo->X_density = static_cast<UINT16>(options.nDensity);
            cinfo->Y_density = static_cast<UINT16>(options.nDensity);
        }
        // The scan script follows the components: grey first, then progression.
        if (options.nFlags & kFlagGrey) jpeg_set_colorspace(cinfo, JCS_GRAYSCALE);
        if (options.nFlags & kFlagProgressive) jpeg_simple_progression(cinfo);
        // These switches come after the colour space calls, because jpeg_set_colorspace sets both
        // of them again.
        if (ownApp0) cinfo->write_JFIF_header = FALSE;
        if (ownApp14) cinfo->write_Adobe_marker = FALSE;
        jpeg_start_compress(cinfo, TRUE);
        // libjpeg accepts extra markers only between the start of compression and the first
        // scanline.
        if (segments != nullptr) WriteImageSegments(cinfo, *segments);
        while (cinfo->next_scanline < cinfo->image_height) {
            const JDIMENSION y = cinfo->next_scanline;
            const uint64_t memoryRow = layout.bTopDown ? y : height - 1 - y;
            const uint8_t* row = pixels + memoryRow * stride;
            JSAMPROW line = const_cast<JSAMPROW>(row);
            if (bits == 1) {
                ExpandBits(row, width, scratch.data());
                line = scratch.data();
            }
            jpeg_write_scanlines(cinfo, &line, 1);
        }
        // Stays inside the guard because it writes the last block and flushes, so a full disk at
        // this point still makes the save fail.
        jpeg_finish_compress(cinfo);
    });
    if (!done) ReportJpegError(record.rErrors(), error);
    return done;
}

}  // namespace

bool bWriteDibAsJpeg(HGLOBAL dib, CStreamHolder* stream, const STJpegSaveOptions* options,
                     CImageLibrary* library, CXError* error) {
    if (dib == nullptr || stream == nullptr || options == nullptr) return false;
    // Options shorter than the quality hold nothing to code with.
    if (options->nSize < offsetof(STJpegSaveOptions, nFlags)) return false;
    // Zeroed first, so fields beyond the caller's size read as unset; the copy is bounded by the
    // smaller of the two sizes.
    STJpegSaveOptions chosen{};
    std::memcpy(&chosen, options, std::min<size_t>(options->nSize, sizeof(chosen)));
    // A structure that stops before the end of the source pointer may have delivered only part of
    // it. The flags are dropped too, so grey and progressive also need a structure of at least
    // this size.
    if (options->nSize < kSourceFieldEnd) {
        chosen.nFlags = 0;
        chosen.pSegmentSource = nullptr;
    }
    bool direct = false;
    {
        // The inner scope ends this lock before the conversion below is given the handle.
        CGlobalDibLock lock(dib);
        if (lock.pData() == nullptr) return false;
        STPackedDibLayout layout{};
        direct = bIsDirectDib(lock.pData(), lock.nSize(), &layout);
        // The layout points into the locked block, so coding has to finish while the lock is held.
        if (direct) return bCompress(lock.pData(), layout, stream, chosen, library, error);
        // A header that does not fit its block is refused, not converted.
        if (!bReadPackedDibLayout(lock.pData(), lock.nSize(), &layout) ||
            !bHasWholeRows(layout, lock.nSize())) {
            return false;
        }
    }
    CGlobalDibBlock converted(hPackedDibAt24Bits(dib));
    if (converted.hGet() == nullptr) return false;
    // Declared after the converted block, so it is unlocked before that block's owner is
    // destroyed.
    CGlobalDibLock lock(converted.hGet());
    STPackedDibLayout layout{};
    // The converted DIB passes the same check as a direct one, which also fills in its layout.
    if (lock.pData() == nullptr || !bIsDirectDib(lock.pData(), lock.nSize(), &layout)) return false;
    return bCompress(lock.pData(), layout, stream, chosen, library, error);
}

// With no library there are no segments to take from an image, and with no error object a failure
// shows only in the result.
bool bWriteDibAsJpegQuality(HGLOBAL dib, CStreamHolder* stream, int32_t quality) {
    STJpegSaveOptions options{};
    options.nQuality = quality;
    return bWriteDibAsJpeg(dib, stream, &options, nullptr, nullptr);
}

bool bSaveDibAsJpegFile(HGLOBAL dib, LPCWSTR name, const STJpegSaveOptions* options, CXError* error,
                        CImageLibrary* library) {
    if (dib == nullptr || name == nullptr) return false;
    CReplacingFile file;
    if (!file.bOpen(name, error)) return false;
    // Null options are refused inside this call. Any failure returns before the commit, so the
    // file under the target name is not replaced.
    if (!bWriteDibAsJpeg(dib, file.pGetStream(), options, library, error)) return false;
    return file.bCommit(error);
}
