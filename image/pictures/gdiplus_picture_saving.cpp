// Saving GDI+ pictures: through GDI+'s encoders, page by page for frame lists, and through the
// image library's writers for GIF above 8 bits and JPEG when the options ask for it.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/frame_list.h"
#include "draw/model/draw_params.h"
#include "draw/picture_factories.h"
#include "foundation/com_stream.h"
#include "foundation/replacing_file.h"
#include "foundation/stream_holder.h"
#include "image/image_facade.h"
#include "image/library/external_image_libraries.h"
#include "image/library/image_library.h"
#include "image/library/image_saving.h"
#include "image/pictures/codec_save_params.h"
#include "image/pictures/frame_pages.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/save_options.h"
#include "platform/gdiplus/gdiplus_codec_types.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"

namespace {

// Writes the picture through a GDI+ encoder found by MIME type, or through the image library where
// the format and options call for it. bSaveToStream hands a frame list to bSavePage and other
// saves to bSaveOnce, which converts the image or diverts to bSaveThroughLibrary first. Between
// pages the frame list's value holds an STMultiFrameSave pointer: the first page makes it, later
// ones add to its image, and the last flushes and deletes it, so pages must come in order.
// bSaveFilesAsPages runs the same sequence over files in one call.
const char16_t* pMimeOfFormat(int32_t format) {
    switch (format) {
        case kSaveFormatBmp:
            return u"image/bmp";
        case kSaveFormatPng:
        // No format counts as PNG, as it does in nFormatOf.
        case kSaveFormatNone:
            return u"image/png";
        case kSaveFormatJpeg:
            return u"image/jpeg";
        case kSaveFormatGif:
            return u"image/gif";
        // A MIME type here does not promise an encoder: nFindEncoder answers FileNotFound when
        // GDI+ lists none for it.
        case kSaveFormatIco:
            return u"image/ico";
        case kSaveFormatTiff:
            return u"image/tiff";
        case kSaveFormatWebp:
            return u"image/webp";
        default:
            return nullptr;
    }
}

// The class id of the first encoder of exactly that MIME type.
Status nFindEncoder(int32_t format, CLSID* clsid) {
    const char16_t* mime = pMimeOfFormat(format);
    if (mime == nullptr) return FileNotFound;
    UINT count = 0, size = 0;
    if (const Status status = GdipGetImageEncodersSize(&count, &size); status != Ok) return status;
    // GDI+ wants one block for the records and the strings they point to. Whole 64-bit words keep
    // the pointers in it aligned: 1041 bytes take 131 words. The MIME strings die with the block,
    // but the class id is copied out.
    std::vector<uint64_t> block((size + 7) / 8);
    auto* encoders = reinterpret_cast<ImageCodecInfo*>(block.data());
    if (size == 0 || GdipGetImageEncoders(count, size, encoders) != Ok) return FileNotFound;
    for (UINT i = 0; i < count; ++i) {
        const auto* type = reinterpret_cast<const char16_t*>(encoders[i].MimeType);
        if (type != nullptr && std::u16string_view(type) == mime) {
            *clsid = encoders[i].Clsid;
            return Ok;
        }
    }
    return FileNotFound;
}

// One long-valued encoder parameter.
struct STOneParameter {
    // GDI+ reads the value through a pointer, so this object must outlive the call that uses its
    // parameters.
    EncoderParameters parameters;
    ULONG nValue;
    STOneParameter(const GUID& guid, ULONG value) : parameters{}, nValue(value) {
        parameters.Count = 1;
        // The pointer leads back into this same object.
        parameters.Parameter[0] = {guid, 1, EncoderParameterValueTypeLong, &nValue};
    }
    // A copy would still point at the value of the object it was copied from, so copying is
    // barred.
    STOneParameter(const STOneParameter&) = delete;
    STOneParameter& operator=(const STOneParameter&) = delete;
};

struct CImageDisposer {
    void operator()(GpImage* image) const {
        if (image != nullptr) GdipDisposeImage(image);
    }
};
using ImageHandle = std::unique_ptr<GpImage, CImageDisposer>;

struct CCountedRelease {
    template <typename T>
    void operator()(T* object) const {
        if (object != nullptr) object->Release();
    }
};

// Missing options and an unset format both end as PNG, so callers can compare with real formats
// only.
int32_t nFormatOf(const CImageDrawParams* options) {
    const int32_t format = options != nullptr ? nGetSaveFormat(*options) : kSaveFormatPng;
    return format == kSaveFormatNone ? kSaveFormatPng : format;
}

// If the query fails, the type stays unknown and the image is treated as no metafile.
bool bIsMetafile(GpImage* image) {
    ImageType type = ImageTypeUnknown;
    GdipGetImageType(image, &type);
    return type == ImageTypeMetafile;
}

// The image drawn at its own size, in pixels, into a new 32-bit ARGB bitmap with every colour
// made grey (0.3 R + 0.59 G + 0.11 B); null when GDI+ refuses.
GpImage* pGreyCopy(GpImage* image, INT width, INT height) {
    GpBitmap* grey = nullptr;
    if (width <= 0 || height <= 0 ||
        GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &grey) != Ok)
        return nullptr;
    // From here each early return disposes the new bitmap.
    ImageHandle owned(grey);
    GpImageAttributes* attributes = nullptr;
    if (GdipCreateImageAttributes(&attributes) != Ok) return nullptr;
    ColorMatrix matrix{};
    // Rows are input channels and columns are output channels, so the three outputs get the same
    // sum. A pure red of 200 becomes 60, 60, 60, and since the weights add up to 1, white stays
    // white.
    for (int column = 0; column < 3; ++column) {
        matrix.m[0][column] = 0.3f;
        matrix.m[1][column] = 0.59f;
        matrix.m[2][column] = 0.11f;
    }
    // Alpha passes through unchanged.
    matrix.m[3][3] = 1;
    matrix.m[4][4] = 1;
    GpGraphics* graphics = nullptr;
    // The chain stops at the first failure, which can leave graphics null. That is why the cleanup
    // tests it while the attributes are disposed regardless.
    const bool drawn =
        GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, TRUE, &matrix,
                                          nullptr, ColorMatrixFlagsDefault) == Ok &&
        GdipGetImageGraphicsContext(grey, &graphics) == Ok &&
        GdipDrawImageRectRectI(graphics, image, 0, 0, width, height, 0, 0, width, height, UnitPixel,
                               attributes, nullptr, nullptr) == Ok;
    if (graphics != nullptr) GdipDeleteGraphics(graphics);
    GdipDisposeImageAttributes(attributes);
    // The caller gets ownership only of a finished drawing.
    return drawn ? owned.release() : nullptr;
}

}  // namespace

// A multi-page save between its pages: the image that took the first page and the stream
// the pages go to. A converted copy encoded in place of the picture's image is owned here, so
// that the later pages never add to a disposed image.
struct STMultiFrameSave {
    // Either the first page's own image, which is not owned here and must then stay loaded until
    // the last page, or the image in ownedImage.
    GpImage* pImage = nullptr;
    ImageHandle ownedImage;
    // Holds the one reference made in bSaveOnce, given back by the destructor.
    CXComStream* pStream = nullptr;

    STMultiFrameSave() = default;
    STMultiFrameSave(const STMultiFrameSave&) = delete;
    STMultiFrameSave& operator=(const STMultiFrameSave&) = delete;
    ~STMultiFrameSave() {
        if (pStream != nullptr) pStream->Release();
    }
};

bool CGdiplusPicture::bSaveToFile(LPCWSTR name, const CImageDrawParams* options, CXError* error) {
    if (m_pImage == nullptr || name == nullptr) return false;
    const int32_t format = nFormatOf(options);
    // The library's GIF route needs a stream, so this case goes through bSaveToStream, which ends
    // in bSaveThroughLibrary because of the depth above 8 bits.
    if (format == kSaveFormatGif && nGetBitsPerPixel(0) > 8) {
        // Written whole under a temporary name, so that an older longer file keeps no tail and
        // a failed save leaves no half-made file.
        CReplacingFile file;
        if (!file.bOpen(name, error)) return false;
        CImageDrawParams gif;
        SetSaveFormat(gif, kSaveFormatGif);
        gif.nTransparentColourSet = 1;
        // The commit is reached only after a successful save.
        return bSaveToStream(file.pGetStream(), &gif, error) && file.bCommit(error);
    }
    CLSID clsid{};
    if (nKeep(nFindEncoder(format, &clsid)) != Ok) return false;
    // The encoder gets no parameters, so GDI+ uses its defaults for quality and the like.
    return nKeep(GdipSaveImageToFile(m_pImage, name, &clsid, nullptr)) == Ok;
}

bool CGdiplusPicture::bSaveToStream(CStreamHolder* stream, const CImageDrawParams* options,
                                    CXError* error) {
    if (options != nullptr && options->pFrameList != nullptr)
        return bSavePage(stream, *options, error);
    // A single save needs no later pages: the record goes at return, and with it the stream
    // wrapper and a converted image.
    std::unique_ptr<STMultiFrameSave> record;
    return bSaveOnce(stream, options, false, &record, error);
}

// Encodes one image and reports whether GDI+ accepted it. The record is filled once GDI+ has been
// called, even if it refused. It stays empty on the library route and on earlier failures, so
// callers must test it.
bool CGdiplusPicture::bSaveOnce(CStreamHolder* stream, const CImageDrawParams* options,
                                bool firstPage, std::unique_ptr<STMultiFrameSave>* record,
                                CXError* error) {
    if (m_pImage == nullptr || stream == nullptr || stream->pGetStream() == nullptr) return false;
    const int32_t format = nFormatOf(options);
    // The meaning of the value depends on the format: bits per pixel for BMP, quality for JPEG. A
    // negative quality means none was chosen, and -1 leaves a BMP at its depth.
    const int32_t value = options != nullptr ? nGetSaveValue(*options) : -1;
    const uint32_t flags = options != nullptr ? nGetSaveJpegFlags(*options) : 0;
    // GDI+ would write an indexed BMP at 32 bits: the library's writer reduces the colours.
    const bool indexedBmp = format == kSaveFormatBmp && (value == 1 || value == 4 || value == 8) &&
                            value != nGetBitsPerPixel(0);
    // GDI+'s PNG encoder knows no colour key: the library's writer applies it to pictures
    // without alpha of their own (a palette's alpha included, which GDI+ keeps instead).
    UINT imageFlags = 0;
    const bool keyedPng = format == kSaveFormatPng && options != nullptr &&
                          options->nTransparentColourSet != 0 &&
                          nKeep(GdipGetImageFlags(m_pImage, &imageFlags)) == Ok &&
                          (imageFlags & ImageFlagsHasAlpha) == 0;
    if ((format == kSaveFormatGif && nGetBitsPerPixel(0) > 8) ||
        (format == kSaveFormatJpeg && (flags & kSaveJpegThroughLibrary) != 0) || indexedBmp ||
        keyedPng)
        return bSaveThroughLibrary(stream, options, error);
    // What gets encoded: the picture's own image, or a copy that converted owns.
    GpImage* source = m_pImage;
    ImageHandle converted;
    // Depths 1, 4 and 8 that differ from the picture's have already left for the library. Of the
    // rest, 24 and 0 give a 24-bit copy and others 32 bits: a 32-bit picture saved with value 24
    // is cloned at 24.
    if (format == kSaveFormatBmp && value != -1 && value != nGetBitsPerPixel(0)) {
        GpImage* copy = nullptr;
        // A metafile is not a GpBitmap, so the cast in the other branch would not hold for it. It
        // is cloned as it is.
        if (bIsMetafile(m_pImage)) {
            nKeep(GdipCloneImage(m_pImage, &copy));
        } else {
            const PixelFormat target =
                value == 24 || value == 0 ? PixelFormat24bppRGB : PixelFormat32bppRGB;
            GpBitmap* bitmap = nullptr;
            nKeep(GdipCloneBitmapAreaI(0, 0, nGetWidth(), nGetHeight(), target,
                                       static_cast<GpBitmap*>(m_pImage), &bitmap));
            copy = bitmap;
        }
        if (copy == nullptr) return false;
        converted.reset(copy);
        source = copy;
    } else if (format == kSaveFormatJpeg && (flags & kSaveJpegGrey) != 0 &&
               !bIsMetafile(m_pImage)) {
        // A failed grey copy fails the save, so a colour image is not written in its place.
        converted.reset(pGreyCopy(m_pImage, nGetWidth(), nGetHeight()));
        if (!converted) return false;
        source = converted.get();
    }
    CLSID clsid{};
    if (nKeep(nFindEncoder(format, &clsid)) != Ok) return false;
    // Both parameter objects are locals of the whole method, because the chosen pointer leads into
    // one of them during the save.
    const STOneParameter multiFrame(EncoderSaveFlag, EncoderValueMultiFrame);
    const STOneParameter quality(EncoderQuality, static_cast<ULONG>(value < 0 ? 0 : value));
    const EncoderParameters* parameters = nullptr;
    // There is room for one parameter, and on a first page the multi-frame flag takes it, leaving
    // no place for a JPEG quality.
    if (firstPage)
        parameters = &multiFrame.parameters;
    else if (format == kSaveFormatJpeg && value >= 0)
        parameters = &quality.parameters;
    CXComStream* wrapper = CXComStream::pCreate(stream->pGetStream());
    if (wrapper == nullptr) return false;
    const Status status = nKeep(GdipSaveImageToStream(source, wrapper, &clsid, parameters));
    // Made whatever the status, so that the wrapper and the converted image have an owner.
    auto* made = new (std::nothrow) STMultiFrameSave();
    if (made == nullptr) {
        wrapper->Release();
        return false;
    }
    made->pImage = source;
    // Moving the handle does not move the image, so pImage still points to it.
    made->ownedImage = std::move(converted);
    made->pStream = wrapper;
    record->reset(made);
    return status == Ok;
}

// Saves one page of a frame list per call. With three pages, the first opens the file with the
// multi-frame flag, the second is added, and the third is added and then flushes. In a list of one
// page, the same call opens and closes.
bool CGdiplusPicture::bSavePage(CStreamHolder* stream, const CImageDrawParams& options,
                                CXError* error) {
    CFrameList& list = *options.pFrameList;
    bool saved = false;
    // A record is made for the first page alone; its ownership passes to the list as an integer.
    if (bIsFirstSavedPage(list)) {
        std::unique_ptr<STMultiFrameSave> record;
        saved = bSaveOnce(stream, &options, true, &record, error);
        // Kept even when GDI+ refused the page: the later pages then fail in GDI+.
        if (record) list.SetValue(reinterpret_cast<intptr_t>(record.release()));
    } else if (auto* record = reinterpret_cast<STMultiFrameSave*>(list.nGetValue())) {
        // Later pages are added to the image that took the first page, not to this picture's
        // image, and go to the stream kept in the record.
        const STOneParameter page(EncoderSaveFlag, EncoderValueFrameDimensionPage);
        // A page without an image is reported as an invalid parameter, and the comma expression
        // makes the result false.
        saved = m_pImage != nullptr
                    ? nKeep(GdipSaveAddImage(record->pImage, m_pImage, &page.parameters)) == Ok
                    : (nKeep(InvalidParameter), false);
    }
    if (!bIsLastSavedPage(list)) return saved;
    // The last page closes the file, whatever happened to the pages before it.
    std::unique_ptr<STMultiFrameSave> record(reinterpret_cast<STMultiFrameSave*>(list.nGetValue()));
    // Cleared before the record is deleted at return, so the list never holds a dangling pointer.
    list.SetValue(0);
    if (!record) return false;
    const STOneParameter flush(EncoderSaveFlag, EncoderValueFlush);
    const bool closed = nKeep(GdipSaveAdd(record->pImage, &flush.parameters)) == Ok;
    // A good flush does not hide a failed last page.
    return saved && closed;
}

bool CGdiplusPicture::bSaveThroughLibrary(CStreamHolder* stream, const CImageDrawParams* options,
                                          CXError* error) {
    // A picture made without an owner (a snapshot of an owner-less surface) uses the main one;
    // outside the library's initialised period the codecs write (below).
    CImageLibrary* library = pGetOwner() != nullptr ? pGetOwner() : pGetMainImageLibrary();
    const SIZE size{nGetWidth(), nGetHeight()};
    CDrawServices services(library);
    std::unique_ptr<IDrawContext, CCountedRelease> context(
        services.pCreateBitmapContext(&size, 4, 2));
    // Drawing the picture into a 32-bit bitmap first gives a real bitmap to work on, which the
    // effects and the HBITMAP call below need.
    std::unique_ptr<CPicture, CCountedRelease> bitmap(pToBitmapPicture(context.get(), &size, 2, 0));
    GpImage* image = bitmap ? bitmap->pGetGdiplusImage() : nullptr;
    if (image == nullptr) return false;
    // Works on a copy, so the caller's options stay untouched; without options the defaults apply.
    CImageDrawParams chosen;
    if (options != nullptr) chosen.Assign(*options);
    // The transparent colour goes under the pixels: alpha up to the second byte of the alpha
    // word clear, the rest opaque over the colour, whose alpha is the word's low byte.
    const uint32_t key = chosen.transparentColour.nValue;
    // The key is 0x00BBGGRR and the effect takes 0xAARRGGBB, so red and blue change places: key
    // 0x00112233 with opacity 0xFF gives 0xFF332211.
    const uint32_t under = (uint32_t{chosen.nOpacity} << 24) | ((key & 0xFF) << 16) |
                           (key & 0xFF00) | ((key >> 16) & 0xFF);
    const int32_t underlay[] = {10};
    // Without an effects object the underlay is skipped and the save goes on.
    if (std::unique_ptr<CBitmapEffects, CCountedRelease> effects(
            bitmap->pCreateBitmapEffects(underlay, 1, nullptr));
        effects)
        effects->bUnderlayColor(under, 1, chosen.nFlag);
    HBITMAP handle = nullptr;
    if (nKeep(GdipCreateHBITMAPFromBitmap(static_cast<GpBitmap*>(image), &handle, 0xFFFF00FF)) !=
            Ok ||
        handle == nullptr)
        return false;
    // With no library at hand, a codec-backed picture writes the pixels instead.
    if (library == nullptr) {
        std::unique_ptr<CPicture, CCountedRelease> raster(
            pNewPictureFromBitmap(nullptr, handle, false));
        DeleteObject(handle);
        return raster && raster->bSaveToStream(stream, &chosen, error);
    }
    std::unique_ptr<CDrawParamsRef, CCountedRelease> defaults(library->pNewDrawParameters());
    IImageFacade* made = library->pImageFromBitmapAsBmp(handle, defaults.get());
    // Deleted before the result is tested, so the handle is freed on failure too.
    DeleteObject(handle);
    if (made == nullptr) return false;
    std::unique_ptr<IImageFacade, CCountedRelease> facade(made);
    const RECT whole{0, 0, size.cx, size.cy};
    facade->bSetDisplayRect(&whole);
    // GIF is the starting value; the call below gets the address and can replace it.
    int32_t codec = kSaveCodecGif;
    // Declared out here so that it lasts until the save is done, since the parameters travel as a
    // bare integer.
    STCodecParams storage;
    const intptr_t parameters = pCodecParamsFromSaveOptions(&chosen, &codec, &storage);
    return bSaveDrawableToStreamDefault(library, facade.get(), stream, codec, parameters, error);
}

// Takes names separated by tabs and makes each file a page of the output. The first file is loaded
// into this picture itself, replacing what it held, because GDI+ adds the further pages to that
// image.
bool CGdiplusPicture::bSaveFilesAsPages(LPCWSTR names, LPCWSTR output, int32_t format,
                                        CXError* error) {
    if (names == nullptr || output == nullptr) return false;
    std::vector<std::u16string> files;
    std::u16string current;
    for (const char16_t* at = names;; ++at) {
        // The final zero also ends a name, so "a" tab "b" gives two entries. A trailing tab gives
        // an empty last name, which goes to the loader like the others.
        if (*at == u'\t' || *at == 0) {
            files.push_back(current);
            current.clear();
            if (*at == 0) break;
        } else {
            current += *at;
        }
    }
    // An empty list of names still yields one empty entry, which is refused here.
    if (files.empty() || files[0].empty() || !bLoadFromFile(files[0].c_str(), 0, error))
        return false;
    CLSID clsid{};
    // The encoder is looked up before the output is created, so an unknown format leaves no file.
    if (nKeep(nFindEncoder(format == kSaveFormatNone ? kSaveFormatPng : format, &clsid)) != Ok)
        return false;
    const STOneParameter multiFrame(EncoderSaveFlag, EncoderValueMultiFrame);
    if (nKeep(GdipSaveImageToFile(m_pImage, output, &clsid, &multiFrame.parameters)) != Ok)
        return false;
    bool pagesAdded = true;
    const STOneParameter page(EncoderSaveFlag, EncoderValueFrameDimensionPage);
    // Each page has its own temporary picture, gone once the page is added. The loop ends at the
    // first failure.
    for (size_t i = 1; i < files.size() && pagesAdded; ++i) {
        CGdiplusPicture next(pGetOwner());
        pagesAdded = next.bLoadFromFile(files[i].c_str(), 0, error) &&
                     nKeep(GdipSaveAddImage(m_pImage, next.m_pImage, &page.parameters)) == Ok;
    }
    // The file is closed whatever happened; an unfinished one is not left behind.
    const STOneParameter flush(EncoderSaveFlag, EncoderValueFlush);
    // Flushed before the result is judged, because DeleteFileW needs the output closed.
    const bool closed = nKeep(GdipSaveAdd(m_pImage, &flush.parameters)) == Ok;
    if (pagesAdded && closed) return true;
    DeleteFileW(output);
    return false;
}
