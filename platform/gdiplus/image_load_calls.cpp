// Loading images from streams, files and resources.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/image_frames.h"
#include "platform/gdiplus/startup.h"
#include "platform/win32/path_mapping.h"
#include "platform/win32/resources.h"

using namespace qx::gdip;

namespace {

// Shared last step of the stream, file and resource loads: it decodes the complete bytes from
// memory and moves the result into a new bitmap. A decoder failure goes back unchanged before
// `out` is written, so callers must test the status before they use the pointer.
GpStatus LoadBytes(const std::vector<uint8_t>& bytes, BitmapImpl** out) {
    DecodedImage decoded;
    const GpStatus status = DecodeImage(ByteSpan(bytes.data(), bytes.size()), decoded);
    if (status != Ok) return status;
    return BitmapFromDecoded(std::move(decoded), out);
}

}  // namespace

QX_GDIP GdipLoadImageFromStream(IStream* stream, GpImage** image) {
    if (stream == nullptr || image == nullptr) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    std::vector<uint8_t> bytes;
    if (const GpStatus s = ReadWholeStream(stream, bytes); s != Ok) return s;
    BitmapImpl* b = nullptr;
    if (const GpStatus s = LoadBytes(bytes, &b); s != Ok) return s;
    // The bitmap holds on to the stream it was read from. The file and resource loads do not set
    // this member.
    b->source = StreamRef(stream);
    *image = b;
    return Ok;
}

QX_GDIP GdipLoadImageFromFile(const WCHAR* filename, GpImage** image) {
    if (filename == nullptr || image == nullptr) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    std::string path;
    if (!qx::platform::bGetPosixPath(filename, path)) return OutOfMemory;
    // Only regular files: a pipe or a device could block or never end.
    std::error_code error;
    // The overload with an error code does not throw for a missing or unreadable path; it answers
    // false, which ends in the same status as a directory.
    if (!std::filesystem::is_regular_file(path, error)) return OutOfMemory;
    std::vector<uint8_t> bytes;
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file) return OutOfMemory;  // as GDI+ answers for a file it cannot open
        // Stream buffer iterators take every byte as it is, where formatted reading would skip
        // white space. The vector grows as it reads, so running out of memory shows up here and is
        // caught below.
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return OutOfMemory;
    }
    BitmapImpl* b = nullptr;
    if (const GpStatus s = LoadBytes(bytes, &b); s != Ok) return s;
    *image = b;
    return Ok;
}

QX_GDIP GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap) {
    GpImage* image = nullptr;
    // A null `bitmap` is passed on as a null image pointer. The loader then refuses it before it
    // reads anything, and an Ok status proves that `bitmap` can be written.
    const GpStatus status = GdipLoadImageFromStream(stream, bitmap == nullptr ? nullptr : &image);
    if (status == Ok) *bitmap = Impl(image);
    return status;
}

QX_GDIP GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap) {
    GpImage* image = nullptr;
    const GpStatus status = GdipLoadImageFromFile(filename, bitmap == nullptr ? nullptr : &image);
    if (status == Ok) *bitmap = Impl(image);
    return status;
}

// A BITMAP resource: a packed DIB without its file header.
QX_GDIP GdipCreateBitmapFromResource(HINSTANCE instance, const WCHAR* name, GpBitmap** bitmap) {
    if (name == nullptr || bitmap == nullptr) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    HRSRC found = FindResourceW(instance, name, RT_BITMAP);
    if (found == nullptr) return InvalidParameter;
    HGLOBAL loaded = LoadResource(instance, found);
    const auto* dib = static_cast<const uint8_t*>(LockResource(loaded));
    const DWORD size = SizeofResource(instance, found);
    // The fields read below reach up to byte 35, so the resource must hold at least a 40-byte
    // BITMAPINFOHEADER before any of them is touched.
    if (dib == nullptr || size < 40) return InvalidParameter;
    // Give it the file header the BMP reader expects, with the bits after the colour table.
    const uint32_t header = dib[0] | dib[1] << 8 | dib[2] << 16 | uint32_t{dib[3]} << 24;
    const uint32_t bpp = dib[14] | dib[15] << 8;
    uint32_t used = dib[32] | dib[33] << 8 | dib[34] << 16 | uint32_t{dib[35]} << 24;
    const uint32_t compression = dib[16] | dib[17] << 8 | dib[18] << 16 | uint32_t{dib[19]} << 24;
    if (header < 40 || header > size) return InvalidParameter;
    // Zero stands for a full table, and a larger count than the depth can index is cut to it: at 4
    // bits per pixel both 0 and 300 become 16.
    if (bpp <= 8 && (used == 0 || used > (1u << bpp))) used = 1u << bpp;
    if (bpp > 8) used = 0;
    // Pixel bits follow the file header, the info header, three colour masks for a 40-byte header
    // with bit fields, and the table. An 8-bit image with a full table gives 14 + 40 + 1024 =
    // 1078; a 16-bit one with masks gives 14 + 40 + 12 = 66.
    const uint64_t offset =
        14 + uint64_t{header} + (header == 40 && compression == 3 ? 12 : 0) + uint64_t{used} * 4;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(14 + size_t{size});
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    bytes[0] = 'B', bytes[1] = 'M';
    // File size and pixel offset are stored low byte first. The reserved bytes between them stay
    // zero from the resize.
    for (int i = 0; i < 4; ++i) {
        bytes[2 + i] = static_cast<uint8_t>((14 + uint64_t{size}) >> (8 * i));
        bytes[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    std::copy(dib, dib + size, bytes.begin() + 14);
    BitmapImpl* b = nullptr;
    // Except for lack of memory, a resource that does not decode counts as a bad argument, so the
    // decoder's own status is not passed on.
    if (const GpStatus s = LoadBytes(bytes, &b); s != Ok)
        return s == OutOfMemory ? s : InvalidParameter;
    // Replaces the format set while decoding, since the file header was only added here and the
    // resource never was a BMP file.
    b->rawFormat = ImageFormatMemoryBMP;
    *bitmap = b;
    return Ok;
}
