// Encoders and saving: single-frame saves to files and streams, and the multi-frame TIFF
// save that SaveAdd and SaveAddImage extend until a flush writes it.
#include <cstring>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/image_encoders.h"
#include "platform/gdiplus/startup.h"
#include "platform/win32/path_mapping.h"

using namespace qx::gdip;

namespace {

// Size of a string with its terminator, in bytes: three characters take 4 * sizeof(WCHAR). The
// text must not be null.
size_t WideBytes(const WCHAR* text) {
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return (n + 1) * sizeof(WCHAR);
}

// Space for one encoder in the caller's buffer: the record, five strings, and a pattern and a mask
// of SigCount * SigSize bytes each. GdipGetImageEncoders must copy exactly these pieces, or its
// writes no longer match the size that callers were told to allocate.
size_t EntryBytes(const ImageCodecInfo& info) {
    return sizeof(ImageCodecInfo) + WideBytes(info.CodecName) + WideBytes(info.DllName) +
           WideBytes(info.FormatDescription) + WideBytes(info.FilenameExtension) +
           WideBytes(info.MimeType) + 2 * size_t{info.SigCount} * info.SigSize;
}

// Common part of saving to a file and to a stream. It takes a snapshot of the current frame as the
// first page, then either encodes and writes it at once or, for a multi-frame save, parks
// everything in `b.saving` for GdipSaveAdd and GdipSaveAddImage. The caller has checked `image`
// and `clsid` for null.
GpStatus BeginSave(GpImage* image, SaveTarget target, const CLSID* clsid,
                   const EncoderParameters* parameters) {
    BitmapImpl& b = *Impl(image);
    const EncoderEntry* encoder = FindEncoder(*clsid);
    if (encoder == nullptr) return UnknownImageFormat;
    EncoderSettings settings;
    if (const GpStatus s = ReadEncoderParameters(parameters, settings); s != Ok) return s;
    EncodeInput input;
    input.dpiX = b.dpiX;
    input.dpiY = b.dpiY;
    input.quality = settings.quality;
    try {
        input.properties = b.properties;
        input.pages.emplace_back();
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    if (const GpStatus s = SnapshotFrame(b, input.pages.back()); s != Ok) return s;
    if (settings.multiFrame) {
        // Only the TIFF encoder writes pages.
        if (encoder->kind != EncoderKind::Tiff) return InvalidParameter;
        auto session = std::make_shared<SaveSession>();
        session->kind = encoder->kind;
        session->target = std::move(target);
        session->input = std::move(input);
        // Nothing has been encoded or written yet; that waits for the flush in GdipSaveAdd. A
        // session still open from an earlier multi-frame save is dropped here.
        b.saving = std::move(session);
        return Ok;
    }
    std::vector<uint8_t> bytes;
    if (const GpStatus s = Encode(encoder->kind, input, bytes); s != Ok) return s;
    return WriteTarget(target, bytes);
}

}  // namespace

QX_GDIP GdipGetImageEncodersSize(UINT* count, UINT* size) {
    if (count == nullptr || size == nullptr) return InvalidParameter;
    size_t total = 0;
    for (const EncoderEntry& e : Encoders())
        total += EntryBytes(e.info);
    *count = static_cast<UINT>(Encoders().size());
    *size = static_cast<UINT>(total);
    return Ok;
}

// The records, then their strings and signatures, all in the caller's buffer.
QX_GDIP GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders) {
    if (encoders == nullptr) return InvalidParameter;
    UINT needCount = 0, needSize = 0;
    GdipGetImageEncodersSize(&needCount, &needSize);
    // Both numbers must equal what GdipGetImageEncodersSize reports. A larger buffer is refused
    // too.
    if (count != needCount || size != needSize) return GenericError;
    // Strings and signatures start right behind the last record, and `tail` moves forward with
    // each copy.
    auto* tail = reinterpret_cast<uint8_t*>(encoders + count);
    const auto copy = [&tail](const void* from, size_t bytes) {
        std::memcpy(tail, from, bytes);
        void* at = tail;
        tail += bytes;
        return at;
    };
    for (UINT i = 0; i < count; ++i) {
        const ImageCodecInfo& info = Encoders()[i].info;
        ImageCodecInfo& out = encoders[i];
        // Copies the plain fields along with pointers into the encoder table. Each pointer is then
        // replaced, so that the caller's records refer only to the caller's buffer.
        out = info;
        out.CodecName = static_cast<WCHAR*>(copy(info.CodecName, WideBytes(info.CodecName)));
        out.DllName = static_cast<WCHAR*>(copy(info.DllName, WideBytes(info.DllName)));
        out.FormatDescription =
            static_cast<WCHAR*>(copy(info.FormatDescription, WideBytes(info.FormatDescription)));
        out.FilenameExtension =
            static_cast<WCHAR*>(copy(info.FilenameExtension, WideBytes(info.FilenameExtension)));
        out.MimeType = static_cast<WCHAR*>(copy(info.MimeType, WideBytes(info.MimeType)));
        const size_t sig = size_t{info.SigCount} * info.SigSize;
        out.SigPattern = static_cast<BYTE*>(copy(info.SigPattern, sig));
        out.SigMask = static_cast<BYTE*>(copy(info.SigMask, sig));
    }
    return Ok;
}

QX_GDIP GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* encoder,
                            const EncoderParameters* parameters) {
    if (image == nullptr || filename == nullptr || encoder == nullptr) return InvalidParameter;
    SaveTarget target;
    // An empty path is refused here, before any encoding, and so before a multi-frame session
    // could be opened without a place to write to.
    if (!qx::platform::bGetPosixPath(filename, target.path) || target.path.empty()) {
        return InvalidParameter;
    }
    return BeginSave(image, std::move(target), encoder, parameters);
}

QX_GDIP GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* encoder,
                              const EncoderParameters* parameters) {
    if (image == nullptr || stream == nullptr || encoder == nullptr) return InvalidParameter;
    SaveTarget target;
    target.stream = StreamRef(stream);
    return BeginSave(image, std::move(target), encoder, parameters);
}

QX_GDIP GdipSaveAddImage(GpImage* image, GpImage* newImage, const EncoderParameters* parameters) {
    if (image == nullptr || newImage == nullptr) return InvalidParameter;
    BitmapImpl& b = *Impl(image);
    // A session exists only after a save with the multi-frame setting and before its flush.
    if (!b.saving) return WrongState;
    EncoderSettings settings;
    if (const GpStatus s = ReadEncoderParameters(parameters, settings); s != Ok) return s;
    if (!settings.framePage) return InvalidParameter;
    FrameData page;
    // The page is a snapshot of the frame `newImage` shows now. Resolution, quality and properties
    // stay those taken from the first image when the session began.
    if (const GpStatus s = SnapshotFrame(*Impl(newImage), page); s != Ok) return s;
    try {
        b.saving->input.pages.push_back(std::move(page));
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    return Ok;
}

QX_GDIP GdipSaveAdd(GpImage* image, const EncoderParameters* parameters) {
    if (image == nullptr || parameters == nullptr) return InvalidParameter;
    BitmapImpl& b = *Impl(image);
    if (!b.saving) return WrongState;
    EncoderSettings settings;
    if (const GpStatus s = ReadEncoderParameters(parameters, settings); s != Ok) return s;
    // Adds the image's own current frame, so a caller selects another frame before each call. This
    // test comes before the flush test: parameters that ask for both only add a page.
    if (settings.framePage) return GdipSaveAddImage(image, image, parameters);
    if (!settings.flush) return InvalidParameter;
    // The session ends whatever the write answers: a failed save leaves no file behind.
    const std::shared_ptr<SaveSession> session = std::move(b.saving);
    std::vector<uint8_t> bytes;
    if (const GpStatus s = Encode(session->kind, session->input, bytes); s != Ok) return s;
    return WriteTarget(session->target, bytes);
}
