/*
 * Makes a small JPEG of the picture being saved and stores it in the image's EXIF. The DIB is
 * wrapped as a BMP file in memory, loaded through the image library, drawn stretched into a box
 * and saved to a memory stream. The image's segments are touched only in the last step, so an
 * earlier failure simply returns. The size is checked twice, for the thumbnail alone and for the
 * finished EXIF.
 */
#include "codecs/jpeg/jpeg_thumbnail.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "codecs/dib/packed_dib_layout.h"
#include "codecs/jpeg/jpeg_markers.h"
#include "draw/codec_save_options.h"
#include "draw/model/draw_params.h"
#include "foundation/counted_ref.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "image/image.h"
#include "image/image_facade.h"
#include "image/library/image_library.h"
#include "image/library/image_saving.h"
#include "image/metadata/metadata_segment.h"
#include "platform/win32/files.h"

namespace {

constexpr int32_t kThumbnailSide = 160;
constexpr int32_t kThumbnailQuality = 80;
constexpr uint32_t kBmpFileHeaderBytes = 14;
constexpr COLORREF kThumbnailBackground = 0;

// The picture as a BMP file in memory.
std::vector<uint8_t> BmpFile(const uint8_t* dib, const STPackedDibLayout& layout) {
    const uint64_t dibBytes = layout.nPixelOffset + layout.nStride * layout.nRows;
    std::vector<uint8_t> file(kBmpFileHeaderBytes + dibBytes);
    // Writes the low byte first, as BMP requires: 0x1234 becomes 34 12 00 00.
    const auto put32 = [&file](size_t at, uint64_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, file.size());
    // The pixel offset counts from the start of the file: a DIB whose pixels begin at byte 40
    // gives 54. The reserved bytes 6 to 9 keep the vector's zeros.
    put32(10, kBmpFileHeaderBytes + layout.nPixelOffset);
    std::copy(dib, dib + dibBytes, file.begin() + kBmpFileHeaderBytes);
    return file;
}

// Releases an image of the library at the end of a scope.
struct CImageRelease {
    void operator()(CImage* image) const { image->Release(); }
};

}  // namespace

// The longer side becomes 160 and the other is scaled and rounded down: 4000 x 3000 gives 160 x
// 120, and 3000 x 4000 gives 120 x 160. The 64-bit product keeps large sizes from overflowing.
void ExifThumbnailBox(int32_t width, int32_t height, int32_t* boxWidth, int32_t* boxHeight) {
    if (width > 0 && width > height) {
        *boxWidth = kThumbnailSide;
        *boxHeight = static_cast<int32_t>(int64_t{height} * kThumbnailSide / width);
    } else if (height > 0) {
        *boxWidth = static_cast<int32_t>(int64_t{width} * kThumbnailSide / height);
        *boxHeight = kThumbnailSide;
    } else {
        *boxWidth = kThumbnailSide;
        *boxHeight = kThumbnailSide;
    }
}

void MakeExifThumbnail(CImageLibrary* library, CImage* image, const uint8_t* dib,
                       const STPackedDibLayout& layout) {
    if (library == nullptr || image == nullptr) return;
    const std::vector<uint8_t> file = BmpFile(dib, layout);
    // The loader takes a 32-bit length, so a larger file would be cut by the cast.
    if (file.size() > UINT32_MAX) return;
    std::unique_ptr<CImage, CImageRelease> loaded(library->pLoadFromMemory(
        u".bmp", file.data(), static_cast<uint32_t>(file.size()), nullptr));
    if (!loaded) return;
    IImageFacade* facade = loaded->pGetInterface();
    if (facade == nullptr) return;
    // Declared after the loaded image, so the facade is released before it on every return below.
    struct CFacadeRelease {
        IImageFacade* p;
        ~CFacadeRelease() { p->Release(); }
    } facadeHold{facade};

    int32_t width = 0;
    int32_t height = 0;
    ExifThumbnailBox(loaded->nGetFrameWidth(), loaded->nGetFrameHeight(), &width, &height);
    // A very flat picture can round to nothing: 1000 x 5 gives a height of 0, and no thumbnail is
    // made.
    if (width <= 0 || height <= 0) return;
    // The box keeps the ratio already: the picture is stretched into it.
    auto params = CXCountedRef<CDrawParamsRef>::Adopt(library->pNewDrawParameters());
    if (!params) return;
    params->SetDisplayFlags(CDrawParams::kModeStretched);
    facade->SetDrawParametersFrom(params.pGet());
    const RECT box{0, 0, width, height};
    facade->bSetDisplayRect(&box);
    facade->SetClipRect(&box);

    CXCountedRef<CXMemoryStream> memory(pNewStream<CXMemoryStream>());
    if (!memory) return;
    CStreamHolder holder;
    holder.Attach(memory.pGet());
    if (!holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr)) return;
    if (!bSaveDrawableToStream(library, facade, &holder, kSaveCodecJpegQuality, kThumbnailQuality,
                               nullptr, kThumbnailBackground)) {
        return;
    }
    const int64_t size = memory->nGetSize();
    // The thumbnail must fit a segment by itself before it is added to the rest of the EXIF; the
    // limit also makes the narrowing cast below lossless.
    if (size <= 0 || size > kMaxExifTiffBytes) return;

    // A thumbnail that would overflow the segment is left out.
    CExifSegment* before = image->pGetMetadataSegments() != nullptr
                               ? image->pGetMetadataSegments()->pFindExif()
                               : nullptr;
    // Data, byte order and directory offset are kept as a set, because Reset needs all three to
    // restore the segment.
    const CXBlob kept = before != nullptr ? before->rGetData() : CXBlob();
    const bool keptBig = before != nullptr && before->bIsBigEndian();
    const uint32_t keptIfd0 = before != nullptr ? before->nGetIfd0() : 0;
    if (!image->bSetExifThumbnail(memory->pGetData(), static_cast<uint32_t>(size))) return;
    // Looked up again because the image may have had no EXIF segment before the thumbnail was set.
    CExifSegment* after = image->pGetMetadataSegments()->pFindExif();
    // If there was no EXIF before, the segment is reset to empty data, and WriteImageSegments
    // skips an EXIF segment without bytes.
    if (after != nullptr && after->nBytes() > kMaxExifTiffBytes)
        after->Reset(kept, keptBig, keptIfd0);
}
