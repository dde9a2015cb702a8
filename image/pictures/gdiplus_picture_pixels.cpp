// Raw pixels given to GDI+ pictures.
#include <cstring>
#include <utility>

#include "image/pictures/gdiplus_picture.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace {

// Above this many bytes raw pixels are refused before anything is copied.
constexpr int64_t kMaxPixelBytes = int64_t{1} << 31;

struct STPixelType {
    int32_t nBitsPerPixel;
    PixelFormat nFormat;
    bool bOnCopy;  // a bitmap made on the copied rows; else converted into 32-bit ARGB
};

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

bool CGdiplusPicture::bSetPixels(const void* pixels, int32_t pixelType, const SIZE* size,
                                 int32_t stride, int32_t, CXError*) {
    Reset();
    if (pixels == nullptr || size == nullptr || size->cx <= 0 || size->cy <= 0) return false;
    const STPixelType type = PixelTypeOf(pixelType);
    const int64_t width = size->cx;
    const int64_t height = size->cy;
    const int64_t rowBytes = (width * type.nBitsPerPixel + 7) / 8;
    // 1-bit rows have no whole-pixel width: their stride must be given.
    const int64_t step = stride >= 1 ? stride : (type.nBitsPerPixel == 1 ? 0 : rowBytes);
    if (step == 0 || step < rowBytes || step > INT32_MAX || step * height > kMaxPixelBytes)
        return false;
    const auto* source = static_cast<const uint8_t*>(pixels);
    std::vector<uint8_t> copy(source, source + step * height);
    if (pixelType == 3) {
        for (int64_t y = 0; y < height; ++y) {
            uint8_t* row = copy.data() + y * step;
            for (int64_t x = 0; x < width; ++x)
                std::swap(row[x * 4], row[x * 4 + 2]);
        }
    }
    GpBitmap* bitmap = nullptr;
    if (type.bOnCopy &&
        nKeep(GdipCreateBitmapFromScan0(size->cx, size->cy, static_cast<INT>(step), type.nFormat,
                                        copy.data(), &bitmap)) == Ok) {
        m_pixelMemory = std::move(copy);
        m_pImage = bitmap;
        return true;
    }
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
    if (nKeep(GdipBitmapLockBits(bitmap, &whole, ImageLockModeWrite | ImageLockModeUserInputBuf,
                                 type.nFormat, &data)) != Ok ||
        nKeep(GdipBitmapUnlockBits(bitmap, &data)) != Ok) {
        GdipDisposeImage(bitmap);
        return false;
    }
    m_pImage = bitmap;
    return true;
}
