/*
 * Builds bottom-up DIB images from raw pixels, device bitmaps and other DIBs. Each of these paths
 * first gets a zeroed image from pNewBlankDibImage, which sets up header, grey palette and bits,
 * and then fills the rows in place. While an image is being built a CHeldImage owns its single
 * reference, so an early return frees it; only release() at the end passes that reference to the
 * caller.
 */
#include "image/pictures/dib_pixels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "draw/model/straight_alpha.h"
#include "foundation/drawing_errors.h"
#include "foundation/module_def.h"
#include "foundation/xerror.h"
#include "image/byte_block.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/dib_image.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

// One image reference for the length of a scope, unless handed on.
struct ImageRelease {
    void operator()(CDibImage* image) const {
        if (image != nullptr) image->Release();
    }
};
using CHeldImage = std::unique_ptr<CDibImage, ImageRelease>;

void Report(CXError* error, uint32_t number) {
    if (error != nullptr) error->SetError(gModuleDef, number);
}

// Palette entries for a depth: 1 bit gives 2, 8 bits give 256, and 24 or 32 bits give 0, meaning
// no table.
uint32_t nColourCount(uint16_t bitsPerPixel) {
    return bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0;
}

struct PixelTypeInfo {
    uint16_t nDibBits;
    bool bAlpha;
    int64_t nBytesPerPixel;  // 0 for 1-bit rows
};

// Type 0, type 6 and unknown numbers share the default, so a new pixel type needs its own case
// here unless it is 32 bits with alpha.
PixelTypeInfo TypeInfo(int32_t type) {
    switch (type) {
        case kPixelBgr:
            return {24, false, 3};
        case kPixelBgrx:
        case kPixelRgbx:
            return {32, false, 4};
        case kPixelIndexed8:
            return {8, false, 1};
        case kPixelIndexed1:
            return {1, false, 0};
        default:
            return {32, true, 4};
    }
}

// Source and target rows have the same pixel size, so no case changes the width of a pixel.
// rowBytes matters only to the plain copy; the other cases count pixels.
void CopyRow(int32_t type, const uint8_t* source, uint8_t* target, int32_t width,
             int64_t rowBytes) {
    switch (type) {
        case kPixelBgrx:
            for (int32_t x = 0; x < width; ++x, source += 4, target += 4) {
                std::memcpy(target, source, 3);
                // The fourth source byte is undefined for this type, so it is replaced by 0xFF
                // rather than copied.
                target[3] = 0xFF;
            }
            return;
        case kPixelRgbx:
            for (int32_t x = 0; x < width; ++x, source += 4, target += 4) {
                // Red and blue trade places, because the DIB stores B, G, R: source bytes 10, 20,
                // 30 become 30, 20, 10.
                target[0] = source[2];
                target[1] = source[1];
                target[2] = source[0];
                target[3] = 0xFF;
            }
            return;
        case kPixelBgraPremultiplied:
            UnpremultiplyPixels(source, target, static_cast<uint64_t>(width));
            return;
        default:
            std::memcpy(target, source, static_cast<size_t>(rowBytes));
            return;
    }
}

}  // namespace

CDibImage* pNewBlankDibImage(CImageLibrary* owner, int32_t width, int32_t height,
                             uint16_t bitsPerPixel, bool alpha) {
    if (width <= 0 || height <= 0) return nullptr;
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxDibPixels) {
        return nullptr;
    }
    const int64_t stride = nDibStride(width, bitsPerPixel, 1);
    const uint64_t bitsBytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    const uint32_t colours = nColourCount(bitsPerPixel);
    // The colour table follows the header in the same block: at 8 bits that is 40 + 256 * 4 = 1064
    // bytes, at 24 bits just 40.
    const uint64_t headerBytes = sizeof(BITMAPINFOHEADER) + uint64_t{colours} * sizeof(RGBQUAD);
    CByteBlock header = pAllocBytes(headerBytes, true);
    CByteBlock bits = pAllocBytes(bitsBytes, true);
    if (!header || !bits) return nullptr;

    auto* info = reinterpret_cast<BITMAPINFO*>(header.get());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = bitsPerPixel;
    info->bmiHeader.biCompression = BI_RGB;
    // The field has 32 bits; a larger size is written as 0, which the format permits for BI_RGB.
    info->bmiHeader.biSizeImage = bitsBytes <= UINT32_MAX ? static_cast<DWORD>(bitsBytes) : 0;
    info->bmiHeader.biXPelsPerMeter = info->bmiHeader.biYPelsPerMeter = 3780;  // 96 dpi
    auto* table = reinterpret_cast<RGBQUAD*>(header.get() + sizeof(BITMAPINFOHEADER));
    for (uint32_t i = 0; i < colours; ++i) {
        // Spreads the entries evenly from black to white: 2 colours give 0 and 255, 256 colours
        // give level i for entry i. The test for a single colour keeps the divisor from being 0.
        const auto level = static_cast<BYTE>(colours == 1 ? 0 : i * 255 / (colours - 1));
        table[i] = RGBQUAD{level, level, level, 0};
    }

    CHeldImage image(new (std::nothrow) CDibImage(owner));
    if (!image) return nullptr;
    CImageData* block = image->pNewDibData();
    if (block == nullptr) return nullptr;
    auto* data = static_cast<CDibData*>(block);
    // The header block is handed over here, so everything written through info and table has to
    // come before this line.
    data->SetHeader(std::move(header), headerBytes);
    data->SetBits(std::move(bits), bitsBytes);
    data->SetSize(width, height);
    image->SetAlpha(alpha);
    return image.release();
}

CDibImage* pNewDibImageFromPixels(CImageLibrary* owner, const void* pixels, int32_t pixelType,
                                  int32_t width, int32_t height, int32_t stride, CXError* error) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        Report(error, kDrawErrorImageNotLoaded);
        return nullptr;
    }
    const PixelTypeInfo type = TypeInfo(pixelType);
    // Bytes a row really uses, without padding. A 1-bit row is rounded up to whole bytes: 9 pixels
    // take (9 + 7) / 8 = 2.
    const int64_t rowBytes =
        type.nBytesPerPixel == 0 ? (int64_t{width} + 7) / 8 : type.nBytesPerPixel * width;
    // Without a stride the rows are padded to 4 bytes, as DIB rows are.
    const int64_t sourceStride = stride >= 1 ? stride : (rowBytes + 3) / 4 * 4;
    // A stride shorter than the row would make rows overlap. For 10 BGR pixels a row needs 30
    // bytes: stride 28 is refused, while stride 0 has become 32 above.
    if (sourceStride < rowBytes) {
        Report(error, kDrawErrorImageNotLoaded);
        return nullptr;
    }
    CHeldImage image(pNewBlankDibImage(owner, width, height, type.nDibBits, type.bAlpha));
    // Any failure to create the image is reported as lack of memory, including a size beyond the
    // pixel limit.
    if (!image) {
        Report(error, kDrawErrorNoMemory);
        return nullptr;
    }
    CDibData* data = image->pGetDibData();
    const int64_t targetStride = nDibStride(width, type.nDibBits, 1);
    const auto* source = static_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y) {
        // Flips the row order: with height 3, source row 0 goes to stored row 2 and source row 2
        // to stored row 0.
        uint8_t* target = data->pGetBits() + (int64_t{height} - 1 - y) * targetStride;
        CopyRow(pixelType, source + int64_t{y} * sourceStride, target, width, rowBytes);
    }
    return image.release();
}

CDibImage* pNewDibImageFromBitmap(CImageLibrary* owner, HBITMAP bitmap, bool keepAlpha) {
    if (bitmap == nullptr) return nullptr;
    BITMAP description{};
    if (GetObjectW(bitmap, sizeof(description), &description) == 0) return nullptr;
    const int32_t width = description.bmWidth;
    const int32_t height = description.bmHeight < 0 ? -description.bmHeight : description.bmHeight;
    const uint16_t bits = keepAlpha ? 32 : 24;
    CHeldImage image(pNewBlankDibImage(owner, width, height, bits, keepAlpha));
    if (!image) return nullptr;
    CDibData* data = image->pGetDibData();
    // GetDIBits writes to the structure it is given, so it gets a local copy and the image's
    // header stays as built. The positive height in that copy asks for bottom-up rows.
    BITMAPINFO info{};
    info.bmiHeader = data->pGetHeader()->bmiHeader;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return nullptr;
    const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), data->pGetBits(),
                                &info, DIB_RGB_COLORS);
    // Released before the line count is tested, so both exits give the DC back.
    ReleaseDC(nullptr, screen);
    // A partial read counts as failure, and the half-filled image is dropped with its holder.
    if (lines != height) return nullptr;
    // 32-bit device bitmaps hold what AlphaBlend makes: premultiplied colours.
    data->SetPremultiplied(keepAlpha);
    return image.release();
}

CDibImage* pNewDibImageAtDepth(CDibImage* source, uint16_t bitsPerPixel) {
    CDibData* from = source != nullptr ? source->pGetDibData() : nullptr;
    if (from == nullptr || from->pGetHeader() == nullptr || from->pGetBits() == nullptr) {
        return nullptr;
    }
    const BITMAPINFOHEADER& header = from->pGetHeader()->bmiHeader;
    const uint16_t fromBits = header.biBitCount;
    // Equal depths pass this test too and give a pixel copy at the same depth.
    if ((fromBits != 24 && fromBits != 32) || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        return nullptr;
    }
    const int32_t width = header.biWidth;
    const int32_t height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    // The copy is marked as having alpha only if both depths are 32 and the source has it; alpha
    // filled in for a 24-bit source doesn't count.
    CHeldImage image(
        pNewBlankDibImage(source->pGetOwner(), width, height, bitsPerPixel,
                          bitsPerPixel == 32 && fromBits == 32 && source->bHasAlphaChannel()));
    if (!image) return nullptr;
    CDibData* to = image->pGetDibData();
    const int64_t fromStride = nDibStride(width, fromBits, 1);
    const int64_t toStride = nDibStride(width, bitsPerPixel, 1);
    // The source must really hold the rows its header promises, or the loop below would read past
    // its end.
    if (static_cast<uint64_t>(fromStride) * height > from->nGetBitsBytes()) return nullptr;
    const int32_t fromStep = fromBits / 8;
    const int32_t toStep = bitsPerPixel / 8;
    for (int32_t y = 0; y < height; ++y) {
        // Keep the source's row order: a top-down source row y is the copy's row height-1-y.
        const int32_t row = header.biHeight < 0 ? height - 1 - y : y;
        const uint8_t* in = from->pGetBits() + int64_t{row} * fromStride;
        uint8_t* out = to->pGetBits() + int64_t{y} * toStride;
        for (int32_t x = 0; x < width; ++x, in += fromStep, out += toStep) {
            std::memcpy(out, in, 3);
            // Between 32-bit images the fourth byte is copied as it is, whether or not the source
            // is marked as having alpha.
            if (toStep == 4) out[3] = fromStep == 4 ? in[3] : 0xFF;
        }
    }
    return image.release();
}
