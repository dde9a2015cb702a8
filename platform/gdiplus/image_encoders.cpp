/*
 * Turns bitmap frames into encoded image bytes and delivers them to a file or a stream. A static
 * table ties codec CLSIDs to an EncoderKind; FindEncoder searches it, and Encode switches on the
 * kind to reach the writer for that format. SnapshotFrame copies a bitmap into a FrameData, the
 * form EncodeInput carries as pages, so the writers never touch the bitmap itself. Encode fills a
 * memory buffer and WriteTarget takes such a finished buffer, so an encoding error can be noticed
 * before a target is opened.
 */
#include "platform/gdiplus/image_encoders.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "platform/gdiplus/image_encoders/frame_encoders.h"
#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

namespace {

// Only `last` tells the codecs apart: EncoderClsid(1) starts with 0x557cf401. Keep it below 0x400,
// or the OR merges with bits that are already set.
constexpr CLSID EncoderClsid(DWORD last) {
    return CLSID{
        0x557cf400 | last, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
}

// Signature and mask arrays run in parallel; 0xFF makes all bits of the matching signature byte
// count. They need static storage because ImageCodecInfo keeps bare pointers to them.
constexpr BYTE kBmpSig[] = {'B', 'M'}, kBmpMask[] = {0xFF, 0xFF};
constexpr BYTE kJpegSig[] = {0xFF, 0xD8}, kJpegMask[] = {0xFF, 0xFF};
// Two six-byte patterns laid end to end, which is why the table passes count 2 and size 6 for
// these 12 bytes.
constexpr BYTE kGifSig[] = {'G', 'I', 'F', '8', '9', 'a', 'G', 'I', 'F', '8', '7', 'a'};
constexpr BYTE kGifMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr BYTE kTiffSig[] = {'I', 'I', 0x2A, 0x00, 'M', 'M', 0x00, 0x2A};
constexpr BYTE kTiffMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr BYTE kPngSig[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr BYTE kPngMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr DWORD kFlags = ImageCodecFlagsEncoder | ImageCodecFlagsDecoder |
                         ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;

// The struct is filled by position, so the order here must follow its declaration. `sig` and
// `mask` must each hold sigCount * sigSize bytes; nothing checks that.
ImageCodecInfo Info(const CLSID& clsid, const GUID& format, const WCHAR* name,
                    const WCHAR* description, const WCHAR* extensions, const WCHAR* mime,
                    DWORD sigCount, DWORD sigSize, const BYTE* sig, const BYTE* mask) {
    return ImageCodecInfo{clsid,  format, name,     u"",     description, extensions, mime,
                          kFlags, 1,      sigCount, sigSize, sig,         mask};
}

}  // namespace

// Built on the first call and not changed afterwards, so pointers to its entries stay valid for
// callers of FindEncoder.
const std::vector<EncoderEntry>& Encoders() {
    static const std::vector<EncoderEntry> table = {
        {EncoderKind::Bmp, Info(EncoderClsid(0), ImageFormatBMP, u"Built-in BMP Codec", u"BMP",
                                u"*.BMP;*.DIB;*.RLE", u"image/bmp", 1, 2, kBmpSig, kBmpMask)},
        {EncoderKind::Jpeg,
         Info(EncoderClsid(1), ImageFormatJPEG, u"Built-in JPEG Codec", u"JPEG",
              u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg", 1, 2, kJpegSig, kJpegMask)},
        {EncoderKind::Gif, Info(EncoderClsid(2), ImageFormatGIF, u"Built-in GIF Codec", u"GIF",
                                u"*.GIF", u"image/gif", 2, 6, kGifSig, kGifMask)},
        {EncoderKind::Tiff, Info(EncoderClsid(5), ImageFormatTIFF, u"Built-in TIFF Codec", u"TIFF",
                                 u"*.TIF;*.TIFF", u"image/tiff", 2, 4, kTiffSig, kTiffMask)},
        {EncoderKind::Png, Info(EncoderClsid(6), ImageFormatPNG, u"Built-in PNG Codec", u"PNG",
                                u"*.PNG", u"image/png", 1, 8, kPngSig, kPngMask)},
    };
    return table;
}

const EncoderEntry* FindEncoder(const CLSID& clsid) {
    for (const EncoderEntry& e : Encoders()) {
        if (e.info.Clsid == clsid) return &e;
    }
    return nullptr;
}

// A null list keeps the defaults. Entries are applied in order: a later quality replaces an
// earlier one, while save flags add up. Settings from entries before a rejected one remain set.
GpStatus ReadEncoderParameters(const EncoderParameters* parameters, EncoderSettings& settings) {
    if (parameters == nullptr) return Ok;
    for (UINT i = 0; i < parameters->Count; ++i) {
        const EncoderParameter& p = parameters->Parameter[i];
        // Checked before the Guid is looked at, so even a parameter that would be ignored must
        // carry a value.
        if (p.NumberOfValues < 1 || p.Value == nullptr) return InvalidParameter;
        if (p.Guid == EncoderQuality) {
            if (p.Type != EncoderParameterValueTypeLong) return InvalidParameter;
            const ULONG q = *static_cast<const ULONG*>(p.Value);
            // ULONG is unsigned, so the upper bound alone limits the range to 0 to 100.
            if (q > 100) return InvalidParameter;
            settings.quality = static_cast<int>(q);
        } else if (p.Guid == EncoderSaveFlag) {
            if (p.Type != EncoderParameterValueTypeLong) return InvalidParameter;
            switch (*static_cast<const ULONG*>(p.Value)) {
                case EncoderValueMultiFrame:
                    settings.multiFrame = true;
                    break;
                case EncoderValueFlush:
                    settings.flush = true;
                    break;
                case EncoderValueFrameDimensionPage:
                    settings.framePage = true;
                    break;
                case EncoderValueLastFrame:
                    settings.lastFrame = true;
                    break;
                default:
                    return InvalidParameter;
            }
        }
        // Other parameters (compression, colour depth) leave each encoder's defaults.
    }
    return Ok;
}

GpStatus SnapshotFrame(const BitmapImpl& b, FrameData& frame) {
    if (b.lock.active) return WrongState;
    // Bytes that hold pixels, without row padding: 10 pixels at 1 bit give (10 + 7) / 8 = 2.
    const int64_t rowBytes = (int64_t{b.width} * BitsPerPixel(b.format) + 7) / 8;
    try {
        frame.pixels.resize(static_cast<size_t>(DefaultStride(b.width, b.format) * b.height));
        frame.palette = b.palette;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    frame.width = b.width;
    frame.height = b.height;
    frame.format = b.format;
    frame.stride = static_cast<INT>(DefaultStride(b.width, b.format));
    frame.paletteFlags = b.paletteFlags;
    for (int y = 0; y < b.height; ++y) {
        // Source rows are found through Row(y) and target rows through the frame's own stride, so
        // the two layouts may differ.
        std::memcpy(frame.pixels.data() + static_cast<size_t>(y) * frame.stride, b.Row(y),
                    static_cast<size_t>(rowBytes));
    }
    return Ok;
}

GpStatus Encode(EncoderKind kind, const EncodeInput& input, std::vector<uint8_t>& out) {
    // Four of the five writers call pages.front() without a check of their own.
    if (input.pages.empty()) return InvalidParameter;
    try {
        switch (kind) {
            case EncoderKind::Bmp:
                return EncodeBmp(input, out);
            case EncoderKind::Jpeg:
                return EncodeJpeg(input, out);
            case EncoderKind::Gif:
                return EncodeGif(input, out);
            case EncoderKind::Tiff:
                return EncodeTiff(input, out);
            case EncoderKind::Png:
                return EncodePng(input, out);
        }
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    return InvalidParameter;
}

GpStatus WriteTarget(const SaveTarget& target, const std::vector<uint8_t>& bytes) {
    // An empty path selects the stream, which must then be set, as it is used without a null
    // check.
    if (target.path.empty()) {
        IStream* stream = target.stream.get();
        ULONG written = 0;
        const HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        // A short write counts as a failure even when the HRESULT reports success.
        return hr >= 0 && written == bytes.size() ? Ok : Win32Error;
    }
    // A whole new file through a temporary beside it: a longer old file keeps no tail, a
    // failed save leaves the old file as it was.
    const std::string temporary = target.path + ".qx-save-" + std::to_string(::getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return Win32Error;
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Closed by hand before the test, because buffered bytes may fail to reach the disk only
        // at this point.
        file.close();
        if (!file) {
            std::remove(temporary.c_str());
            return Win32Error;
        }
    }
    // The temporary shares the target's directory, so the rename stays within one file system and
    // replaces the old file in one step.
    if (std::rename(temporary.c_str(), target.path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Win32Error;
    }
    return Ok;
}

}  // namespace qx::gdip
