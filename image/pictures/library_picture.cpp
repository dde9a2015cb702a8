/*
 * Implements a picture that holds one reference to an image facade and answers sizes, pages,
 * metadata, pixel access and copies by forwarding to it. Loads, raw pixels, bitmaps and other
 * facades all end by replacing m_pFacade; the loads drop the old image before they try, so a
 * failed load leaves the picture empty. While it is empty, the queries give fixed neutral answers
 * instead of failing. Pixel locks and raster copies also reach through the facade to the CDibImage
 * behind it, when there is one.
 */
#include "image/pictures/library_picture.h"

#include <cwchar>
#include <memory>
#include <new>

#include "draw/bitmap_effects.h"
#include "draw/model/draw_params.h"
#include "foundation/drawing_errors.h"
#include "foundation/grow_array.h"
#include "foundation/module_def.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "foundation/xstring.h"
#include "image/alpha_pixels.h"
#include "image/codec_factory.h"
#include "image/dib_image.h"
#include "image/image_facade.h"
#include "image/image_pixel_view.h"
#include "image/library/external_image_libraries.h"
#include "image/library/image_library.h"
#include "image/pictures/dib_pixels.h"
#include "image/pictures/library_pixel_lock.h"
#include "platform/win32/files.h"
#include "platform/win32/resources.h"
#include "vm/vm_value.h"

namespace {

// Picture source kind of a file (the library kind minus 1).
constexpr int32_t kSourceFile = 0;

// Type ids of the image library's vector images (no pixels of their own).
bool bIsVectorType(int32_t typeId) {
    return typeId == 0 || typeId == 10 || typeId == 11;
}

}  // namespace

CLibraryPicture::CLibraryPicture(CImageLibrary* owner) : CPicture(owner) {}

CLibraryPicture::~CLibraryPicture() {
    ReleaseFacade();
}

void CLibraryPicture::ReleaseFacade() {
    // The member is cleared before Release runs, so nothing reached from that call can find the
    // old pointer here.
    if (m_pFacade != nullptr) std::exchange(m_pFacade, nullptr)->Release();
}

// Uses up the caller's reference to the image, so a caller must not release it afterwards. A null
// image still drops the old one and leaves the picture empty.
void CLibraryPicture::TakeImage(CDibImage* image) {
    ReleaseFacade();
    m_bFromBitmap = 0;
    if (image == nullptr) return;
    // The interface is fetched before the image's own reference is given up; the other way round,
    // the image could be gone before the facade is held.
    m_pFacade = image->pGetInterface();
    image->Release();
}

// The result is borrowed: callers here use it without releasing it, so it is good only while the
// facade is held.
CDibImage* CLibraryPicture::pGetDibImage() const {
    if (m_pFacade == nullptr) return nullptr;
    return dynamic_cast<CDibImage*>(m_pFacade->pGetImage());
}

// ---- Loading

bool CLibraryPicture::bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) {
    ReleaseFacade();
    m_bFromBitmap = 0;
    if (stream == nullptr) return false;
    // Picture source kinds 0 to 3 are the library's kinds 1 to 4.
    const int32_t libraryKind = kind >= 0 && kind <= 3 ? kind + 1 : 0;
    if (CImageLibrary* library = pLoadingLibrary()) {
        // The codec choice belongs to the library, not to this picture, so it is switched for this
        // one load and put back straight after, whether or not the load worked.
        const int32_t previous = m_bUseGdiplusCodecs != 0 ? library->nSetUseGdiplusCodecs(1) : 0;
        m_pFacade = library->pLoadFromStreamItf(stream, libraryKind, error);
        if (m_bUseGdiplusCodecs != 0) library->nSetUseGdiplusCodecs(previous);
        return bTakeLoadedFacade(library);
    }
    // Outside the image library's initialised period: the codecs directly.
    std::unique_ptr<ICodecFactory> codecs = pNewCodecFactory(nullptr);
    // A missing factory and an unrecognised stream both give type 0 and end in the common failure
    // branch below.
    const int32_t type = codecs ? codecs->nChooseType(stream, libraryKind, error) : 0;
    CImage* image = nullptr;
    // Choosing the type may have moved the stream, so it goes back to the beginning before the
    // codec reads it.
    if (type != 0 && stream->bSeek(0, kSeekBegin)) image = codecs->pCreateCodec(type);
    if (image != nullptr && !image->bLoadFromStream(stream, libraryKind, error)) {
        image->Release();
        image = nullptr;
    }
    if (image == nullptr) {
        // The general error is set only when nothing has been reported yet, so a codec's more
        // exact report survives.
        if (error != nullptr && error->nGetErrorNumber() == 0) {
            error->SetError(gModuleDef, kDrawErrorImageNotLoaded);
        }
        return false;
    }
    m_pFacade = pFacadeOf(image);
    return m_pFacade != nullptr;
}

bool CLibraryPicture::bLoadFromFile(LPCWSTR name, int32_t, CXError* error) {
    ReleaseFacade();
    m_bFromBitmap = 0;
    // With a library, the library opens the file itself. Without one, the file is opened here and
    // handed to bLoadFromStream, which finds no library either and uses the codecs directly.
    if (CImageLibrary* library = pLoadingLibrary()) {
        m_pFacade = library->pLoadFromFileItf(name, error);
        return bTakeLoadedFacade(library);
    }
    CStreamHolder file;
    if (name == nullptr ||
        !file.bOpen(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, nullptr)) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorImageNotLoaded);
        return false;
    }
    return bLoadFromStream(&file, kSourceFile, error);
}

bool CLibraryPicture::bLoadFromResource(HINSTANCE module, LPCWSTR id, LPCWSTR type,
                                        CXError* error) {
    ReleaseFacade();
    m_bFromBitmap = 0;
    CImageLibrary* library = pLoadingLibrary();
    // Resources have no direct codec path: without a library the load fails and the error object
    // is left untouched.
    if (library == nullptr) return false;
    const auto number = static_cast<WORD>(reinterpret_cast<uintptr_t>(id));
    m_pFacade = library->pLoadFromResourceItf(module, MAKEINTRESOURCEW(number), type, error);
    return bTakeLoadedFacade(library);
}

CImageLibrary* CLibraryPicture::pLoadingLibrary() const {
    // The owner wins over the main library. The answer can be null, and each load has to deal with
    // that.
    return pGetOwner() != nullptr ? pGetOwner() : pGetMainImageLibrary();
}

bool CLibraryPicture::bTakeLoadedFacade(CImageLibrary* library) {
    if (m_pFacade == nullptr) return false;
    // The picture's image draws with its own transparency until the picture is told otherwise.
    if (CDrawParamsRef* params = library->pNewDrawParameters()) {
        params->SetTransparencyMode(CDrawParams::kTransparencyImage);
        m_pFacade->SetDrawParametersFrom(params);
        params->Release();
    }
    return true;
}

bool CLibraryPicture::bSetFromImageFacade(IImageFacade* image) {
    ReleaseFacade();
    m_bFromBitmap = 0;
    if (image != nullptr) {
        image->AddRef();
        m_pFacade = image;
    }
    return true;
}

bool CLibraryPicture::bSetPixels(const void* pixels, int32_t pixelType, const SIZE* size,
                                 int32_t stride, int32_t, CXError* error) {
    if (size == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorImageNotLoaded);
        return false;
    }
    CDibImage* image =
        pNewDibImageFromPixels(pGetOwner(), pixels, pixelType, size->cx, size->cy, stride, error);
    // A refusal keeps the picture as it was.
    if (image == nullptr) return false;
    TakeImage(image);
    return true;
}

void CLibraryPicture::AttachBitmap(HBITMAP bitmap, bool keepAlpha) {
    TakeImage(pNewDibImageFromBitmap(pGetOwner(), bitmap, keepAlpha));
    // Set after TakeImage, which clears the flag. If no image could be made, the old one is
    // already gone and the flag stays 0.
    m_bFromBitmap = m_pFacade != nullptr ? 1 : 0;
}

// Only bLoadFromStream reads this flag, and only when a library does the loading, so it has to be
// set before that call. pGetFramePictureForSave does so on a new picture just before loading it.
int32_t CLibraryPicture::SetUseGdiplusCodecs(int32_t flag) {
    return std::exchange(m_bUseGdiplusCodecs, flag);
}

// ---- Description

int32_t CLibraryPicture::nGetWidth() {
    return m_pFacade != nullptr ? m_pFacade->nGetFrameWidth() : 0;
}

int32_t CLibraryPicture::nGetHeight() {
    return m_pFacade != nullptr ? m_pFacade->nGetFrameHeight() : 0;
}

bool CLibraryPicture::bHasTransparency() {
    return m_pFacade != nullptr ? m_pFacade->bNeedsBackground() : true;
}

bool CLibraryPicture::bCoversArea(const CDblRect* area) {
    if (m_pFacade == nullptr) return true;
    // Fractions are cut off, so a width of 99.9 asks about 99; no area at all asks about 0 by 0.
    const int32_t width = area != nullptr ? static_cast<int32_t>(area->width) : 0;
    const int32_t height = area != nullptr ? static_cast<int32_t>(area->height) : 0;
    // The facade takes the height first.
    return m_pFacade->bCoversArea(height, width);
}

// An empty picture reports one page, page 0 and a grid of one by one, so loops over pages or
// frames still run once and have to cope with a null facade.
int32_t CLibraryPicture::nGetPageCount() {
    return m_pFacade != nullptr ? m_pFacade->nGetPageCount() : 1;
}

int32_t CLibraryPicture::nGetCurrentPage() {
    return m_pFacade != nullptr ? m_pFacade->nGetCurrentPage() : 0;
}

bool CLibraryPicture::bSelectPage(int32_t page) {
    if (m_pFacade == nullptr) return false;
    m_pFacade->SetUserValue(m_nUserValue);
    return m_pFacade->bSelectPage(page);
}

void CLibraryPicture::GetInfoText(CXString* text) {
    if (text == nullptr) return;
    if (m_pFacade == nullptr) {
        *text = static_cast<LPCWSTR>(nullptr);
        return;
    }
    m_pFacade->GetInfoText(*text);
}

int32_t CLibraryPicture::nGetFrameCountX() {
    return m_pFacade != nullptr ? m_pFacade->nGetFrameCountX() : 1;
}

int32_t CLibraryPicture::nGetFrameCountY() {
    return m_pFacade != nullptr ? m_pFacade->nGetFrameCountY() : 1;
}

int32_t CLibraryPicture::nGetBitsPerPixel(int32_t) {
    return m_pFacade != nullptr ? m_pFacade->nGetBitsPerPixel() : 0;
}

bool CLibraryPicture::GetPlacement(CDrawParams* params, CIntRect* part, const CIntRect* given) {
    // Without an image the base class decides; with one, the part is worked out from the image's
    // size and its grid of frames.
    if (m_pFacade == nullptr) return CPicture::GetPlacement(params, part, given);
    SIZE size{0, 0};
    m_pFacade->GetSize(&size);
    return bPlaceInGrid(params, part, given, size.cx, size.cy, m_pFacade->nGetFrameCountX(),
                        m_pFacade->nGetFrameCountY());
}

// Picks the save format from the image's type id; an empty picture answers 2. In types 8 and 18
// keepAlpha outranks lossless: type 8 gives 1 (png) with keepAlpha set, 0 (bmp) with only lossless
// set, and 3 (jpeg) with neither. Types 2 and 3, with their partners 101 and 100, keep their own
// format whatever the flags say.
int32_t CLibraryPicture::nGetSaveKind(int32_t lossless, int32_t keepAlpha) {
    if (m_pFacade == nullptr) return 2;
    const int32_t bmp = 0;
    const int32_t png = 1;
    const int32_t jpeg = 3;
    const int32_t gif = 4;
    switch (m_pFacade->nGetTypeId()) {
        case 1:
        case 4:
        case 5:
        case 6:
        case 7:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
            return lossless ? bmp : jpeg;
        case 2:
        case 101:
            return jpeg;
        case 3:
        case 100:
            return gif;
        case 8:
        case 18:
            return keepAlpha ? png : (lossless ? bmp : jpeg);
        default:
            return bmp;
    }
}

// The answer is a literal and never null, so callers need not free it and may compare it directly,
// as pToBitmapPicture does. Unknown types and an empty picture give an empty text.
LPCWSTR CLibraryPicture::pGetFormatName() {
    if (m_pFacade == nullptr) return u"";
    switch (m_pFacade->nGetTypeId()) {
        case 1:
            return u"BMP";
        case 2:
        case 101:
            return u"JPG";
        case 3:
        case 100:
            return u"GIF";
        case 8:
            return u"PNG";
        case 9:
            return u"ICO";
        case 10:
        case 11:
            return u"EMF";
        case 18:
            return u"WEBP";
        default:
            return u"";
    }
}

// ---- Metadata

bool CLibraryPicture::bGetProperty(int32_t number, CVMValue* out) {
    return m_pFacade != nullptr && m_pFacade->bGetTag(number, out);
}

bool CLibraryPicture::bSetProperty(int32_t number, const CVMValue* value, CXError*) {
    return m_pFacade != nullptr && m_pFacade->bSetTag(number, value, nullptr);
}

void CLibraryPicture::pGetPropertyList(CXGrowArray* numbers) {
    if (numbers == nullptr) return;
    // Cleared before the checks that follow, so an image without tags gives an empty list rather
    // than the caller's old numbers.
    numbers->RemoveAll();
    if (m_pFacade == nullptr) return;
    LPCWSTR list = m_pFacade->pGetTagList();
    if (list == nullptr) return;
    // Decimal numbers separated by CR LF.
    int64_t value = 0;
    bool inNumber = false;
    // The closing zero is handled as one more separator before the loop ends, so a last number
    // without a line break still counts: "282", CR LF, "283" gives 282 and 283. The LF after a CR
    // adds nothing, because inNumber is already false.
    for (LPCWSTR c = list;; ++c) {
        if (*c >= u'0' && *c <= u'9') {
            // Growth stops once the value passes INT32_MAX, so the 64-bit sum cannot overflow
            // however many digits follow; such a number is then left out instead of being wrapped.
            if (value <= INT32_MAX) value = value * 10 + (*c - u'0');
            inNumber = true;
            continue;
        }
        if (inNumber && value <= INT32_MAX) {
            const auto number = static_cast<int32_t>(value);
            numbers->Append(&number);
        }
        value = 0;
        inNumber = false;
        if (*c == 0) break;
    }
}

bool CLibraryPicture::bGetResolution(int32_t* x, int32_t* y) {
    if (m_pFacade == nullptr || x == nullptr || y == nullptr) return false;
    int32_t ownX = 0;
    int32_t ownY = 0;
    double dpiX = 0.0;
    double dpiY = 0.0;
    // The image's own resolution is used only when both directions are positive; otherwise both
    // come from the tags, never one from each source.
    if (m_pFacade->bGetResolution(&ownX, &ownY) && ownX > 0 && ownY > 0) {
        dpiX = ownX;
        dpiY = ownY;
    } else {
        // The EXIF resolution tags, as doubles.
        constexpr int32_t kTagXResolution = 282;
        constexpr int32_t kTagYResolution = 283;
        CVMValue valueX;
        CVMValue valueY;
        // nGetDouble answers 0 for success, so anything else counts as an unusable tag. The
        // outputs are not written on failure.
        if (!bGetProperty(kTagXResolution, &valueX) || !bGetProperty(kTagYResolution, &valueY) ||
            valueX.nGetDouble(&dpiX) != 0 || valueY.nGetDouble(&dpiY) != 0) {
            return false;
        }
    }
    // Written as a negated comparison so that a NaN from a tag is refused along with zero and
    // negative values. Below, 25.4 / dpi is the millimetres per pixel: 960 pixels at 96 dpi come
    // to about 254000, or 254 mm.
    if (!(dpiX > 0.0) || !(dpiY > 0.0)) return false;
    *x = static_cast<int32_t>(25.4 / dpiX * nGetWidth() * 1000);
    *y = static_cast<int32_t>(25.4 / dpiY * nGetHeight() * 1000);
    return true;
}

// ---- Pixels and copies

void CLibraryPicture::MakePixelsStraight() {
    CDibImage* image = pGetDibImage();
    if (image == nullptr) return;
    StraightenDibData(image->pGetDibData());
    // The device bitmap may still show the premultiplied rows, so it goes after they have been
    // changed, not before.
    image->DropDeviceBitmap();
}

IPixelLock* CLibraryPicture::pLockPixels(int32_t rowOrder, int32_t access) {
    if (m_pFacade == nullptr) return nullptr;
    CImagePixelView view;
    // A negative height is valid and marks rows stored top first, so only zero is refused: -480
    // means 480 rows, top row first.
    if (!m_pFacade->bGetPixelBuffer(&view) || view.pBits == nullptr || view.nWidth <= 0 ||
        view.nHeight == 0 || view.nStride <= 0) {
        return nullptr;
    }
    const bool topFirst = view.nHeight < 0;
    const int32_t height = topFirst ? -view.nHeight : view.nHeight;
    CDibImage* image = pGetDibImage();
    // Whoever locks the pixels reads and edits straight colours; drawing premultiplies them
    // again.
    MakePixelsStraight();
    // The fourth byte is alpha only for images that have it (a 32-bit BMP's is reserved).
    const bool alpha = view.nBitsPerPixel == 32 && (image == nullptr || image->bHasAlphaChannel());
    // The lock is given view.pBits, which was read before MakePixelsStraight ran, so straightening
    // has to keep changing the rows in place. Null also comes back when memory runs out.
    return new (std::nothrow) CLibraryPixelLock(
        this, image, view.pBits, view.nStride, view.nWidth, height, view.nBitsPerPixel, alpha,
        bRowsNeedFlip(rowOrder, topFirst), (access & 1) != 0);
}

CBitmapEffects* CLibraryPicture::pCreateBitmapEffects(const int32_t*, int32_t, void*) {
    // Callers must expect null here; bHasSomeAlpha, for one, takes it to mean that the pixels
    // cannot be read.
    if (m_pFacade == nullptr || bIsVectorType(m_pFacade->nGetTypeId())) return nullptr;
    if (m_pFacade->nGetBitsPerPixel() < 24) return nullptr;
    return pNewBitmapEffects(this);
}

CPicture* CLibraryPicture::pToBitmapPicture(IDrawContext*, const SIZE*, int32_t mode, int32_t) {
    // Vector images are rendered through a drawing context; the library has none yet.
    if (m_pFacade == nullptr || bIsVectorType(m_pFacade->nGetTypeId())) return nullptr;
    const int32_t bits = m_pFacade->nGetBitsPerPixel();
    // An 8-bit image becomes 24 bits in modes 0 and 1 and 32 bits in mode 2; a 32-bit image drops
    // to 24 only in mode 1.
    const int32_t wanted = mode == 1 || (mode == 0 && bits < 32) ? 24 : 32;
    std::unique_ptr<CLibraryPicture, PictureRelease> copy(new (std::nothrow)
                                                              CLibraryPicture(pGetOwner()));
    if (!copy) return nullptr;
    // A new picture starts with a count of 0, so this makes the reference that the smart pointer
    // gives up on every early return.
    copy->AddRef();
    // Comparing four characters takes in the closing zero, so only the exact name matches. Icons
    // are duplicated at their own depth, whatever was wanted.
    if (wanted != bits && std::char_traits<char16_t>::compare(pGetFormatName(), u"ICO", 4) != 0) {
        CDibImage* converted = pNewDibImageAtDepth(pGetDibImage(), static_cast<uint16_t>(wanted));
        if (converted == nullptr) return nullptr;
        // TakeImage uses up the reference to the converted image. The duplicate below is released
        // here instead, because bSetFromImageFacade adds a reference of its own.
        copy->TakeImage(converted);
    } else {
        IImageFacade* duplicate = m_pFacade->pDuplicateInterface();
        if (duplicate == nullptr) return nullptr;
        copy->bSetFromImageFacade(duplicate);
        duplicate->Release();
    }
    copy->SetScale(dGetScale());
    // The caller receives the copy's single reference and has to release it.
    return copy.release();
}

CPicture* CLibraryPicture::pRenderToBitmap(int32_t flags) {
    const SIZE size{nGetWidth(), nGetHeight()};
    // Depths up to 24 ask for mode 1 and so 24 bits, while 32 asks for mode 2 and keeps 32. An
    // empty picture has depth 0 and gets null back.
    return pToBitmapPicture(nullptr, &size, nGetBitsPerPixel(0) < 25 ? 1 : 2, flags);
}

CPicture* CLibraryPicture::pGetBitmap(int32_t flags) {
    return pRenderToBitmap(flags);
}
