// Converting a bitmap's pixels in place: to another format (indexed with a palette) and
// rotated or flipped.
#include <cstring>
#include <new>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/pixel_format.h"

using namespace qx::gdip;

namespace {

// Replaces the bitmap's pixels with a new layout of its own.
void Adopt(BitmapImpl& b, int width, int height, PixelFormat format, std::vector<uint8_t> pixels,
           std::vector<ARGB> palette) {
    // The old storage is released here, so callers must have read all they need through Row before
    // calling. scan0 is taken after the move so that it points into the buffer the bitmap now
    // owns.
    b.storage = std::move(pixels);
    b.scan0 = b.storage.data();
    b.width = width;
    b.height = height;
    b.format = format;
    // Must agree with the layout of the buffer handed in; both callers build theirs with
    // DefaultStride for the same width and format.
    b.stride = static_cast<INT>(DefaultStride(width, format));
    b.palette = std::move(palette);
    b.frames.clear();  // the file's frames no longer describe these pixels
    b.activeFrame = 0;
}

}  // namespace

QX_GDIP GdipBitmapConvertFormat(GpBitmap* bitmap, PixelFormat format, DitherType dither,
                                PaletteType paletteType, ColorPalette* palette,
                                REAL alphaThreshold) {
    (void)paletteType;
    if (bitmap == nullptr || !IsSupportedFormat(format)) return InvalidParameter;
    if (dither != DitherTypeNone && dither != DitherTypeSolid) return InvalidParameter;
    // The negated form refuses NaN as well as values outside 0 to 100.
    if (!(alphaThreshold >= 0 && alphaThreshold <= 100)) return InvalidParameter;
    BitmapImpl& b = *Impl(bitmap);
    if (b.lock.active) return WrongState;
    // An unchanged format ends here, before the palette argument is looked at.
    if (format == b.format) return Ok;
    std::vector<ARGB> colours;
    try {
        if (IsIndexed(format)) {
            // Indexed targets take the caller's palette, else the fixed one of their depth.
            const size_t most = size_t{1} << BitsPerPixel(format);
            if (palette != nullptr) {
                if (palette->Count == 0 || palette->Count > most) return InvalidParameter;
                colours.assign(palette->Entries, palette->Entries + palette->Count);
            } else if (format == PixelFormat1bppIndexed) {
                colours = {0xFF000000, 0xFFFFFFFF};
            } else {
                colours = HalftonePalette();
                // Fits the table to the depth, so a 4-bit target keeps the first 16 halftone
                // entries.
                colours.resize(most);
            }
        }
        const int64_t stride = DefaultStride(b.width, format);
        std::vector<uint8_t> pixels(static_cast<size_t>(stride * b.height), 0);
        // Pixels with alpha under the threshold take a transparent entry when there is one.
        const uint32_t threshold = static_cast<uint32_t>(alphaThreshold * 255 / 100);
        int clear = -1;
        for (size_t i = 0; i < colours.size(); ++i) {
            if (AlphaOf(colours[i]) == 0) {
                clear = static_cast<int>(i);
                break;
            }
        }
        for (int y = 0; y < b.height; ++y) {
            uint8_t* row = pixels.data() + y * stride;
            for (int x = 0; x < b.width; ++x) {
                ARGB c = ReadPixel(b.format, b.Row(y), x, b.palette);
                if (!IsIndexed(format)) {
                    WritePixel(format, row, x, c, colours);
                    continue;
                }
                uint8_t index;
                if (clear >= 0 && AlphaOf(c) < threshold) {
                    index = static_cast<uint8_t>(clear);
                } else {
                    // The alpha is filled up first so that a half-transparent red is looked up as
                    // full red.
                    index = NearestIndex(colours, c | 0xFF000000);
                }
                const int bpp = BitsPerPixel(format);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0; at 1 bit, x = 3 shifts by 4. The OR below relies on the buffer
                // starting out as zeros.
                const int shift = 8 - bpp - (x * bpp) % 8;
                row[x * bpp / 8] = static_cast<uint8_t>(row[x * bpp / 8] | index << shift);
            }
        }
        if (palette != nullptr && IsIndexed(format)) {
            palette->Count = static_cast<UINT>(colours.size());
        }
        // Up to this point the bitmap was only read, so an earlier failure leaves it whole. For
        // targets without indexes the palette passed on is empty.
        Adopt(b, b.width, b.height, format, std::move(pixels), std::move(colours));
        b.paletteFlags = 0;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    return Ok;
}

QX_GDIP GdipImageRotateFlip(GpImage* image, RotateFlipType type) {
    if (image == nullptr || type < RotateNoneFlipNone || type > Rotate270FlipX) {
        return InvalidParameter;
    }
    BitmapImpl& b = *Impl(image);
    if (b.lock.active) return WrongState;
    if (type == RotateNoneFlipNone) return Ok;
    // The low two bits hold the turn and the next one the mirror: type 5 is 5 & 3 = 1 quarter
    // turn, then a flip.
    const int quarter = type & 3;  // quarter turns clockwise, then a mirror when type >= 4
    const bool flipX = type >= RotateNoneFlipX;
    const bool swap = quarter % 2 == 1;
    const int w = swap ? b.height : b.width;
    const int h = swap ? b.width : b.height;
    const int bpp = BitsPerPixel(b.format);
    const int64_t stride = DefaultStride(w, b.format);
    try {
        std::vector<uint8_t> pixels(static_cast<size_t>(stride * h), 0);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = pixels.data() + y * stride;
            // Walks the target and asks where each pixel came from, so each is written exactly
            // once. For a 3 by 2 bitmap turned once, the target is 2 by 3 and its top left pixel
            // comes from x = 0, y = 2 - 1 - 0 = 1, the source's bottom left.
            for (int x = 0; x < w; ++x) {
                const int mx = flipX ? w - 1 - x : x;  // the mirror comes after the turn
                int sx = mx, sy = y;
                switch (quarter) {
                    case 1:
                        sx = y, sy = b.height - 1 - mx;
                        break;
                    case 2:
                        sx = b.width - 1 - mx, sy = b.height - 1 - y;
                        break;
                    case 3:
                        sx = b.width - 1 - y, sy = mx;
                        break;
                    default:
                        break;
                }
                // From 8 bits up a pixel is a whole number of bytes and is copied unchanged; below
                // that it has to be cut out of its byte.
                if (bpp >= 8) {
                    std::memcpy(row + x * (bpp / 8), b.Row(sy) + sx * (bpp / 8),
                                static_cast<size_t>(bpp / 8));
                } else {
                    const uint8_t* src = b.Row(sy);
                    // At 1 bit, sx = 10 lies in byte 1 and is shifted right by 8 - 1 - 2 = 5
                    // before the mask keeps that single bit.
                    const int v =
                        (src[sx * bpp / 8] >> (8 - bpp - (sx * bpp) % 8)) & ((1 << bpp) - 1);
                    row[x * bpp / 8] =
                        static_cast<uint8_t>(row[x * bpp / 8] | v << (8 - bpp - (x * bpp) % 8));
                }
            }
        }
        std::vector<ARGB> palette = b.palette;
        // A quarter turn exchanges the resolutions, so 96 by 72 becomes 72 by 96. Otherwise dpiX
        // is swapped with itself and nothing changes.
        std::swap(b.dpiX, swap ? b.dpiY : b.dpiX);
        Adopt(b, w, h, b.format, std::move(pixels), std::move(palette));
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    return Ok;
}
