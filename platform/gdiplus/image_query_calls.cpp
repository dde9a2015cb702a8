// What an image is: its file format, flags, frames and their dimensions.
#include <algorithm>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/image_frames.h"
#include "platform/gdiplus/pixel_format.h"

using namespace qx::gdip;

QX_GDIP GdipGetImageRawFormat(GpImage* image, GUID* format) {
    if (image == nullptr || format == nullptr) return InvalidParameter;
    *format = Impl(image)->rawFormat;
    return Ok;
}

// Starts from the flags stored with a decoded image, or builds them when there are no frames, and
// then lets the palette add to either result.
QX_GDIP GdipGetImageFlags(GpImage* image, UINT* flags) {
    if (image == nullptr || flags == nullptr) return InvalidParameter;
    const BitmapImpl& b = *Impl(image);
    UINT value = b.imageFlags;
    if (b.frames.empty()) {
        // A bitmap made in memory: its flags follow its pixel format.
        value = ImageFlagsColorSpaceRGB;
        if (b.format & (PixelFormatAlpha | PixelFormatPAlpha)) value |= ImageFlagsHasAlpha;
    }
    // The pixel format of an indexed image says nothing about transparency, so the palette
    // decides: a single entry with alpha below 255 is enough.
    if (IsIndexed(b.format) &&
        std::any_of(b.palette.begin(), b.palette.end(), [](ARGB c) { return AlphaOf(c) != 255; })) {
        value |= ImageFlagsHasAlpha;
    }
    *flags = value;
    return Ok;
}

QX_GDIP GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count) {
    if (image == nullptr || count == nullptr) return InvalidParameter;
    *count = 1;
    return Ok;
}

// The count must be exactly 1, the number GdipImageGetFrameDimensionsCount reports, because one
// GUID is written.
QX_GDIP GdipImageGetFrameDimensionsList(GpImage* image, GUID* dimensions, UINT count) {
    if (image == nullptr || dimensions == nullptr || count != 1) return InvalidParameter;
    dimensions[0] = Impl(image)->frameDimension;
    return Ok;
}

QX_GDIP GdipImageGetFrameCount(GpImage* image, const GUID* dimension, UINT* count) {
    if (image == nullptr || dimension == nullptr || count == nullptr) return InvalidParameter;
    const BitmapImpl& b = *Impl(image);
    // An image has a single frame dimension, and asking about another one is an error, not a count
    // of zero.
    if (!(*dimension == b.frameDimension)) return InvalidParameter;
    *count = static_cast<UINT>(std::max<size_t>(b.frames.size(), 1));
    return Ok;
}

QX_GDIP GdipImageSelectActiveFrame(GpImage* image, const GUID* dimension, UINT index) {
    if (image == nullptr || dimension == nullptr) return InvalidParameter;
    BitmapImpl& b = *Impl(image);
    if (!(*dimension == b.frameDimension)) return InvalidParameter;
    // Without a frame list, index 0 is already showing, so this succeeds even while the bitmap is
    // locked. Other indexes do not exist.
    if (b.frames.empty()) return index == 0 ? Ok : InvalidParameter;
    // Switching frames is refused while a lock is active; the caller has to unlock first.
    if (b.lock.active) return WrongState;
    return ShowFrame(b, index);
}
