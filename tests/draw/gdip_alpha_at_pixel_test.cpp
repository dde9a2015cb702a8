// The alpha of one pixel of the bitmap selected into a device context: 32-bit DIB sections
// read in place (bottom-up rows), other bitmaps through a GDI+ copy, 255 outside.
#include "draw/gdiplus/gdip_alpha_at_pixel.h"

#include <gtest/gtest.h>

#include <cstring>

#include "draw/gdiplus_runtime.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

// A 2 x 3 section whose pixel (x, y) from the top has alpha 10 x (y x 2 + x) + 5.
HBITMAP Section(LONG height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* bytes = static_cast<uint8_t*>(bits);
    for (int row = 0; row < 3; ++row) {
        const int y = height > 0 ? 2 - row : row;  // memory row -> picture row
        for (int x = 0; x < 2; ++x)
            bytes[(row * 2 + x) * 4 + 3] = uint8_t(10 * (y * 2 + x) + 5);
    }
    return bitmap;
}

TEST(AlphaAtPixel, SectionsReadInPlaceInTheirRowOrder) {
    ASSERT_TRUE(bStartGdiplusOnce());
    for (LONG height : {3, -3}) {
        SCOPED_TRACE(height);
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP section = Section(height);
        HGDIOBJ old = SelectObject(dc, section);
        EXPECT_EQ(nGetAlphaAtPixel(dc, 0, 0), 5);
        EXPECT_EQ(nGetAlphaAtPixel(dc, 1, 0), 15);
        EXPECT_EQ(nGetAlphaAtPixel(dc, 1, 2), 55);
        EXPECT_EQ(nGetAlphaAtPixel(dc, 0, 3), 255);  // below the bitmap
        EXPECT_EQ(nGetAlphaAtPixel(dc, 2, 0), 255);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), section);  // selected back
        SelectObject(dc, old);
        DeleteObject(section);
        DeleteDC(dc);
    }
    EXPECT_EQ(nGetAlphaAtPixel(nullptr, 0, 0), 255);
}

TEST(AlphaAtPixel, DeviceBitmapsReadThroughACopy) {
    ASSERT_TRUE(bStartGdiplusOnce());
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(nGetAlphaAtPixel(dc, 1, 1), 255);  // a device bitmap has no alpha
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

}  // namespace
