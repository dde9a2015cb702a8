// The saves of the codec-backed picture: the image's own pixels as BMP or PNG through the image
// library's savers.
#include "draw/model/image_draw_params.h"
#include "foundation/replacing_file.h"
#include "image/image_facade.h"
#include "image/library/global_dib_block.h"
#include "image/library/image_packed_dib.h"
#include "image/library/image_saving.h"
#include "image/pictures/codec_save_params.h"
#include "image/pictures/library_picture.h"
#include "image/pictures/save_options.h"

namespace {

constexpr int32_t kJpegTypeId = 2;

// The display and clip rectangles of an image set to the whole image for the scope.
class CWholeImageRects {
public:
    CWholeImageRects(IImageFacade* image, int32_t width, int32_t height) : m_pImage(image) {
        image->GetDisplayRect(&m_display);
        image->GetClipRect(&m_clip);
        const RECT whole{0, 0, width, height};
        image->bSetDisplayRect(&whole);
        image->SetClipRect(&whole);
    }
    ~CWholeImageRects() {
        m_pImage->bSetDisplayRect(&m_display);
        m_pImage->SetClipRect(&m_clip);
    }
    CWholeImageRects(const CWholeImageRects&) = delete;
    CWholeImageRects& operator=(const CWholeImageRects&) = delete;

private:
    IImageFacade* m_pImage;
    RECT m_display{};
    RECT m_clip{};
};

}  // namespace

bool CLibraryPicture::bSaveToStream(CStreamHolder* stream, const CImageDrawParams* options,
                                    CXError* error) {
    if (m_pFacade == nullptr || stream == nullptr) return false;
    CImageDrawParams chosen;
    if (options != nullptr) {
        chosen.Assign(*options);
    } else {
        SetSaveFormat(chosen, kSaveFormatPng);
        SetSaveAlpha(chosen, true);
    }
    // Icons need a frame list and the icon writer.
    if (nGetSaveFormat(chosen) == kSaveFormatIco) return false;
    int32_t codec = 0;
    STCodecParams storage;
    const intptr_t params = pCodecParamsFromSaveOptions(&chosen, &codec, &storage);
    if (codec == kSaveCodecJpeg) {
        // The image's own segments go with its pixels; palette pictures other than a JPEG's
        // grey levels are written in colour.
        storage.jpeg.pSegmentSource = m_pFacade->pGetImage();
        CGlobalDibBlock dib(hPackedDibFromImage(m_pFacade));
        if (dib.hGet() != nullptr) {
            if (nDibBitCount(dib.hGet()) <= 8 && m_pFacade->nGetTypeId() != kJpegTypeId) {
                CGlobalDibBlock colour(hPackedDibAt24Bits(dib.hGet()));
                return colour.hGet() != nullptr &&
                       bSaveDibToStream(pGetOwner(), colour.hGet(), stream, codec, params, error);
            }
            return bSaveDibToStream(pGetOwner(), dib.hGet(), stream, codec, params, error);
        }
    }
    if (codec == kSaveCodecBmp || codec == kSaveCodecPng || codec == kSaveCodecGif ||
        codec == kSaveCodecGifTransparent) {
        CGlobalDibBlock dib(hPackedDibFromImage(m_pFacade));
        if (dib.hGet() != nullptr) {
            // Alpha is written only where the image has a channel of it.
            if (!m_pFacade->bHasAlphaChannel()) storage.png.bSourceHasAlpha = 0;
            return bSaveDibToStream(pGetOwner(), dib.hGet(), stream, codec, params, error);
        }
    }
    // Images without pixels of their own, and the formats without a DIB writer, are rendered.
    CWholeImageRects whole(m_pFacade, nGetWidth(), nGetHeight());
    return bSaveDrawableToStreamDefault(pGetOwner(), m_pFacade, stream, codec, params, error);
}

bool CLibraryPicture::bSaveToFile(LPCWSTR name, const CImageDrawParams* options, CXError* error) {
    if (m_pFacade == nullptr || name == nullptr) return false;
    CImageDrawParams chosen;
    if (options != nullptr) chosen.Assign(*options);
    if (nGetSaveFormat(chosen) != kSaveFormatPng) SetSaveFormat(chosen, kSaveFormatBmp);
    CReplacingFile file;
    if (!file.bOpen(name, error)) return false;
    if (!bSaveToStream(file.pGetStream(), &chosen, error)) return false;
    return file.bCommit(error);
}
