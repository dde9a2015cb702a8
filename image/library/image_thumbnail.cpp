// Thumbnails: an image drawn by a display mode into a box of the requested size and saved, in
// its own format where a writer for it exists, into a memory stream named "Thumb".
#include "draw/codec_save_options.h"
#include "draw/model/draw_params.h"
#include "foundation/counted_ref.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "image/image_facade.h"
#include "image/image_types.h"
#include "image/library/image_library.h"
#include "image/library/image_saving.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel.h"

namespace {

// The alignment bits of the display-mode word; a thumbnail's box is placed by the mode alone.
constexpr uint32_t kAlignmentFlags = CDrawParams::kCentreVertically | CDrawParams::kAlignBottom |
                                     CDrawParams::kCentreHorizontally | CDrawParams::kAlignRight;
constexpr uint32_t kModeProportionalFit = 5;
constexpr uint32_t kModeProportionalFitCentred = 6;

constexpr int32_t kThumbnailJpegQuality = 90;
constexpr int32_t kThumbnailGifColours = 256;

// The option record of codec 100: the colour count and the transparent colour.
struct STGifTransparentOptions {
    int32_t nColours;
    COLORREF transparentColour;
};

class CThumbnailLock {
public:
    explicit CThumbnailLock(CRITICAL_SECTION* section) : m_pSection(section) {
        EnterCriticalSection(m_pSection);
    }
    ~CThumbnailLock() { LeaveCriticalSection(m_pSection); }
    CThumbnailLock(const CThumbnailLock&) = delete;
    CThumbnailLock& operator=(const CThumbnailLock&) = delete;

private:
    CRITICAL_SECTION* m_pSection;
};

// The codec and options a thumbnail is saved with: the image's own format, or the requested
// codec for the formats without a thumbnail codec of their own. The records live in `gif` and
// `png`, which outlive the save.
struct STThumbnailCodec {
    int32_t nCodec = 0;
    intptr_t nOptions = 0;
    STGifTransparentOptions gif{kThumbnailGifColours, kSaveKeyColour};
    STPngSaveOptions png{};
};

void ChooseCodec(IImageFacade* image, int32_t requested, STThumbnailCodec* out) {
    switch (image->nGetTypeId()) {
        case kImageTypeBmp:
            out->nCodec = kSaveCodecBmp;
            out->nOptions = 0;
            return;
        case kImageTypeJpeg:
            out->nCodec = kSaveCodecJpegQuality;
            out->nOptions = kThumbnailJpegQuality;
            return;
        case kImageTypeGif:
            if (image->bIsTransparent()) {
                out->nCodec = kSaveCodecGifTransparent;
                out->nOptions = reinterpret_cast<intptr_t>(&out->gif);
            } else {
                out->nCodec = kSaveCodecGif;
                out->nOptions = kThumbnailGifColours;
            }
            return;
        case kImageTypePng:
            out->png.nAlphaMode = 1;
            out->png.bTransparentColour = 0;
            out->png.transparentColour = kSaveWhite;
            out->png.bSourceHasAlpha = image->bHasAlphaChannel() ? 1 : 0;
            out->nCodec = kSaveCodecPng;
            out->nOptions = reinterpret_cast<intptr_t>(&out->png);
            return;
        default:
            out->nCodec = requested;
            out->nOptions = requested == kSaveCodecJpegQuality ? kThumbnailJpegQuality
                            : requested == kSaveCodecGif       ? kThumbnailGifColours
                                                               : 0;
            return;
    }
}

// The image's draw parameters, made and attached when it has none; one reference for the
// caller, null when none could be made.
CXCountedRef<CDrawParamsRef> HeldParameters(CImageLibrary& library, IImageFacade* image) {
    auto held = CXCountedRef<CDrawParamsRef>::Adopt(image->pGetDrawParameters());
    if (held) return held;
    auto made = CXCountedRef<CDrawParamsRef>::Adopt(library.pNewDrawParameters());
    if (!made) return made;
    image->SetDrawParametersFrom(made.pGet());
    return CXCountedRef<CDrawParamsRef>::Adopt(image->pGetDrawParameters());
}

// The box the image fills in `size` by its mode becomes its display rectangle; false when the
// mode leaves nothing of it.
bool bPlaceInBox(IImageFacade* image, CDrawParams& params, SIZE* size, uint32_t mode) {
    params.SetDisplayFlags(mode & ~kAlignmentFlags);
    const RECT area = {0, 0, size->cx, size->cy};
    image->bSetDisplayRect(&area);
    // An unchanged display rectangle leaves the clip as it was: the box is computed in the
    // whole area.
    image->SetClipRect(&area);
    RECT box{};
    if (!image->bGetDisplayRectForMode(&box)) {
        *size = SIZE{0, 0};
        return false;
    }
    image->bSetDisplayRect(&box);
    image->SetClipRect(&box);
    *size = SIZE{box.right - box.left, box.bottom - box.top};
    // The box already has the proportional size: stretching fills it exactly.
    const uint32_t low = mode & CDrawParams::kModeMask;
    if (low == kModeProportionalFit || low == kModeProportionalFitCentred) {
        params.SetDisplayFlags((mode & ~kAlignmentFlags & ~CDrawParams::kModeMask) |
                               CDrawParams::kModeStretched);
    }
    return true;
}

}  // namespace

bool CImageLibrary::pMakeThumbnail(IImageFacade* image, SIZE* size, int32_t mode, int32_t codec,
                                   CXMemoryStream** stream, CXError* error) {
    if (image == nullptr || size == nullptr || stream == nullptr || size->cx <= 0 ||
        size->cy <= 0) {
        return false;
    }
    CThumbnailLock lock(&m_csThumbnail);
    CXCountedRef<CDrawParamsRef> params = HeldParameters(*this, image);
    if (!params) return false;
    if (!bPlaceInBox(image, *params.pGet(), size, static_cast<uint32_t>(mode))) return false;

    // A stream made here is handed back only with a thumbnail in it.
    CXCountedRef<CXMemoryStream> target(*stream != nullptr ? *stream
                                                           : pNewStream<CXMemoryStream>());
    if (!target) return false;
    bool saved = false;
    {
        CStreamHolder holder;
        holder.Attach(target.pGet());
        if (holder.bOpen(u"Thumb", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         CREATE_ALWAYS, 0, nullptr)) {
            STThumbnailCodec chosen;
            ChooseCodec(image, codec, &chosen);
            saved = bSaveDrawableToStream(image, &holder, chosen.nCodec, chosen.nOptions, error,
                                          kSaveWhite);
        }
    }
    if (saved && *stream == nullptr) {
        target->AddRef();
        *stream = target.pGet();
    }
    return saved;
}
