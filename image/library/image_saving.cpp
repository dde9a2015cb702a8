#include "image/library/image_saving.h"

#include <cstring>
#include <vector>

#include "codecs/dib/packed_dib_layout.h"
#include "codecs/gif/gif_writer.h"
#include "codecs/jpeg/jpeg_writer.h"
#include "draw/codec_save_options.h"
#include "foundation/container_stream.h"
#include "foundation/mem_block.h"
#include "foundation/memory_stream.h"
#include "foundation/replacing_file.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "image/image.h"
#include "image/image_facade.h"
#include "image/library/global_dib_block.h"
#include "image/library/icon_writer.h"
#include "image/library/image_encoders.h"
#include "image/library/image_packed_dib.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

// The colour handed to the GIF writer when no transparency is asked for.
constexpr COLORREF kGifKeyColour = 0xFF00FF;

// The type id of PNG images.
constexpr int32_t kPngTypeId = 8;

// The BMP kinds that reduce the colours.
constexpr int32_t kBmpKindFourBits = 4;
constexpr int32_t kBmpKindEightBits = 8;

// The codecs a writer exists for. Icons are written by bSaveIcon from their records, not
// through a codec id: as a codec they answer like an unknown one, false, nothing written.
bool bIsBmpCodec(int32_t codec) {
    return codec == kSaveCodecBmp || codec == kSaveCodecBmpStream;
}

bool bIsJpegCodec(int32_t codec) {
    return codec == kSaveCodecJpegQuality || codec == kSaveCodecJpeg;
}

bool bIsGifCodec(int32_t codec) {
    return codec == kSaveCodecGif || codec == kSaveCodecGifTransparent;
}

bool bHasStreamWriter(int32_t codec) {
    return bIsBmpCodec(codec) || codec == kSaveCodecPng || bIsJpegCodec(codec) ||
           bIsGifCodec(codec);
}

bool bHasFileWriter(int32_t codec) {
    return codec == kSaveCodecBmp || codec == kSaveCodecPng || bIsJpegCodec(codec) ||
           bIsGifCodec(codec);
}

// Codec 3's word is the colour count; codec 100's a record with the transparent colour.
struct STGifTransparentOptions {
    int32_t nColours;
    COLORREF transparentColour;
};

bool bWriteDibAsGifCodec(HGLOBAL dib, CStreamHolder* stream, int32_t codec, intptr_t options) {
    // The colour reduction starts from 24 bits.
    const uint16_t bits = nDibBitCount(dib);
    if (bits == 16 || bits == 32) {
        CGlobalDibBlock converted(hPackedDibAt24Bits(dib));
        return converted.hGet() != nullptr &&
               bWriteDibAsGifCodec(converted.hGet(), stream, codec, options);
    }
    if (codec == kSaveCodecGif)
        return bWriteDibAsGif(dib, stream, static_cast<int32_t>(options), false, kGifKeyColour);
    if (options == 0) return false;
    const auto* record = reinterpret_cast<const STGifTransparentOptions*>(options);
    return bWriteDibAsGif(dib, stream, record->nColours, true, record->transparentColour);
}

// Codec 2's word is the quality; codec 101's a caller's record (none: the defaults).
bool bWriteDibAsJpegCodec(CImageLibrary* library, HGLOBAL dib, CStreamHolder* stream, int32_t codec,
                          intptr_t options, CXError* error) {
    if (codec == kSaveCodecJpegQuality) {
        STJpegSaveOptions record{};
        record.nQuality = static_cast<int32_t>(options);
        return bWriteDibAsJpeg(dib, stream, &record, library, error);
    }
    const STJpegSaveOptions defaults{};
    const auto* record =
        options != 0 ? reinterpret_cast<const STJpegSaveOptions*>(options) : &defaults;
    return bWriteDibAsJpeg(dib, stream, record, library, error);
}

// The caller's PNG record (or the defaults) with an alpha mode outside 0..1 taken as 0.
STPngSaveOptions PngOptions(intptr_t options) {
    STPngSaveOptions png{};
    if (options != 0) png = *reinterpret_cast<const STPngSaveOptions*>(options);
    if (png.nAlphaMode < 0 || png.nAlphaMode > 1) png.nAlphaMode = 0;
    return png;
}

// The depth a bitmap is converted at for the codec.
int BitmapDepthFor(int32_t codec, intptr_t options) {
    if (bIsBmpCodec(codec)) return static_cast<int32_t>(options);
    if (codec == kSaveCodecPng) {
        const STPngSaveOptions png = PngOptions(options);
        return png.nAlphaMode == 1 && png.bSourceHasAlpha != 0 ? 32 : 24;
    }
    return 24;
}

// PNG of a DIB; depths the writer does not take are converted to 24 bits first.
bool bWriteDibAsPngAnyDepth(CStreamHolder* stream, HGLOBAL dib, intptr_t options, CXError* error) {
    const STPngSaveOptions png = PngOptions(options);
    if (bIsPngWritableDib(dib)) return bWriteDibAsPng(stream, dib, &png, error);
    CGlobalDibBlock converted(hPackedDibAt24Bits(dib));
    return converted.hGet() != nullptr && bWriteDibAsPng(stream, converted.hGet(), &png, error);
}

// Deletes a GDI object at the end of a scope.
template <typename THandle>
class CGdiObject {
public:
    explicit CGdiObject(THandle object) : m_hObject(object) {}
    ~CGdiObject() {
        if (m_hObject != nullptr) DeleteObject(m_hObject);
    }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    THandle hGet() const { return m_hObject; }

private:
    THandle m_hObject;
};

// A memory DC compatible with the screen with a bitmap selected into it for the scope.
class CMemoryDc {
public:
    explicit CMemoryDc(HBITMAP bitmap) : m_hDc(CreateCompatibleDC(nullptr)) {
        if (m_hDc != nullptr) m_hOld = SelectObject(m_hDc, bitmap);
    }
    ~CMemoryDc() {
        if (m_hDc == nullptr) return;
        if (m_hOld != nullptr) SelectObject(m_hDc, m_hOld);
        DeleteDC(m_hDc);
    }
    CMemoryDc(const CMemoryDc&) = delete;
    CMemoryDc& operator=(const CMemoryDc&) = delete;
    HDC hGet() const { return m_hOld != nullptr ? m_hDc : nullptr; }

private:
    HDC m_hDc;
    HGDIOBJ m_hOld = nullptr;
};

RECT Moved(const RECT& rect, int32_t dx, int32_t dy) {
    return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// The drawable's rectangles moved so that its clip rectangle starts at (0, 0) for the scope;
// the display, clip and source rectangles are set back at its end.
class CMovedDrawable {
public:
    explicit CMovedDrawable(IImageFacade* drawable) : m_pDrawable(drawable) {
        drawable->GetDisplayRect(&m_display);
        drawable->GetClipRect(&m_clip);
        if (CImage* image = drawable->pGetImage()) m_source = image->rGetSourceRect();
        const RECT display = Moved(m_display, -m_clip.left, -m_clip.top);
        const RECT clip = Moved(m_clip, -m_clip.left, -m_clip.top);
        drawable->bSetDisplayRect(&display);
        drawable->SetClipRect(&clip);
    }
    ~CMovedDrawable() {
        m_pDrawable->bSetDisplayRect(&m_display);
        m_pDrawable->SetClipRect(&m_clip);
        if (m_pDrawable->pGetImage() != nullptr) m_pDrawable->SetSourceRect(&m_source);
    }
    CMovedDrawable(const CMovedDrawable&) = delete;
    CMovedDrawable& operator=(const CMovedDrawable&) = delete;

    RECT MovedDisplay() const { return Moved(m_display, -m_clip.left, -m_clip.top); }
    int32_t nWidth() const { return m_clip.right - m_clip.left; }
    int32_t nHeight() const { return m_clip.bottom - m_clip.top; }

private:
    IImageFacade* m_pDrawable;
    RECT m_display{};
    RECT m_clip{};
    RECT m_source{};
};

// The background a drawable is rendered on: the given one, or the transparent colour of the
// codec's options when they set one.
COLORREF BackgroundFor(int32_t codec, intptr_t options, COLORREF background) {
    if (codec == kSaveCodecPng && options != 0) {
        const STPngSaveOptions png = PngOptions(options);
        if (png.bTransparentColour != 0) return png.transparentColour;
    }
    return background;
}

// The drawable drawn on its background into a new 24-bit DIB section of its clip rectangle's
// size; null when it has no area or the section cannot be made. Its rectangles are as they
// were on return.
HBITMAP hRenderDrawable(IImageFacade* drawable, COLORREF background) {
    CMovedDrawable moved(drawable);
    const int32_t width = moved.nWidth();
    const int32_t height = moved.nHeight();
    if (width <= 0 || height <= 0) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr) return nullptr;
    bool drawn = false;
    {
        CMemoryDc dc(section);
        CGdiObject<HBRUSH> brush(CreateSolidBrush(background & 0xFFFFFF));
        if (dc.hGet() != nullptr && brush.hGet() != nullptr) {
            const RECT display = moved.MovedDisplay();
            FillRect(dc.hGet(), &display, brush.hGet());
            // Drawn opaque: the background stands for what is behind a transparent image.
            const int32_t enabled = drawable->nSetEnabled(0);
            drawable->Draw(dc.hGet());
            drawable->nSetEnabled(enabled);
            GdiFlush();
            drawn = true;
        }
    }
    if (!drawn) {
        DeleteObject(section);
        return nullptr;
    }
    return section;
}

}  // namespace

// ---- Packed DIBs

bool bSaveDibToStream(CImageLibrary* library, HGLOBAL dib, CStreamHolder* stream, int32_t codec,
                      intptr_t options, CXError* error) {
    if (dib == nullptr || stream == nullptr || !bHasStreamWriter(codec) || !bIsValidPackedDib(dib))
        return false;
    if (bIsJpegCodec(codec))
        return bWriteDibAsJpegCodec(library, dib, stream, codec, options, error);
    if (bIsGifCodec(codec)) return bWriteDibAsGifCodec(dib, stream, codec, options);
    if (bIsBmpCodec(codec)) {
        const auto kind = static_cast<int32_t>(options);
        const uint16_t bits = nDibBitCount(dib);
        // BMP files of 16 bits are not written, and the colour reductions start from 24 bits:
        // such pixels go at 24 bits first.
        const bool reduced = kind == kBmpKindFourBits || kind == kBmpKindEightBits;
        if (bits != 16 && !(reduced && bits == 32))
            return bWritePackedDibToBmpStream(dib, stream, kind, error);
        CGlobalDibBlock converted(hPackedDibAt24Bits(dib));
        return converted.hGet() != nullptr &&
               bWritePackedDibToBmpStream(converted.hGet(), stream, kind, error);
    }
    return bWriteDibAsPngAnyDepth(stream, dib, options, error);
}

bool bSaveDibToFile(CImageLibrary* library, HGLOBAL dib, LPCWSTR path, int32_t codec,
                    intptr_t options, CXError* error) {
    if (dib == nullptr || path == nullptr || !bHasFileWriter(codec)) return false;
    // A GIF file marks only an exact palette colour transparent.
    const uint16_t bits = nDibBitCount(dib);
    if (bIsGifCodec(codec) && (bits == 16 || bits == 32)) {
        CGlobalDibBlock converted(hPackedDibAt24Bits(dib));
        return converted.hGet() != nullptr &&
               bSaveDibToFile(library, converted.hGet(), path, codec, options, error);
    }
    if (codec == kSaveCodecGif)
        return bSaveDibAsGifFile(dib, path, static_cast<int32_t>(options), false, kGifKeyColour,
                                 error);
    if (codec == kSaveCodecGifTransparent) {
        if (options == 0) return false;
        const auto* record = reinterpret_cast<const STGifTransparentOptions*>(options);
        return bSaveDibAsGifFile(dib, path, record->nColours, true, record->transparentColour,
                                 error);
    }
    CXError local;
    CXError* report = error != nullptr ? error : &local;
    CReplacingFile file;
    if (!file.bOpen(path, report)) return false;
    if (!bSaveDibToStream(library, dib, file.pGetStream(), codec, options, report)) return false;
    return file.bCommit(report);
}

// ---- Bitmaps

bool bSaveBitmapToStream(CImageLibrary* library, HBITMAP bitmap, CStreamHolder* stream,
                         int32_t codec, intptr_t options, CXError* error) {
    if (bitmap == nullptr || stream == nullptr || !bHasStreamWriter(codec)) return false;
    CGlobalDibBlock dib(hBitmapToPackedDib(bitmap, BitmapDepthFor(codec, options)));
    return dib.hGet() != nullptr &&
           bSaveDibToStream(library, dib.hGet(), stream, codec, options, error);
}

// Every depth and PNG with alpha, DIB sections included, take the packed-DIB way, which
// writes BMP at 32 bits as well as PNG.
bool bSaveBitmapToFile(CImageLibrary* library, HBITMAP bitmap, LPCWSTR path, int32_t codec,
                       intptr_t options, CXError* error) {
    if (bitmap == nullptr || path == nullptr || !bHasFileWriter(codec)) return false;
    CGlobalDibBlock dib(hBitmapToPackedDib(bitmap, BitmapDepthFor(codec, options)));
    return dib.hGet() != nullptr &&
           bSaveDibToFile(library, dib.hGet(), path, codec, options, error);
}

// ---- Drawables

bool bSaveDrawableToStream(CImageLibrary* library, IImageFacade* drawable, CStreamHolder* stream,
                           int32_t codec, intptr_t options, CXError* error, COLORREF background) {
    if (drawable == nullptr || stream == nullptr || !bHasStreamWriter(codec)) return false;
    CGdiObject<HBITMAP> rendered(
        hRenderDrawable(drawable, BackgroundFor(codec, options, background)));
    if (rendered.hGet() == nullptr) return false;
    CGlobalDibBlock dib(hBitmapToPackedDib(rendered.hGet(), 0));
    return dib.hGet() != nullptr &&
           bSaveDibToStream(library, dib.hGet(), stream, codec, options, error);
}

bool bSaveDrawableToStreamDefault(CImageLibrary* library, IImageFacade* drawable,
                                  CStreamHolder* stream, int32_t codec, intptr_t options,
                                  CXError* error) {
    return bSaveDrawableToStream(library, drawable, stream, codec, options, error, kSaveWhite);
}

bool bSaveDrawableToFile(CImageLibrary* library, IImageFacade* drawable, LPCWSTR path,
                         int32_t codec, intptr_t options, CXError* error, COLORREF background) {
    if (drawable == nullptr || path == nullptr || !bHasFileWriter(codec)) return false;
    if (codec == kSaveCodecPng && drawable->nGetTypeId() == kPngTypeId) {
        // A PNG image as PNG: its own pixels and alpha, not a rendering on a background.
        CGlobalDibBlock own(hPackedDibFromImage(drawable));
        if (own.hGet() != nullptr) {
            STPngSaveOptions png = PngOptions(options);
            if (options == 0) png.nAlphaMode = 1;
            png.bSourceHasAlpha = drawable->bHasAlphaChannel() ? 1 : 0;
            return bSaveDibToFile(library, own.hGet(), path, codec,
                                  reinterpret_cast<intptr_t>(&png), error);
        }
    }
    CGdiObject<HBITMAP> rendered(
        hRenderDrawable(drawable, BackgroundFor(codec, options, background)));
    if (rendered.hGet() == nullptr) return false;
    // A rendering on a background has no alpha to keep: a 32-bit copy of it would be a
    // transparent PNG.
    STPngSaveOptions png{};
    if (codec == kSaveCodecPng) {
        png = PngOptions(options);
        png.bSourceHasAlpha = 0;
        options = reinterpret_cast<intptr_t>(&png);
    }
    return bSaveBitmapToFile(library, rendered.hGet(), path, codec, options, error);
}

bool bSaveDrawableToFileWhite(CImageLibrary* library, IImageFacade* drawable, LPCWSTR path,
                              int32_t codec, intptr_t options, CXError* error) {
    return bSaveDrawableToFile(library, drawable, path, codec, options, error, kSaveWhite);
}

bool bSaveDrawableToBuffer(CImageLibrary* library, IImageFacade* drawable, int32_t codec,
                           intptr_t options, CMemBlock* out, CXError* error) {
    if (out == nullptr) return false;
    CXMemoryStream* memory = pNewStream<CXMemoryStream>();
    if (memory == nullptr) return false;
    CStreamHolder holder;
    holder.Attach(memory);
    if (!holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr))
        return false;
    if (!bSaveDrawableToStreamDefault(library, drawable, &holder, codec, options, error))
        return false;
    const int64_t size = memory->nGetSize();
    const bool copied = size >= 0 && size <= INT32_MAX &&
                        out->Assign(memory->pGetData(), static_cast<int32_t>(size));
    holder.Close();
    return copied;
}

// ---- Raw pixels

bool bSaveRowsAsPng(CImageLibrary*, CStreamHolder* stream, int32_t codec, const uint8_t* bits,
                    int32_t width, int32_t height, bool alpha) {
    if (codec != kSaveCodecPng || stream == nullptr || bits == nullptr || width <= 0 || height <= 0)
        return false;
    return bWriteRowsAsPng(stream, bits, width, height, alpha);
}

bool bSavePixelsAsPng(CImageLibrary*, const CImagePixelView* pixels, CStreamHolder* stream,
                      int32_t codec, intptr_t, CXError* error) {
    if (codec != kSaveCodecPng || pixels == nullptr || stream == nullptr) return false;
    CXError local;
    return bWritePixelBufferAsPng(pixels, stream, error != nullptr ? error : &local);
}

// ---- VM data blocks

bool bSaveBitmapToDataBlock(CImageLibrary*, HBITMAP bitmap, IDataContainer* container,
                            LPCWSTR name1, LPCWSTR name2, CXError* error) {
    if (bitmap == nullptr || container == nullptr) return false;
    CGlobalDibBlock dib(hBitmapToPackedDib(bitmap, 24));
    CGlobalDibLock lock(dib.hGet());
    const uint64_t dibBytes = lock.nSize();
    if (dibBytes < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, lock.pData(), sizeof(header));
    uint32_t pixelOffset;
    switch (header.biBitCount) {
        case 1:
            pixelOffset = 62;
            break;
        case 4:
            pixelOffset = 118;
            break;
        case 8:
            pixelOffset = 1078;
            break;
        case 24:
            pixelOffset = 54;
            break;
        default:
            return false;
    }
    constexpr uint32_t kFileHeaderBytes = 14;
    const uint64_t fileBytes = uint64_t{pixelOffset} + header.biSizeImage;
    // The file image is cut from the DIB: never more than the DIB holds.
    if (fileBytes - kFileHeaderBytes > dibBytes || fileBytes > UINT32_MAX) return false;
    std::vector<uint8_t> file(fileBytes);
    const auto put32 = [&file](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(fileBytes));
    put32(6, 0);
    put32(10, pixelOffset);
    std::memcpy(file.data() + kFileHeaderBytes, lock.pData(), fileBytes - kFileHeaderBytes);

    CXContainerStream* block = pNewStream<CXContainerStream>(container, name1, name2);
    if (block == nullptr) return false;
    CStreamHolder holder;
    holder.Attach(block);
    if (!holder.bOpen(nullptr, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0,
                      nullptr)) {
        CXError* cause = holder.pGetError();
        if (error != nullptr && cause != nullptr && cause != error) error->CopyAll(*cause);
        return false;
    }
    uint32_t written = 0;
    const bool ok = holder.bWrite(file.data(), static_cast<uint32_t>(fileBytes), &written) &&
                    written == fileBytes;
    holder.Close();
    return ok;
}

// ---- Icons

bool bSaveIcon(CImageLibrary* library, const void* records, int32_t count, CStreamHolder* stream,
               intptr_t) {
    return bWriteIcon(library, records, count, stream);
}
