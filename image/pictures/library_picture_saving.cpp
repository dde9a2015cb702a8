// The saves of the codec-backed picture: the image's own pixels as BMP or PNG through the image
// library's savers.
#include <memory>

#include "draw/frame_list.h"
#include "draw/model/image_draw_params.h"
#include "draw/picture_frame.h"
#include "foundation/replacing_file.h"
#include "image/image_facade.h"
#include "image/library/global_dib_block.h"
#include "image/library/icon_writer.h"
#include "image/library/image_packed_dib.h"
#include "image/library/image_saving.h"
#include "image/pictures/codec_save_params.h"
#include "image/pictures/frame_pages.h"
#include "image/pictures/library_picture.h"
#include "image/pictures/save_options.h"

namespace {

constexpr int32_t kJpegTypeId = 2;
constexpr int32_t kIconTypeId = 9;
constexpr int32_t kIconRecordVersion = 3;

// Whether the fourth byte of the pixels is alpha: 32-bit icon images always carry it, even
// where the icon reader does not flag it (their mask only stands in for older readers).
bool bHasAlphaPixels(IImageFacade* image) {
    return image->bHasAlphaChannel() ||
           (image->nGetTypeId() == kIconTypeId && image->nGetBitsPerPixel() == 32);
}
// Options records this long carry a colour table.
constexpr int32_t kColourTableRecordBytes = 45;

// The icon records of a frame list being saved, one per frame, zeroed so that a frame left
// unfilled is left out of the icon. Kept in the frame list's value word between pages.
struct STIconRecords {
    std::unique_ptr<STIconImageRecord[]> records;
    int32_t nCount = 0;

    ~STIconRecords() {
        for (int32_t i = 0; i < nCount; ++i) {
            if (records[i].pImage != nullptr) records[i].pImage->Release();
        }
    }
};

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

bool CLibraryPicture::bSaveFramePage(CStreamHolder* stream, const CImageDrawParams& options,
                                     CXError* error) {
    CFrameList& list = *options.pFrameList;
    const int32_t count = list.nGetCount();
    const int32_t index = list.nGetCurrentIndex();
    const bool first = bIsFirstSavedPage(list);
    const bool last = bIsLastSavedPage(list);
    if (nGetSaveFormat(options) != kSaveFormatIco) {
        // Other formats keep the first frame only.
        if (!first) return true;
        CImageDrawParams page;
        page.Assign(options);
        page.pFrameList = nullptr;
        return bSaveToStream(stream, &page, error);
    }
    if (first) {
        auto* made = new (std::nothrow) STIconRecords();
        if (made == nullptr) return false;
        made->records.reset(new (std::nothrow) STIconImageRecord[static_cast<size_t>(count)]());
        if (!made->records) {
            delete made;
            return false;
        }
        made->nCount = count;
        list.SetValue(reinterpret_cast<intptr_t>(made));
    }
    auto* icon = reinterpret_cast<STIconRecords*>(list.nGetValue());
    if (icon == nullptr) return false;
    CPictureFrame* frame = list.pGetCurrent();
    const CImageDrawParams* own = frame != nullptr ? frame->pGetOptions() : nullptr;
    if (index >= 0 && index < icon->nCount && m_pFacade != nullptr && own != nullptr) {
        STIconImageRecord& record = icon->records[index];
        if (record.pImage != nullptr) record.pImage->Release();
        record.nVersion = kIconRecordVersion;
        record.pImage = m_pFacade;
        m_pFacade->AddRef();
        const RECT whole{0, 0, nGetWidth(), nGetHeight()};
        m_pFacade->bSetDisplayRect(&whole);
        record.bMask = own->nTransparentColourSet != 0 ? 1 : 0;
        record.transparentColour = record.bMask ? own->transparentColour.nValue : 0;
        record.bPng = nGetSaveFormat(*own) == kSaveFormatPng ? 1 : 0;
        record.nTargetBits = nGetSaveValue(*own);
        record.pPalette = own->nSize >= kColourTableRecordBytes && own->nColourCount > 0
                              ? reinterpret_cast<const RGBQUAD*>(own->pColourTable)
                              : nullptr;
    }
    // A frame without an image or options stays out of the icon; the others are still written.
    if (!last) return true;
    std::unique_ptr<STIconRecords> done(icon);
    list.SetValue(0);
    // Every record is version 3 or zero: the first one fixes the distance between records.
    for (int32_t i = 0; i < done->nCount; ++i)
        done->records[i].nVersion = kIconRecordVersion;
    return bSaveIcon(pGetOwner(), done->records.get(), done->nCount, stream, 0);
}

bool CLibraryPicture::bSaveToStream(CStreamHolder* stream, const CImageDrawParams* options,
                                    CXError* error) {
    if (stream == nullptr) return false;
    // Before the facade test: a page without an image still ends an icon save.
    if (options != nullptr && options->pFrameList != nullptr) {
        return bSaveFramePage(stream, *options, error);
    }
    if (m_pFacade == nullptr) return false;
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
            if (!bHasAlphaPixels(m_pFacade)) storage.png.bSourceHasAlpha = 0;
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
