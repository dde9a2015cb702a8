/*
 * Describes the bitmap in a header on the stack and has GDI allocate the pixels.
 */
#include "draw/dib_section.h"

#include "platform/win32/gdi.h"

namespace {
// A header and a full colour table: CreateDIBSection reads 2^bpp entries for 8 bits or fewer.
struct STDibInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};
}  // namespace

HBITMAP hCreateDibSection(HDC dc, int32_t width, int32_t height, int32_t bitsPerPixel,
                          void** bits) {
    // Zeroing also leaves biClrUsed at 0, which stands for the full table of the depth.
    STDibInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.header.biCompression = BI_RGB;
    void* address = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info),
                                      DIB_RGB_COLORS, &address, nullptr, 0);
    // The caller's pointer is written on failure too, so it cannot keep an old address.
    if (bits != nullptr) *bits = bitmap != nullptr ? address : nullptr;
    return bitmap;
}
