/*
 * Builds a BitmapImpl from decoded frames, switches the frame it shows and reads a stream into
 * memory. The visible image is the bitmap's `storage`, with scan0 pointing at its start. Where
 * there are several frames, ShowFrame copies the chosen one there and `frames` keeps the
 * originals; a sole frame has its pixels moved instead, so its entry in `frames` keeps the size
 * and palette but no pixels.
 */
#include "platform/gdiplus/image_frames.h"

#include <new>

namespace qx::gdip {

// The early return matters for a sole frame: copying its emptied entry would wipe the picture.
// When switching, changes made to the shown pixels are not written back to the frame being left.
GpStatus ShowFrame(BitmapImpl& b, UINT index) {
    if (index >= b.frames.size()) return InvalidParameter;
    // A single frame lives in the bitmap's own pixels only.
    if (b.frames.size() == 1 && index == b.activeFrame && b.scan0 != nullptr) return Ok;
    const FrameData& f = b.frames[index];
    try {
        b.storage = f.pixels;
        b.palette = f.palette;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    b.width = f.width;
    b.height = f.height;
    b.format = f.format;
    b.stride = f.stride;
    b.paletteFlags = f.paletteFlags;
    // Set after the assignment to `storage`, which may have moved its buffer.
    b.scan0 = b.storage.data();
    b.activeFrame = index;
    return Ok;
}

// Takes over the frames and properties of `decoded`. `out` is written only on success, and the
// half-built bitmap is freed if the first frame cannot be shown.
GpStatus BitmapFromDecoded(DecodedImage&& decoded, BitmapImpl** out) {
    if (decoded.frames.empty()) return OutOfMemory;
    BitmapImpl* b = MakeObject<BitmapImpl>();
    if (b == nullptr) return OutOfMemory;
    b->rawFormat = decoded.rawFormat;
    b->frameDimension = decoded.frameDimension;
    b->frames = std::move(decoded.frames);
    b->properties = std::move(decoded.properties);
    b->dpiX = decoded.dpiX;
    b->dpiY = decoded.dpiY;
    b->imageFlags = decoded.flags;
    if (b->frames.size() == 1) {
        // Moved, not copied: the bitmap's pixels are the one frame.
        FrameData& f = b->frames[0];
        b->storage = std::move(f.pixels);
        b->palette = f.palette;
        b->width = f.width;
        b->height = f.height;
        b->format = f.format;
        b->stride = f.stride;
        b->paletteFlags = f.paletteFlags;
        b->scan0 = b->storage.data();
        b->activeFrame = 0;
        *out = b;
        return Ok;
    }
    if (const GpStatus s = ShowFrame(*b, 0); s != Ok) {
        FreeObject(b);
        return s;
    }
    *out = b;
    return Ok;
}

GpStatus ReadWholeStream(IStream* stream, std::vector<uint8_t>& bytes) {
    constexpr ULONG kChunk = 1 << 16;
    bytes.clear();
    try {
        // Room for the rest of the stream at once when it tells its size and position.
        STATSTG stat{};
        ULARGE_INTEGER position{};
        if (stream->Stat(&stat, STATFLAG_NONAME) >= 0 &&
            stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position) >= 0 &&
            stat.cbSize.QuadPart > position.QuadPart &&
            stat.cbSize.QuadPart - position.QuadPart <= static_cast<uint64_t>(kLargestFrame)) {
            // The extra chunk covers the last resize in the loop. With 100000 bytes left, the
            // second round grows to 131072, within the 165536 reserved.
            bytes.reserve(static_cast<size_t>(stat.cbSize.QuadPart - position.QuadPart) + kChunk);
        }
        for (;;) {
            // Bounds streams that keep delivering full chunks, whatever size they reported.
            if (bytes.size() > static_cast<size_t>(kLargestFrame)) return OutOfMemory;
            const size_t at = bytes.size();
            bytes.resize(at + kChunk);
            ULONG got = 0;
            const HRESULT hr = stream->Read(bytes.data() + at, kChunk, &got);
            bytes.resize(at + std::min<ULONG>(got, kChunk));
            // A failed read ends the input but keeps what has arrived, so it is an error only when
            // there are no bytes at all.
            if (hr < 0) return bytes.empty() ? InvalidParameter : Ok;
            // A short read is taken as the end. If the length is an exact multiple of the chunk,
            // one more read returning 0 ends the loop.
            if (got < kChunk) return Ok;
        }
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

}  // namespace qx::gdip
