// Saving GDI+ pictures through GDI+'s encoders.
#include <memory>
#include <string>
#include <vector>

#include "draw/model/image_draw_params.h"
#include "foundation/com_stream.h"
#include "foundation/replacing_file.h"
#include "foundation/stream_holder.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/save_options.h"
#include "platform/gdiplus/gdiplus_codec_types.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/files.h"

namespace {

const char16_t* pMimeOfFormat(int32_t format) {
    switch (format) {
        case kSaveFormatBmp:
            return u"image/bmp";
        case kSaveFormatPng:
        case kSaveFormatNone:
            return u"image/png";
        case kSaveFormatJpeg:
            return u"image/jpeg";
        case kSaveFormatGif:
            return u"image/gif";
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
    EncoderParameters parameters;
    ULONG nValue;
    STOneParameter(const GUID& guid, ULONG value) : parameters{}, nValue(value) {
        parameters.Count = 1;
        parameters.Parameter[0] = {guid, 1, EncoderParameterValueTypeLong, &nValue};
    }
    STOneParameter(const STOneParameter&) = delete;
    STOneParameter& operator=(const STOneParameter&) = delete;
};

struct CImageDisposer {
    void operator()(GpImage* image) const {
        if (image != nullptr) GdipDisposeImage(image);
    }
};
using ImageHandle = std::unique_ptr<GpImage, CImageDisposer>;

int32_t nFormatOf(const CImageDrawParams* options) {
    const int32_t format = options != nullptr ? nGetSaveFormat(*options) : kSaveFormatPng;
    return format == kSaveFormatNone ? kSaveFormatPng : format;
}

}  // namespace

bool CGdiplusPicture::bSaveToFile(LPCWSTR name, const CImageDrawParams* options, CXError* error) {
    if (m_pImage == nullptr || name == nullptr) return false;
    const int32_t format = nFormatOf(options);
    if (format == kSaveFormatGif && nGetBitsPerPixel(0) > 8) {
        // Replaced whole once written: an older, longer file keeps no tail.
        CReplacingFile file;
        if (!file.bOpen(name, error)) return false;
        CImageDrawParams gif;
        SetSaveFormat(gif, kSaveFormatGif);
        gif.nTransparentColourSet = 1;
        return bSaveToStream(file.pGetStream(), &gif, error) && file.bCommit(error);
    }
    CLSID clsid{};
    if (nKeep(nFindEncoder(format, &clsid)) != Ok) return false;
    return nKeep(GdipSaveImageToFile(m_pImage, name, &clsid, nullptr)) == Ok;
}

bool CGdiplusPicture::bSaveToStream(CStreamHolder* stream, const CImageDrawParams* options,
                                    CXError* error) {
    if (m_pImage == nullptr || stream == nullptr || stream->pGetStream() == nullptr) return false;
    if (options != nullptr && options->pFrameList != nullptr) return false;
    const int32_t format = nFormatOf(options);
    const int32_t value = options != nullptr ? nGetSaveValue(*options) : -1;
    // GDI+ would write an indexed BMP at 32 bits: the library's writer reduces the colours.
    const bool indexedBmp = format == kSaveFormatBmp && (value == 1 || value == 4 || value == 8) &&
                            value != nGetBitsPerPixel(0);
    if (options != nullptr &&
        ((format == kSaveFormatGif && nGetBitsPerPixel(0) > 8) ||
         (format == kSaveFormatJpeg && (nGetSaveJpegFlags(*options) & 8)) || indexedBmp))
        return bSaveThroughLibrary(stream, *options, error);
    GpImage* source = m_pImage;
    ImageHandle converted;
    if (format == kSaveFormatBmp && value != -1 && value != nGetBitsPerPixel(0)) {
        ImageType type = ImageTypeUnknown;
        GdipGetImageType(m_pImage, &type);
        GpImage* copy = nullptr;
        if (type == ImageTypeMetafile) {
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
    }
    CLSID clsid{};
    if (nKeep(nFindEncoder(format, &clsid)) != Ok) return false;
    const STOneParameter quality(EncoderQuality, static_cast<ULONG>(value < 0 ? 80 : value));
    const EncoderParameters* parameters =
        format == kSaveFormatJpeg && value >= 0 ? &quality.parameters : nullptr;
    CXComStream* wrapper = CXComStream::pCreate(stream->pGetStream());
    if (wrapper == nullptr) return false;
    const Status status = nKeep(GdipSaveImageToStream(source, wrapper, &clsid, parameters));
    wrapper->Release();
    return status == Ok;
}

bool CGdiplusPicture::bSaveFilesAsPages(LPCWSTR names, LPCWSTR output, int32_t format,
                                        CXError* error) {
    if (names == nullptr || output == nullptr) return false;
    std::vector<std::u16string> files;
    std::u16string current;
    for (const char16_t* at = names;; ++at) {
        if (*at == u'\t' || *at == 0) {
            files.push_back(current);
            current.clear();
            if (*at == 0) break;
        } else {
            current += *at;
        }
    }
    if (files.empty() || files[0].empty() || !bLoadFromFile(files[0].c_str(), 0, error))
        return false;
    CLSID clsid{};
    if (nKeep(nFindEncoder(format == kSaveFormatNone ? kSaveFormatPng : format, &clsid)) != Ok)
        return false;
    const STOneParameter multiFrame(EncoderSaveFlag, EncoderValueMultiFrame);
    if (nKeep(GdipSaveImageToFile(m_pImage, output, &clsid, &multiFrame.parameters)) != Ok)
        return false;
    bool pagesAdded = true;
    const STOneParameter page(EncoderSaveFlag, EncoderValueFrameDimensionPage);
    for (size_t i = 1; i < files.size() && pagesAdded; ++i) {
        CGdiplusPicture next(nullptr);
        pagesAdded = next.bLoadFromFile(files[i].c_str(), 0, error) &&
                     nKeep(GdipSaveAddImage(m_pImage, next.m_pImage, &page.parameters)) == Ok;
    }
    // The file is closed whatever happened; an unfinished one is not left behind.
    const STOneParameter flush(EncoderSaveFlag, EncoderValueFlush);
    const bool closed = nKeep(GdipSaveAdd(m_pImage, &flush.parameters)) == Ok;
    if (pagesAdded && closed) return true;
    DeleteFileW(output);
    return false;
}
