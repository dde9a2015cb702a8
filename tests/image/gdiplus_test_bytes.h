// Files made by GDI+'s own encoders from bitmaps given pixel by pixel, for the tests of the
// GDI+ images and pictures.
#pragma once

#include <string_view>
#include <vector>

#include "library_test_support.h"
#include "platform/gdiplus/gdiplus_codec_types.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "tests/support/memory_stream.h"

// The bitmap written by GDI+'s encoder of the MIME type.
inline Bytes Encode(GpBitmap* bitmap, const char16_t* mime) {
    UINT count = 0, size = 0;
    GdipGetImageEncodersSize(&count, &size);
    std::vector<uint8_t> block(size);
    auto* encoders = reinterpret_cast<ImageCodecInfo*>(block.data());
    GdipGetImageEncoders(count, size, encoders);
    for (UINT i = 0; i < count; ++i) {
        if (std::u16string_view(reinterpret_cast<const char16_t*>(encoders[i].MimeType)) != mime)
            continue;
        qx::test::MemoryStream stream;
        if (GdipSaveImageToStream(bitmap, &stream, &encoders[i].Clsid, nullptr) != Ok) break;
        return stream.bytes();
    }
    return {};
}

// A bitmap of the format whose pixels are given as ARGB, top row first.
inline GpBitmap* pBitmap(int32_t width, int32_t height, PixelFormat format,
                         const std::vector<ARGB>& pixels) {
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            GdipBitmapSetPixel(bitmap, x, y, pixels[size_t(y) * width + x]);
    return bitmap;
}
