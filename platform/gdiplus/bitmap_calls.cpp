// The image and bitmap calls of the flat interface.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/pixel_format.h"
#include "platform/gdiplus/startup.h"
#include "platform/win32/gdi.h"

using namespace qx::gdip;

namespace {

// Pixel buffers beyond this are refused as GDI+ refuses them: out of memory.
constexpr int64_t kLargestBuffer = int64_t{1} << 31;

// Two-colour bitmaps start with black and white; 4-bit ones get the halftone palette cut to the 16
// entries an index can reach.
std::vector<ARGB> DefaultPalette(PixelFormat format) {
    if (format == PixelFormat1bppIndexed) return {0xFF000000, 0xFFFFFFFF};
    std::vector<ARGB> palette = HalftonePalette();
    if (format == PixelFormat4bppIndexed) palette.resize(16);
    return palette;
}

// Separates formats that exist but are not handled here, which callers answer with NotImplemented,
// from values that are no format at all, which are InvalidParameter.
bool KnownFormat(PixelFormat format) {
    return IsSupportedFormat(format) || format == PixelFormat16bppGrayScale ||
           format == PixelFormat48bppRGB || format == PixelFormat32bppCMYK ||
           format == PixelFormat64bppARGB || format == PixelFormat64bppPARGB;
}

// A new bitmap with its own zeroed pixels.
GpStatus NewBitmap(INT width, INT height, PixelFormat format, BitmapImpl** out) {
    // `out` is written only on success, and the caller then owns the object.
    if (width <= 0 || height <= 0) return InvalidParameter;
    if (!KnownFormat(format)) return InvalidParameter;
    if (!IsSupportedFormat(format)) return NotImplemented;
    const int64_t stride = DefaultStride(width, format);
    // The product is taken in 64 bits: 50000 by 50000 pixels at 32 bits need 10,000,000,000 bytes,
    // which would overflow an int before it could be compared.
    if (stride * height > kLargestBuffer) return OutOfMemory;
    BitmapImpl* b = MakeObject<BitmapImpl>();
    if (b == nullptr) return OutOfMemory;
    try {
        b->storage.assign(static_cast<size_t>(stride * height), 0);
        if (IsIndexed(format)) {
            b->palette = DefaultPalette(format);
            b->paletteFlags = format == PixelFormat8bppIndexed ? PaletteFlagsHalftone : 0;
        }
    } catch (...) {
        // The allocations above may throw; the half-made object is freed and the exception becomes
        // a status, so it does not leave the flat interface.
        FreeObject(b);
        return OutOfMemory;
    }
    b->width = width;
    b->height = height;
    b->format = format;
    b->stride = static_cast<INT>(stride);
    // The pixel pointer leads into the object's own vector, so `storage` must not be resized while
    // the bitmap lives.
    b->scan0 = b->storage.data();
    *out = b;
    return Ok;
}

// Copies pixels between two layouts, converting through straight ARGB unless they match.
void CopyPixels(PixelFormat fromFormat, const uint8_t* from, int64_t fromStride,
                const std::vector<ARGB>& fromPalette, PixelFormat toFormat, uint8_t* to,
                int64_t toStride, const std::vector<ARGB>& toPalette, int x0, int width, int height,
                int toX0 = 0) {
    // x0 and toX0 are pixel offsets within a row, while `from` and `to` already point to the first
    // row to copy. Strides are signed, so a bottom-up layout works as well.
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = from + y * fromStride;
        uint8_t* dst = to + y * toStride;
        const int bpp = BitsPerPixel(fromFormat);
        // Rows can be copied as bytes only where a pixel fills whole bytes and means the same on
        // both sides. At 24 bits, pixel 5 starts at byte 5 * 24 / 8 = 15. Formats below 8 bits may
        // start inside a byte and take the loop below.
        if (fromFormat == toFormat && bpp >= 8 &&
            (!IsIndexed(fromFormat) || fromPalette == toPalette)) {
            std::memcpy(dst + toX0 * bpp / 8, src + x0 * bpp / 8,
                        static_cast<size_t>(width) * bpp / 8);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            if (fromFormat == toFormat && IsIndexed(fromFormat)) {
                // Indexes stay indexes.
                const ARGB c = ReadPixel(fromFormat, src, x0 + x, fromPalette);
                WritePixel(toFormat, dst, toX0 + x, c, toPalette);
            } else if (fromFormat == PixelFormat32bppPARGB && toFormat == PixelFormat32bppPARGB) {
                std::memcpy(dst + 4 * (toX0 + x), src + 4 * (x0 + x), 4);
            } else {
                WritePixel(toFormat, dst, toX0 + x, ReadPixel(fromFormat, src, x0 + x, fromPalette),
                           toPalette);
            }
        }
    }
}

// Lets a caller convert first and make one null test afterwards.
BitmapImpl* AsBitmap(GpImage* image) {
    return image == nullptr ? nullptr : Impl(image);
}

}  // namespace

// Without scan0 the bitmap gets zeroed pixels of its own and `stride` is ignored. With scan0 it
// works directly on the caller's memory, which must stay valid as long as the bitmap is used.
QX_GDIP GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format,
                                  BYTE* scan0, GpBitmap** bitmap) {
    if (bitmap == nullptr) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    if (scan0 == nullptr) {
        BitmapImpl* b = nullptr;
        const GpStatus status = NewBitmap(width, height, format, &b);
        if (status == Ok) *bitmap = b;
        return status;
    }
    if (width <= 0 || height <= 0 || !KnownFormat(format)) return InvalidParameter;
    if (!IsSupportedFormat(format)) return NotImplemented;
    // Rounds up to whole bytes: 10 pixels at 1 bit need 2 bytes.
    const int64_t rowBytes = (int64_t{width} * BitsPerPixel(format) + 7) / 8;
    // A negative stride is allowed for rows stored upwards, so its size is compared without the
    // sign.
    if (stride == 0 || stride % 4 != 0 || std::llabs(stride) < rowBytes) return InvalidParameter;
    BitmapImpl* b = MakeObject<BitmapImpl>();
    if (b == nullptr) return OutOfMemory;
    if (IsIndexed(format)) {
        try {
            b->palette = DefaultPalette(format);
        } catch (...) {
            FreeObject(b);
            return OutOfMemory;
        }
    }
    b->width = width;
    b->height = height;
    b->format = format;
    b->stride = stride;
    // Nothing is copied: drawing into the bitmap changes the caller's buffer, and `storage` stays
    // unused.
    b->scan0 = scan0;
    *bitmap = b;
    return Ok;
}

// Makes an independent copy of the pixels; the palette argument is ignored and the HBITMAP stays
// with the caller.
QX_GDIP GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE, GpBitmap** bitmap) {
    if (hbm == nullptr || bitmap == nullptr) return InvalidParameter;
    BITMAP info{};
    if (GetObjectW(hbm, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) {
        return InvalidParameter;
    }
    // 24-bit bitmaps keep their depth; GetDIBits converts every other depth to 32 bits.
    const PixelFormat format = info.bmBitsPixel == 24 ? PixelFormat24bppRGB : PixelFormat32bppRGB;
    BitmapImpl* b = nullptr;
    if (!Started()) return GdiplusNotInitialized;
    GpStatus status = NewBitmap(info.bmWidth, info.bmHeight, format, &b);
    if (status != Ok) return status;
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks for the top row first, the order in which the new bitmap's rows are
    // laid out.
    request.bmiHeader.biHeight = -info.bmHeight;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = static_cast<WORD>(BitsPerPixel(format));
    request.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines =
        GetDIBits(dc, hbm, 0, static_cast<UINT>(info.bmHeight), b->scan0, &request, DIB_RGB_COLORS);
    DeleteDC(dc);
    // Fewer lines than asked for means a partial copy, which is discarded rather than returned.
    if (lines != info.bmHeight) {
        FreeObject(b);
        return GenericError;
    }
    // GDI gives the fourth byte of such a pixel no meaning, so it is set to opaque here.
    if (format == PixelFormat32bppRGB) {
        for (int y = 0; y < b->height; ++y) {
            for (int x = 0; x < b->width; ++x)
                b->Row(y)[4 * x + 3] = 0xFF;
        }
    }
    *bitmap = b;
    return Ok;
}

QX_GDIP GdipCreateBitmapFromGdiDib(const BITMAPINFO* info, void* data, GpBitmap** bitmap) {
    if (info == nullptr || data == nullptr || bitmap == nullptr) return InvalidParameter;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The sign of biHeight tells the row order, so negative values pass and only zero is refused.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0)
        return InvalidParameter;
    const PixelFormat format = DibPixelFormat(h.biBitCount);
    if (format == 0) return InvalidParameter;
    // Run-length and other compressed data is turned down, since the rows below are copied as they
    // stand.
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && h.biBitCount == 32)) {
        return NotImplemented;
    }
    const int width = h.biWidth;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    BitmapImpl* b = nullptr;
    if (!Started()) return GdiplusNotInitialized;
    const GpStatus status = NewBitmap(width, height, format, &b);
    if (status != Ok) return status;
    if (IsIndexed(format)) {
        // Zero colours used means a full table: 16 entries for 4 bits. Larger counts are cut to
        // 256.
        const DWORD count =
            h.biClrUsed != 0 ? std::min<DWORD>(h.biClrUsed, 256) : (1u << h.biBitCount);
        // The colour table follows the header, whose length is biSize; longer header versions move
        // the table further back.
        const auto* table =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
        // Drops the default palette NewBitmap put in, so that the table's colours start at index
        // 0.
        b->palette.clear();
        b->paletteFlags = 0;
        for (DWORD i = 0; i < count; ++i) {
            b->palette.push_back(
                MakeArgb(255, table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
        }
    }
    // DIB rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
    // bytes for 15 bytes of colour.
    const int64_t srcStride = (int64_t{width} * h.biBitCount + 31) / 32 * 4;
    const auto* src = static_cast<const uint8_t*>(data);
    for (int y = 0; y < height; ++y) {
        // A positive height stores the bottom row first, so with height 3 the top row y = 0 is
        // read from stored row 2.
        const uint8_t* row = src + (h.biHeight < 0 ? y : height - 1 - y) * srcStride;
        // The smaller stride limits the copy, so neither row is overrun.
        std::memcpy(b->Row(y), row, static_cast<size_t>(std::min<int64_t>(srcStride, b->stride)));
        if (format == PixelFormat32bppRGB) {
            for (int x = 0; x < width; ++x)
                b->Row(y)[4 * x + 3] = 0xFF;
        }
    }
    *bitmap = b;
    return Ok;
}

// On success the caller owns the new HBITMAP and has to delete it.
QX_GDIP GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbm, ARGB background) {
    if (bitmap == nullptr || hbm == nullptr) return InvalidParameter;
    const BitmapImpl& b = *Impl(bitmap);
    // During a lock, changes may still sit in a separate buffer that only the unlock writes back,
    // so the pixels here could be out of date.
    if (b.lock.active) return WrongState;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = b.width;
    info.bmiHeader.biHeight = -b.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP result = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (result == nullptr || bits == nullptr) return OutOfMemory;
    // Each pixel over the background, premultiplied as AlphaBlend takes it.
    const Premul back = ToPremul(background);
    auto* out = static_cast<uint8_t*>(bits);
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            const Premul s = ToPremul(ReadPixel(b.format, b.Row(y), x, b.palette));
            // The share of the background that shows through. For alpha 128 it is 1 - 128/255,
            // about 0.498, and an opaque background adds 127, making the result fully opaque at
            // 255.
            const double keep = 1 - s.a / 255.0;
            const uint32_t v = ToPremulArgb(Premul{s.a + back.a * keep, s.r + back.r * keep,
                                                   s.g + back.g * keep, s.b + back.b * keep});
            // Rows of 32-bit pixels are multiples of 4 bytes by nature, so no padding enters the
            // offset.
            uint8_t* p = out + (static_cast<size_t>(y) * b.width + x) * 4;
            p[0] = BlueOf(v);
            p[1] = GreenOf(v);
            p[2] = RedOf(v);
            p[3] = AlphaOf(v);
        }
    }
    *hbm = result;
    return Ok;
}

// Hands out a pointer to the pixels themselves where it can, and otherwise a buffer in the wanted
// format, either the caller's or one held in the lock. GdipBitmapUnlockBits must follow; it writes
// such a buffer back and ends the lock.
QX_GDIP GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format,
                           BitmapData* data) {
    if (bitmap == nullptr || data == nullptr) return InvalidParameter;
    BitmapImpl& b = *Impl(bitmap);
    // No rectangle means the whole bitmap.
    const GpRect r = rect != nullptr ? *rect : GpRect{0, 0, b.width, b.height};
    // Subtracting the size from the bounds avoids X + Width, which could overflow for a huge X.
    if (r.Width <= 0 || r.Height <= 0 || r.X < 0 || r.Y < 0 || r.X > b.width - r.Width ||
        r.Y > b.height - r.Height) {
        return InvalidParameter;
    }
    if ((flags & (ImageLockModeRead | ImageLockModeWrite)) == 0) return InvalidParameter;
    if (!IsSupportedFormat(format)) return KnownFormat(format) ? NotImplemented : InvalidParameter;
    // Indexes cannot be made from colours, nor kept across palettes.
    if (IsIndexed(format) && format != b.format) return InvalidParameter;
    if (b.lock.active) return WrongState;
    if (b.graphicsBusy > 0) return ObjectBusy;
    // The lock is built up in a local and stored at the end, so an early return leaves the bitmap
    // unlocked.
    LockState lock;
    lock.rect = r;
    lock.mode = flags;
    lock.format = format;
    const bool userBuffer = (flags & ImageLockModeUserInputBuf) != 0;
    const int bpp = BitsPerPixel(format);
    // The rectangle must also begin on a whole byte: at 1 bit per pixel X = 8 can be handed out
    // directly, X = 3 needs a copy.
    const bool direct = !userBuffer && format == b.format && (int64_t{r.X} * bpp) % 8 == 0;
    if (direct) {
        // The stride is the whole bitmap's, not the rectangle's. A caller that writes past r.Width
        // changes neighbouring pixels.
        lock.stride = b.stride;
        lock.scan0 = b.Row(r.Y) + int64_t{r.X} * bpp / 8;
    } else {
        if (userBuffer) {
            // The caller's buffer must hold a full row of the rectangle; the sign of its stride is
            // free.
            if (data->Scan0 == nullptr ||
                std::llabs(data->Stride) < (int64_t{r.Width} * bpp + 7) / 8) {
                return InvalidParameter;
            }
            lock.stride = data->Stride;
            lock.scan0 = data->Scan0;
        } else {
            lock.stride = static_cast<INT>(DefaultStride(r.Width, format));
            try {
                // A write-only lock starts from these zeros, and the unlock copies the whole
                // rectangle back, so pixels the caller leaves out do not keep their old colours.
                lock.buffer.assign(static_cast<size_t>(lock.stride) * r.Height, 0);
            } catch (...) {
                return OutOfMemory;
            }
            lock.scan0 = lock.buffer.data();
        }
        // Only a reading lock fills the buffer. For a write-only lock on a user buffer, its
        // contents are taken as they are.
        if (flags & ImageLockModeRead) {
            CopyPixels(b.format, b.Row(r.Y), b.stride, b.palette, format,
                       static_cast<uint8_t*>(lock.scan0), lock.stride, b.palette, r.X, r.Width,
                       r.Height);
        }
    }
    lock.active = true;
    // Moving a vector keeps its memory in place, so a scan0 taken from lock.buffer stays valid
    // after the move.
    b.lock = std::move(lock);
    data->Width = static_cast<UINT>(r.Width);
    data->Height = static_cast<UINT>(r.Height);
    data->Stride = b.lock.stride;
    data->PixelFormat = format;
    data->Scan0 = b.lock.scan0;
    data->Reserved = 0;
    return Ok;
}

// Works from the state saved by the lock and only tests `data` for null, so changes the caller
// made to its fields have no effect.
QX_GDIP GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data) {
    if (bitmap == nullptr || data == nullptr) return InvalidParameter;
    BitmapImpl& b = *Impl(bitmap);
    if (!b.lock.active) return WrongState;
    LockState& lock = b.lock;
    // Recovers the choice made when locking: a direct lock has neither a buffer of its own nor the
    // user buffer flag.
    const bool direct = lock.buffer.empty() && (lock.mode & ImageLockModeUserInputBuf) == 0;
    // Direct locks have already changed the pixels in place, and read-only buffers are simply
    // dropped.
    if (!direct && (lock.mode & ImageLockModeWrite)) {
        // The reverse of the copy made when locking: the buffer starts at column 0 and lands at
        // rect.X.
        CopyPixels(lock.format, static_cast<const uint8_t*>(lock.scan0), lock.stride, b.palette,
                   b.format, b.Row(lock.rect.Y), b.stride, b.palette, 0, lock.rect.Width,
                   lock.rect.Height, lock.rect.X);
    }
    // Frees the lock's own buffer, so the Scan0 handed out for it ends here.
    b.lock = LockState{};
    return Ok;
}

QX_GDIP GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* colour) {
    if (bitmap == nullptr || colour == nullptr) return InvalidParameter;
    const BitmapImpl& b = *Impl(bitmap);
    if (x < 0 || y < 0 || x >= b.width || y >= b.height) return InvalidParameter;
    if (b.lock.active) return WrongState;
    *colour = ReadPixel(b.format, b.Row(y), x, b.palette);
    return Ok;
}

QX_GDIP GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB colour) {
    if (bitmap == nullptr) return InvalidParameter;
    BitmapImpl& b = *Impl(bitmap);
    if (x < 0 || y < 0 || x >= b.width || y >= b.height) return InvalidParameter;
    // A colour has no certain index in a palette, so indexed bitmaps refuse single pixel writes.
    if (IsIndexed(b.format)) return InvalidParameter;
    if (b.lock.active) return WrongState;
    WritePixel(b.format, b.Row(y), x, colour, b.palette);
    return Ok;
}

QX_GDIP GdipBitmapSetResolution(GpBitmap* bitmap, REAL dpiX, REAL dpiY) {
    // Written as !(x > 0) so that NaN is refused along with zero and negative values. Only the
    // stored resolution changes; the pixels are not scaled.
    if (bitmap == nullptr || !(dpiX > 0) || !(dpiY > 0)) return InvalidParameter;
    Impl(bitmap)->dpiX = dpiX;
    Impl(bitmap)->dpiY = dpiY;
    return Ok;
}

QX_GDIP GdipGetImageHorizontalResolution(GpImage* image, REAL* dpi) {
    if (image == nullptr || dpi == nullptr) return InvalidParameter;
    *dpi = Impl(image)->dpiX;
    return Ok;
}

QX_GDIP GdipGetImageVerticalResolution(GpImage* image, REAL* dpi) {
    if (image == nullptr || dpi == nullptr) return InvalidParameter;
    *dpi = Impl(image)->dpiY;
    return Ok;
}

QX_GDIP GdipGetImageWidth(GpImage* image, UINT* width) {
    if (image == nullptr || width == nullptr) return InvalidParameter;
    *width = static_cast<UINT>(Impl(image)->width);
    return Ok;
}

QX_GDIP GdipGetImageHeight(GpImage* image, UINT* height) {
    if (image == nullptr || height == nullptr) return InvalidParameter;
    *height = static_cast<UINT>(Impl(image)->height);
    return Ok;
}

QX_GDIP GdipGetImageDimension(GpImage* image, REAL* width, REAL* height) {
    if (image == nullptr || width == nullptr || height == nullptr) return InvalidParameter;
    *width = static_cast<REAL>(Impl(image)->width);
    *height = static_cast<REAL>(Impl(image)->height);
    return Ok;
}

// Bounds start at 0, 0 and are in pixels whatever the resolution.
QX_GDIP GdipGetImageBounds(GpImage* image, GpRectF* bounds, GpUnit* unit) {
    if (image == nullptr || bounds == nullptr || unit == nullptr) return InvalidParameter;
    *bounds = GpRectF{0, 0, static_cast<REAL>(Impl(image)->width),
                      static_cast<REAL>(Impl(image)->height)};
    *unit = UnitPixel;
    return Ok;
}

QX_GDIP GdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
    if (image == nullptr || format == nullptr) return InvalidParameter;
    *format = Impl(image)->format;
    return Ok;
}

// Every image here is held as a bitmap, so there is no other answer.
QX_GDIP GdipGetImageType(GpImage* image, ImageType* type) {
    if (image == nullptr || type == nullptr) return InvalidParameter;
    *type = ImageTypeBitmap;
    return Ok;
}

QX_GDIP GdipGetImagePaletteSize(GpImage* image, INT* size) {
    if (image == nullptr || size == nullptr) return InvalidParameter;
    // Flags and Count take a UINT each, then the colours. 256 entries need 8 + 1024 = 1032 bytes;
    // an image without a palette still reports room for one entry, 12 bytes.
    const size_t count = Impl(image)->palette.size();
    *size = static_cast<INT>(2 * sizeof(UINT) + std::max<size_t>(count, 1) * sizeof(ARGB));
    return Ok;
}

QX_GDIP GdipGetImagePalette(GpImage* image, ColorPalette* palette, INT size) {
    if (image == nullptr || palette == nullptr) return InvalidParameter;
    const BitmapImpl& b = *Impl(image);
    // The same sum as in GdipGetImagePaletteSize; the two must change together, or a buffer of the
    // reported size would be refused.
    const size_t needed = 2 * sizeof(UINT) + std::max<size_t>(b.palette.size(), 1) * sizeof(ARGB);
    if (size < 0 || static_cast<size_t>(size) < needed) return InvalidParameter;
    palette->Flags = b.paletteFlags;
    palette->Count = static_cast<UINT>(b.palette.size());
    std::memcpy(palette->Entries, b.palette.data(), b.palette.size() * sizeof(ARGB));
    return Ok;
}

QX_GDIP GdipSetImagePalette(GpImage* image, const ColorPalette* palette) {
    // An index has at most 8 bits, hence the limit of 256 entries.
    if (image == nullptr || palette == nullptr || palette->Count == 0 || palette->Count > 256) {
        return InvalidParameter;
    }
    BitmapImpl& b = *Impl(image);
    try {
        // The colours are copied, so the caller may free its palette. Pixel indexes are untouched
        // and take on the new colours.
        b.palette.assign(palette->Entries, palette->Entries + palette->Count);
    } catch (...) {
        return OutOfMemory;
    }
    b.paletteFlags = palette->Flags;
    return Ok;
}

// Makes a deep copy of a rectangle, converting the format if asked; the clone shares no pixels
// with the source.
QX_GDIP GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, PixelFormat format,
                             GpBitmap* source, GpBitmap** clone) {
    if (source == nullptr || clone == nullptr) return InvalidParameter;
    const BitmapImpl& s = *Impl(source);
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > s.width - width ||
        y > s.height - height) {
        return InvalidParameter;
    }
    if (s.lock.active) return WrongState;
    // PixelFormatDontCare keeps the source's format.
    if (format == PixelFormatDontCare) format = s.format;
    if (IsIndexed(format) && format != s.format) return InvalidParameter;
    BitmapImpl* b = nullptr;
    const GpStatus status = NewBitmap(width, height, format, &b);
    if (status != Ok) return status;
    // The source's palette replaces the default before the copy, so both sides agree and 8-bit
    // rows can be copied as bytes.
    if (IsIndexed(format)) {
        b->palette = s.palette;
        b->paletteFlags = s.paletteFlags;
    }
    // The source pointer already stands at row y, so only x remains to be passed as an offset.
    CopyPixels(s.format, s.Row(y), s.stride, s.palette, format, b->scan0, b->stride, b->palette, x,
               width, height);
    b->dpiX = s.dpiX;
    b->dpiY = s.dpiY;
    *clone = b;
    return Ok;
}

QX_GDIP GdipCloneBitmapArea(REAL x, REAL y, REAL width, REAL height, PixelFormat format,
                            GpBitmap* source, GpBitmap** clone) {
    // lround takes halves away from zero, and position and size are rounded separately: x = 0.5
    // with width = 1.5 becomes column 1, width 2.
    return GdipCloneBitmapAreaI(static_cast<INT>(std::lround(x)), static_cast<INT>(std::lround(y)),
                                static_cast<INT>(std::lround(width)),
                                static_cast<INT>(std::lround(height)), format, source, clone);
}

QX_GDIP GdipCloneImage(GpImage* image, GpImage** clone) {
    BitmapImpl* b = AsBitmap(image);
    if (b == nullptr || clone == nullptr) return InvalidParameter;
    GpBitmap* copy = nullptr;
    // Going through the area clone brings its checks along, so a locked image answers WrongState.
    const GpStatus status = GdipCloneBitmapAreaI(0, 0, b->width, b->height, b->format, b, &copy);
    if (status != Ok) return status;
    // A whole clone keeps what the file gave: format, frames, property items.
    BitmapImpl* c = Impl(copy);
    try {
        c->frames = b->frames;
        c->properties = b->properties;
    } catch (...) {
        // The pixels are already copied when these lists fail to allocate, so the copy is freed
        // and `clone` stays unset.
        FreeObject(c);
        return OutOfMemory;
    }
    c->rawFormat = b->rawFormat;
    c->frameDimension = b->frameDimension;
    c->activeFrame = b->activeFrame;
    c->imageFlags = b->imageFlags;
    *clone = copy;
    return Ok;
}

// The handle must not be used after this call.
QX_GDIP GdipDisposeImage(GpImage* image) {
    if (image == nullptr) return InvalidParameter;
    FreeObject(Impl(image));
    return Ok;
}
