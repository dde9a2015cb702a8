// DIB sections, device bitmaps and reading and writing their pixels as DIBs.
#include <cstdint>
#include <cstring>

#include "platform/win32/gdi.h"
#include "platform/win32/user.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using qx::test::DibCanvas;

// Creates bitmaps through the GDI calls and checks their memory layout byte by byte: row order,
// padding, colour order and palette indexes. Info supplies the header and colour table that the
// DIB calls expect, and DibCanvas supplies a drawable surface whose raw pixels can be read back.
// Creation and transfer are also tried with input they must refuse. Bitmaps made directly are
// deleted after the device context they were selected into.
struct Info {
    BITMAPINFOHEADER header{};
    RGBQUAD colours[256]{};

    // A negative height describes a top-down image. Compression stays 0, which is BI_RGB, and
    // without a table biClrUsed is 0, meaning the full palette for the bit depth. The table may
    // have at most 256 entries, the size of the array it is copied into.
    Info(int width, int height, int bpp, std::initializer_list<RGBQUAD> table = {}) {
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(bpp);
        header.biClrUsed = static_cast<DWORD>(table.size());
        int i = 0;
        for (const RGBQUAD& q : table)
            colours[i++] = q;
    }
    // The cast relies on the colours directly following the header, as in BITMAPINFO, which itself
    // declares room for only one entry.
    BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

TEST(GdiBitmaps, DibSectionsStartZeroedWithBottomUpRows) {
    Info info(3, 2, 32);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bits, nullptr);
    auto* bytes = static_cast<uint8_t*>(bits);
    // Three pixels of 4 bytes make a 12-byte row, and two rows make 24 bytes.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(bytes[i], 0);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    SetPixel(dc, 0, 0, RGB(0x11, 0x22, 0x33));
    // The top row is the last one in memory.
    EXPECT_EQ(bytes[12], 0x33);
    // Offset 12 starts the second row in memory, which is y = 0. Bytes run blue, green, red, so
    // RGB(0x11, 0x22, 0x33) is stored as 33 22 11 with the fourth byte left at 0.
    EXPECT_EQ(bytes[13], 0x22);
    EXPECT_EQ(bytes[14], 0x11);
    EXPECT_EQ(bytes[15], 0x00);

    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof(ds), &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBmih.biHeight, 2);
    EXPECT_EQ(ds.dsBmih.biSizeImage, 24u);
    // A null buffer asks for the size needed, which for a section is the whole DIBSECTION and not
    // just a BITMAP.
    EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(DIBSECTION)));
    // The bitmap is still selected into the context, so the context has to go first.
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST(GdiBitmaps, CreateDibSectionRefusesWhatItCannotDraw) {
    struct Case {
        int width, height, bpp;
        DWORD compression;
    };
    // Empty sizes, an unsupported depth, compressed data, an image of about 40 GB, and bit fields
    // at 24 bits, which only go with 16 and 32.
    const Case cases[] = {{0, 4, 32, BI_RGB},
                          {4, 0, 32, BI_RGB},
                          {4, 4, 7, BI_RGB},
                          {4, 4, 8, BI_RLE8},
                          {100000, 100000, 32, BI_RGB},
                          {4, 4, 24, BI_BITFIELDS},
                          // stride x height would wrap 64 bits if multiplied before the size check
                          {INT32_MAX, -INT32_MAX, 32, BI_RGB}};
    for (const Case& k : cases) {
        Info info(k.width, k.height, k.bpp);
        info.header.biCompression = k.compression;
        // Starts as a non-null value, so finding null afterwards proves that the failing call
        // cleared it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
            << k.width << "x" << k.height << "x" << k.bpp;
        EXPECT_EQ(bits, nullptr);
    }
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST(GdiBitmaps, PalettedSectionsDrawThroughTheirColourTable) {
    const std::vector<RGBQUAD> palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    DibCanvas mono(10, 2, 1, false, palette);
    SelectObject(mono.Dc(), GetStockObject(NULL_PEN));
    SelectObject(mono.Dc(), GetStockObject(WHITE_BRUSH));
    // Without a pen a rectangle ends one pixel earlier on the right and at the bottom, hence 10
    // and 3 for columns up to 8 and rows up to 1. The leftmost pixel is the highest bit: columns 1
    // to 7 give 0x7F, and column 8 gives 0x80 in the next byte.
    Rectangle(mono.Dc(), 1, 0, 10, 3);  // columns 1 to 8 of both rows
    EXPECT_EQ(mono.Row(0)[0], 0x7F);
    EXPECT_EQ(mono.Row(0)[1], 0x80);
    EXPECT_EQ(GetPixel(mono.Dc(), 8, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mono.Dc(), 9, 1), RGB(0, 0, 0));

    const std::vector<RGBQUAD> sixteen(16, RGBQUAD{0, 0, 0, 0});
    std::vector<RGBQUAD> table = sixteen;
    table[5] = RGBQUAD{0, 200, 0, 0};
    DibCanvas nibbles(4, 1, 4, true, table);
    // SetPixel returns the colour really stored, here entry 5. Pixel 1 is the low half of the
    // first byte, so that byte becomes 0x05.
    EXPECT_EQ(SetPixel(nibbles.Dc(), 1, 0, RGB(10, 190, 5)), RGB(0, 200, 0));  // nearest entry
    EXPECT_EQ(nibbles.Row(0)[0], 0x05);
}

TEST(GdiBitmaps, GetDibitsAndSetDibitsConvertBetweenFormats) {
    DibCanvas canvas(3, 2);
    canvas.SetRaw(0, 0, 0x00FF0000);
    canvas.SetRaw(1, 0, 0x0000FF00);
    canvas.SetRaw(2, 1, 0x000000FF);

    // Describing the bitmap first.
    Info query(0, 0, 0);
    // A bit count of 0 with no buffer makes GetDIBits fill in the header instead of copying
    // pixels.
    ASSERT_EQ(GetDIBits(canvas.Dc(), canvas.Bitmap(), 0, 0, nullptr, query.Get(), DIB_RGB_COLORS),
              2);
    EXPECT_EQ(query.header.biWidth, 3);
    EXPECT_EQ(query.header.biBitCount, 32);

    // As a bottom-up 24-bit DIB: the bottom row first, rows padded to 4 bytes.
    Info info(3, 2, 24);
    uint8_t bits[24] = {};
    ASSERT_EQ(GetDIBits(canvas.Dc(), canvas.Bitmap(), 0, 2, bits, info.Get(), DIB_RGB_COLORS), 2);
    // Nine bytes of pixels are padded to 12. Blue at (2, 1) lands at byte 6 of the bottom row; red
    // at (0, 0) and green at (1, 0) land at bytes 14 and 16 in the second.
    const uint8_t expected[24] = {0, 0, 0,    0, 0,    0, 0xFF, 0, 0, 0, 0, 0,
                                  0, 0, 0xFF, 0, 0xFF, 0, 0,    0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bits, expected, 24), 0);

    // One scan line from the bottom only.
    uint8_t line[12] = {};
    ASSERT_EQ(GetDIBits(canvas.Dc(), canvas.Bitmap(), 1, 1, line, info.Get(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(line[2], 0xFF);

    // Written back as an 8-bit DIB with its own colours.
    Info paletted(3, -2, 8, {{0, 0, 0, 0}, {10, 20, 30, 0}});
    const uint8_t indexes[8] = {1, 0, 1, 0, 0, 1, 0, 0};
    ASSERT_EQ(
        SetDIBits(canvas.Dc(), canvas.Bitmap(), 0, 2, indexes, paletted.Get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(canvas.Raw(0, 0), 0x001E140Au);
    EXPECT_EQ(canvas.Raw(1, 0), 0u);
    EXPECT_EQ(canvas.Raw(1, 1), 0x001E140Au);

    EXPECT_EQ(GetDIBits(canvas.Dc(), nullptr, 0, 2, bits, info.Get(), DIB_RGB_COLORS), 0);
    // A width of 5 doesn't match the bitmap's 3. It has to be refused before copying, as rows of
    // 16 bytes would overrun the 24-byte buffer.
    Info wrong(5, 2, 24);
    EXPECT_EQ(GetDIBits(canvas.Dc(), canvas.Bitmap(), 0, 2, bits, wrong.Get(), DIB_RGB_COLORS), 0);
}

TEST(GdiBitmaps, DeviceBitmapsExchangeWordAlignedRows) {
    // Device bitmap rows are padded to 2 bytes, unlike DIB rows, which are padded to 4.
    const uint8_t rows[4] = {0xA0, 0x00, 0x50, 0x00};  // 4x2 monochrome, rows of 2 bytes
    HBITMAP bitmap = CreateBitmap(4, 2, 1, 1, rows);
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    GetObjectW(bitmap, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidthBytes, 2);
    uint8_t back[4] = {};
    EXPECT_EQ(GetBitmapBits(bitmap, sizeof(back), back), 4);
    EXPECT_EQ(std::memcmp(rows, back, 4), 0);
    // Two planes and a depth of 3 bits are both refused.
    EXPECT_EQ(CreateBitmap(4, 2, 2, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 2, 1, 3, nullptr), nullptr);
    DeleteObject(bitmap);

    // CreateDIBitmap on the screen's depth, filled from a DIB.
    Info info(2, 1, 24);
    // The second pixel is the bytes 4, 5, 6 in blue, green, red order, so it reads back as RGB(6,
    // 5, 4); the last two bytes are row padding.
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 0, 0};
    HDC screen = GetDC(nullptr);
    HBITMAP made =
        CreateDIBitmap(screen, &info.header, CBM_INIT, pixels, info.Get(), DIB_RGB_COLORS);
    ASSERT_NE(made, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    SelectObject(dc, made);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(6, 5, 4));
    DeleteDC(dc);
    DeleteObject(made);
    ReleaseDC(nullptr, screen);
}

}  // namespace
