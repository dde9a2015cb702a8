// The GDI+ stand-in's image loading on any bytes: every decoder it sniffs, every frame it
// keeps, and the property items; it loads or refuses, never reads outside its input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdiplus/gdiplus_flat.h"
#include "tests/support/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ULONG_PTR token = [] {
        ULONG_PTR t = 0;
        GdiplusStartupInput input{1, nullptr, FALSE, FALSE};
        GdiplusStartup(&t, &input, nullptr);
        return t;
    }();
    (void)token;
    qx::test::MemoryStream stream(data, size);
    GpImage* image = nullptr;
    if (GdipLoadImageFromStream(&stream, &image) != Ok) return 0;
    GUID dimension{};
    UINT frames = 0;
    GdipImageGetFrameDimensionsList(image, &dimension, 1);
    GdipImageGetFrameCount(image, &dimension, &frames);
    for (UINT i = 0; i < frames; ++i) {
        GdipImageSelectActiveFrame(image, &dimension, i);
        ARGB colour = 0;
        GdipBitmapGetPixel(static_cast<GpBitmap*>(image), 0, 0, &colour);
    }
    UINT total = 0, count = 0;
    if (GdipGetPropertySize(image, &total, &count) == Ok) {
        std::vector<uint8_t> buffer(total);
        GdipGetAllPropertyItems(image, total, count,
                                reinterpret_cast<PropertyItem*>(buffer.data()));
    }
    GdipDisposeImage(image);
    return 0;
}
