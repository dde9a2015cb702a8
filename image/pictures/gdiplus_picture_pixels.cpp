// Raw pixels given to GDI+ pictures, bitmaps with alpha, and the pixel lock.
#include <cstring>
#include <new>
#include <utility>

#include "draw/bitmap_effects.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/gdiplus_pixel_lock.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/gdi.h"

namespace {

// Above this many bytes raw pixels are refused before anything is copied.
constexpr int64_t kMaxPixelBytes = int64_t{1} << 31;

// How bSetPixels reads one raw pixel type: the bit count gives the row length, and the format
// tells GDI+ how the rows are laid out.
struct STPixelType {
    int32_t nBitsPerPixel;
    PixelFormat nFormat;
    bool bOnCopy;  // a bitmap made on the copied rows; else converted into 32-bit ARGB
};

// Types outside 1 to 6 count as 32-bit ARGB. Type 3 shares the format of type 2 because bSetPixels
// swaps its bytes beforehand.
STPixelType PixelTypeOf(int32_t type) {
    switch (type) {
        case 1:
            return {24, PixelFormat24bppRGB, true};
        case 2:
        case 3:
            return {32, PixelFormat32bppRGB, true};
        case 4:
            return {8, PixelFormat8bppIndexed, true};
        case 5:
            return {1, PixelFormat1bppIndexed, true};
        case 6:
            return {32, PixelFormat32bppPARGB, false};
        default:
            return {32, PixelFormat32bppARGB, false};
    }
}

}  // namespace

CBitmapEffects* CGdiplusPicture::pCreateBitmapEffects(const int32_t* options, int32_t count,
                                                      void*) {
    // Code 2 among the options demands 24 bits per pixel or more: an 8-bit picture gets null for
    // {2} but an effects object for {10}.
    if (m_pImage == nullptr) return nullptr;
    bool needsColour = false;
    for (int32_t i = 0; options != nullptr && i < count; ++i)
        needsColour = needsColour || options[i] == 2;
    if (needsColour && nGetBitsPerPixel(0) < 24) return nullptr;
    return pNewBitmapEffects(this);
}

bool CGdiplusPicture::bSetPixels(const void* pixels, int32_t pixelType, const SIZE* size,
                                 int32_t stride, int32_t, CXError*) {
    // Reset runs before the checks, so a refused call gives up the earlier image as well.
    Reset();
    if (pixels == nullptr || size == nullptr || size->cx <= 0 || size->cy <= 0) return false;
    const STPixelType type = PixelTypeOf(pixelType);
    const int64_t width = size->cx;
    const int64_t height = size->cy;
    // Bits are rounded up to whole bytes: 10 pixels take 30 bytes at 24 bits and 2 bytes at 1 bit.
    const int64_t rowBytes = (width * type.nBitsPerPixel + 7) / 8;
    // 1-bit rows have no whole-pixel width: their stride must be given.
    const int64_t step = stride >= 1 ? stride : (type.nBitsPerPixel == 1 ? 0 : rowBytes);
    // The products are 64-bit, so large sizes are compared before they can wrap. A stride shorter
    // than the row would make rows overlap and is refused too.
    if (step == 0 || step < rowBytes || step > INT32_MAX || step * height > kMaxPixelBytes)
        return false;
    const auto* source = static_cast<const uint8_t*>(pixels);
    std::vector<uint8_t> copy(source, source + step * height);
    // Type 3 has its first and third colour bytes the other way round: 10 20 30 00 becomes 30 20
    // 10 00. The swap works on the copy, so the caller's pixels stay as they were.
    if (pixelType == 3) {
        for (int64_t y = 0; y < height; ++y) {
            uint8_t* row = copy.data() + y * step;
            for (int64_t x = 0; x < width; ++x)
                std::swap(row[x * 4], row[x * 4 + 2]);
        }
    }
    GpBitmap* bitmap = nullptr;
    // A refusal here is not final, since control falls through to the conversion below. GDI+ wants
    // strides in multiples of four, so a 30-byte row takes that path.
    if (type.bOnCopy &&
        nKeep(GdipCreateBitmapFromScan0(size->cx, size->cy, static_cast<INT>(step), type.nFormat,
                                        copy.data(), &bitmap)) == Ok) {
        // GDI+ keeps pointing at these rows instead of copying them, so they must live as long as
        // the image. Moving the vector leaves its buffer at the same address.
        m_pixelMemory = std::move(copy);
        m_pImage = bitmap;
        return true;
    }
    // This bitmap has memory of its own, so the copied rows may go when the method returns.
    if (nKeep(GdipCreateBitmapFromScan0(size->cx, size->cy, 0, PixelFormat32bppARGB, nullptr,
                                        &bitmap)) != Ok)
        return false;
    BitmapData data{};
    data.Width = static_cast<UINT>(width);
    data.Height = static_cast<UINT>(height);
    data.Stride = static_cast<INT>(step);
    data.PixelFormat = type.nFormat;
    data.Scan0 = copy.data();
    const GpRect whole{0, 0, size->cx, size->cy};
    // With a user buffer, a write lock takes its pixels from Scan0, and the unlock carries them
    // into the bitmap. Both calls must therefore succeed before the image is kept.
    if (nKeep(GdipBitmapLockBits(bitmap, &whole, ImageLockModeWrite | ImageLockModeUserInputBuf,
                                 type.nFormat, &data)) != Ok ||
        nKeep(GdipBitmapUnlockBits(bitmap, &data)) != Ok) {
        GdipDisposeImage(bitmap);
        return false;
    }
    m_pImage = bitmap;
    return true;
}

IPixelLock* CGdiplusPicture::pLockPixels(int32_t rowOrder, int32_t access) {
    if (m_pImage == nullptr) return nullptr;
    ImageType kind = ImageTypeUnknown;
    if (nKeep(GdipGetImageType(m_pImage, &kind)) != Ok || kind != ImageTypeBitmap) return nullptr;
    auto* bitmap = static_cast<GpBitmap*>(m_pImage);
    PixelFormat format = 0;
    UINT width = 0, height = 0;
    if (nKeep(GdipGetImagePixelFormat(bitmap, &format)) != Ok ||
        nKeep(GdipGetImageWidth(bitmap, &width)) != Ok ||
        nKeep(GdipGetImageHeight(bitmap, &height)) != Ok)
        return nullptr;
    const GpRect whole{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
    BitmapData data{};
    // Bit 0 of access asks for a write lock, otherwise the lock is for reading. Locking in the
    // bitmap's own format avoids a conversion.
    const UINT mode = (access & 1) != 0 ? ImageLockModeWrite : ImageLockModeRead;
    if (nKeep(GdipBitmapLockBits(bitmap, &whole, mode, format, &data)) != Ok) return nullptr;
    // Hand out the lowest-addressed row with a positive stride, whichever way GDI+ runs.
    auto* bits = static_cast<uint8_t*>(data.Scan0);
    int32_t stride = data.Stride;
    const bool topFirst = stride >= 0;
    if (!topFirst) {
        // With a stride of -12 and 5 rows, Scan0 moves by -48 bytes to the last row and the stride
        // becomes 12. The direction is remembered in topFirst for the flip decision.
        bits += static_cast<int64_t>(stride) * (static_cast<int64_t>(data.Height) - 1);
        stride = -stride;
    }
    return new (std::nothrow) CGdiplusPixelLock(
        this, bitmap, data, bits, stride, nGetBitsPerPixel(0), bRowsNeedFlip(rowOrder, topFirst));
}

bool CGdiplusPicture::bLoadFromAlphaBitmap(HBITMAP source) {
    BITMAP info{};
    // Until Reset below, each failure leaves the picture's present image in place.
    if (source == nullptr || GetObjectW(source, sizeof(info), &info) != sizeof(info) ||
        info.bmBitsPixel != 32 || info.bmWidth <= 0 || info.bmHeight <= 0)
        return false;
    const int64_t bytes = int64_t{info.bmWidth} * 4 * info.bmHeight;
    // The count must also fit the LONG that GetBitmapBits takes: 16384 by 32768 pixels need 2^31
    // bytes, one too many.
    if (bytes > kMaxPixelBytes || bytes > INT32_MAX) return false;
    std::vector<uint8_t> pixels(static_cast<size_t>(bytes));
    if (GetBitmapBits(source, static_cast<LONG>(bytes), pixels.data()) != bytes) return false;
    // Every fourth byte is an alpha. The scan runs when either side is 16 or less, so a 32 by 32
    // bitmap is taken even if its alpha is zero throughout.
    if (info.bmWidth <= 16 || info.bmHeight <= 16) {
        bool anyAlpha = false;
        for (size_t i = 3; i < pixels.size() && !anyAlpha; i += 4)
            anyAlpha = pixels[i] != 0;
        // An icon frame without alpha: the caller keys a colour instead.
        if (!anyAlpha) return false;
    }
    Reset();
    GpBitmap* bitmap = nullptr;
    if (nKeep(GdipCreateBitmapFromScan0(info.bmWidth, info.bmHeight, info.bmWidth * 4,
                                        PixelFormat32bppARGB, pixels.data(), &bitmap)) != Ok)
        return false;
    // As in bSetPixels, the bitmap reads straight from this buffer, which has to stay with the
    // picture.
    m_pixelMemory = std::move(pixels);
    m_pImage = bitmap;
    return true;
}
