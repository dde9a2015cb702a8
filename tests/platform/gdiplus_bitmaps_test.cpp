// GDI+ bitmaps of the stand-in: creation, pixel formats, locking, pixels, palettes, clones
// and the conversions to and from GDI bitmaps.
#include <cstring>
#include <vector>

#include "platform/win32/gdi.h"
#include "tests/platform/gdi_test_support.h"
#include "tests/platform/gdiplus_test_support.h"

namespace qx::test {
namespace {

// Exercises the flat GDI+ calls on bitmaps: a test typically writes through one route and reads
// back through another, so storage, conversion and status codes check each other. The routes are
// single pixels, locked memory, caller memory, palettes, clones and GDI handles. Colours travel as
// 0xAARRGGBB values and are converted to the bitmap's format on the way in and back on the way
// out. A lock shuts out other pixel access until it is released, so a successful lock is paired
// with an unlock. Image handles end with GdipDisposeImage and HBITMAPs with DeleteObject, in the
// test that obtained them.
class GdiplusBitmaps : public GdiplusTest {};

TEST_F(GdiplusBitmaps, CreationStatusCodes) {
    GpBitmap* b = nullptr;
    // A zero width, a negative height and an unknown format value are all bad parameters, and no
    // bitmap comes out of any call in this test, so there is nothing to dispose.
    EXPECT_EQ(GdipCreateBitmapFromScan0(0, 4, 0, PixelFormat32bppARGB, nullptr, &b),
              InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromScan0(4, -1, 0, PixelFormat32bppARGB, nullptr, &b),
              InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, 0x12345, nullptr, &b), InvalidParameter);
    // A genuine GDI+ format that has no support here is told apart from a made-up one by its
    // status.
    EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat48bppRGB, nullptr, &b), NotImplemented);
    EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, nullptr),
              InvalidParameter);
    // At 4 bytes a pixel this asks for 40,000,000,000 bytes. A 32-bit size would wrap round to
    // about 1.3 GB, so the size has to be worked out in a wider type for the request to be
    // refused.
    EXPECT_EQ(GdipCreateBitmapFromScan0(100000, 100000, 0, PixelFormat32bppARGB, nullptr, &b),
              OutOfMemory);
    std::vector<uint8_t> memory(64);
    EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 6, PixelFormat24bppRGB, memory.data(), &b),
              InvalidParameter)
        << "stride not a multiple of 4";
    // A stride of 8 passes the multiple-of-4 rule, but four 32-bit pixels need 16 bytes.
    EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 8, PixelFormat32bppARGB, memory.data(), &b),
              InvalidParameter)
        << "stride shorter than a row";
}

TEST_F(GdiplusBitmaps, SizeFormatResolutionAndType) {
    GpBitmap* b = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(5, 3, 0, PixelFormat24bppRGB, nullptr, &b), Ok);
    UINT w = 0, h = 0;
    PixelFormat format = 0;
    // These start from values that differ from the expected ones, so a call that returns Ok
    // without writing its result is caught.
    REAL dpi = 0;
    ImageType type = ImageTypeUnknown;
    EXPECT_EQ(GdipGetImageWidth(b, &w), Ok);
    EXPECT_EQ(GdipGetImageHeight(b, &h), Ok);
    EXPECT_EQ(GdipGetImagePixelFormat(b, &format), Ok);
    EXPECT_EQ(GdipGetImageHorizontalResolution(b, &dpi), Ok);
    EXPECT_EQ(GdipGetImageType(b, &type), Ok);
    EXPECT_EQ(w, 5u);
    EXPECT_EQ(h, 3u);
    EXPECT_EQ(format, PixelFormat24bppRGB);
    EXPECT_FLOAT_EQ(dpi, 96);
    EXPECT_EQ(type, ImageTypeBitmap);
    // A resolution of zero is refused even when the other axis is valid.
    EXPECT_EQ(GdipBitmapSetResolution(b, 0, 72), InvalidParameter);
    ASSERT_EQ(GdipBitmapSetResolution(b, 300, 72), Ok);
    // Reading the vertical value shows that the second argument went to the y axis, as 72 differs
    // from both the 300 beside it and the initial 96.
    EXPECT_EQ(GdipGetImageVerticalResolution(b, &dpi), Ok);
    EXPECT_FLOAT_EQ(dpi, 72);
    GpRectF bounds{};
    GpUnit unit = UnitWorld;
    // The bounds come in pixels and are not rescaled by the new 300 dpi: the width is still 5.
    EXPECT_EQ(GdipGetImageBounds(b, &bounds, &unit), Ok);
    EXPECT_EQ(unit, UnitPixel);
    EXPECT_FLOAT_EQ(bounds.Width, 5);
    EXPECT_EQ(GdipDisposeImage(b), Ok);
}

TEST_F(GdiplusBitmaps, PixelsRoundTripInEachFormat) {
    struct Case {
        PixelFormat format;
        ARGB written;
        ARGB read;
    };
    // Each row shows what a format keeps. Premultiplied storage with alpha 0 multiplies the colour
    // away, so it reads back as 0. Formats without alpha read as opaque, 0x12345678 becoming
    // 0xFF345678. The 16-bit rows use full or empty channels, which survive the cut to 5 or 6
    // bits: 255 is stored as 31 and expands to 255 again.
    const Case cases[] = {
        {PixelFormat32bppARGB, 0x80402010, 0x80402010},
        {PixelFormat32bppPARGB, 0xFF402010, 0xFF402010},
        {PixelFormat32bppPARGB, 0x00402010, 0x00000000},
        {PixelFormat32bppRGB, 0x80402010, 0xFF402010},
        {PixelFormat24bppRGB, 0x12345678, 0xFF345678},
        {PixelFormat16bppRGB565, 0xFFFF0000, 0xFFFF0000},
        {PixelFormat16bppRGB555, 0xFF00FF00, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        GpBitmap* b = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(3, 2, 0, c.format, nullptr, &b), Ok);
        // In a 3 by 2 bitmap (2, 1) is the last pixel, so a mistake in the stride or pixel size
        // would show here.
        ASSERT_EQ(GdipBitmapSetPixel(b, 2, 1, c.written), Ok);
        ARGB read = 0;
        ASSERT_EQ(GdipBitmapGetPixel(b, 2, 1, &read), Ok);
        EXPECT_EQ(read, c.read) << std::hex << c.format;
        // Column 3 is the first one past the right edge.
        EXPECT_EQ(GdipBitmapGetPixel(b, 3, 0, &read), InvalidParameter);
        EXPECT_EQ(GdipBitmapSetPixel(b, 0, -1, 0), InvalidParameter);
        GdipDisposeImage(b);
    }
}

TEST_F(GdiplusBitmaps, LockAndUnlockRoundTrips) {
    const PixelFormat formats[] = {PixelFormat24bppRGB, PixelFormat32bppRGB, PixelFormat32bppARGB,
                                   PixelFormat32bppPARGB};
    for (const PixelFormat format : formats) {
        GpBitmap* b = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(4, 3, 0, format, nullptr, &b), Ok);
        // Opaque colours are used throughout, because they come back unchanged from all four
        // formats, with or without alpha and premultiplied or not.
        ASSERT_EQ(GdipBitmapSetPixel(b, 1, 1, 0xFF102030), Ok);
        // A rectangle locked as 32bppARGB, written and read back in the bitmap's own format.
        const GpRect rect{1, 1, 2, 2};
        BitmapData data{};
        ASSERT_EQ(GdipBitmapLockBits(b, &rect, ImageLockModeRead | ImageLockModeWrite,
                                     PixelFormat32bppARGB, &data),
                  Ok);
        EXPECT_EQ(data.Width, 2u);
        EXPECT_EQ(data.PixelFormat, PixelFormat32bppARGB);
        auto* row = static_cast<uint8_t*>(data.Scan0);
        // Scan0 points at the rectangle's own corner, so the first four bytes are bitmap pixel (1,
        // 1), the one set above.
        uint32_t first;
        std::memcpy(&first, row, 4);
        EXPECT_EQ(first, 0xFF102030u) << std::hex << format;
        const uint32_t written = 0xFFA0B0C0;
        // One stride down and four bytes along is (1, 1) within the rectangle, which is (2, 2) in
        // the bitmap.
        std::memcpy(row + data.Stride + 4, &written, 4);
        // A second lock is refused while the first is held. It is handed the same data that the
        // unlock below still needs, so a refused call must not spoil it.
        EXPECT_EQ(GdipBitmapLockBits(b, &rect, ImageLockModeRead, PixelFormat32bppARGB, &data),
                  WrongState);
        ARGB colour = 0;
        // Pixel access is shut out for the whole bitmap, even at (0, 0), which lies outside the
        // locked rectangle.
        EXPECT_EQ(GdipBitmapGetPixel(b, 0, 0, &colour), WrongState);
        ASSERT_EQ(GdipBitmapUnlockBits(b, &data), Ok);
        EXPECT_EQ(GdipBitmapUnlockBits(b, &data), WrongState);
        // The write reaches the bitmap at the unlock at the latest, so it is read back after that.
        ASSERT_EQ(GdipBitmapGetPixel(b, 2, 2, &colour), Ok);
        EXPECT_EQ(colour, written) << std::hex << format;
        // The bitmap's own format is its memory: rows of the stride.
        ASSERT_EQ(GdipBitmapLockBits(b, nullptr, ImageLockModeRead, format, &data), Ok);
        EXPECT_EQ(data.Stride % 4, 0);
        // Bits 8 to 15 of a pixel format hold its bits per pixel. For 24 bits a row of four pixels
        // takes 4 * 24 / 8 = 12 bytes, for 32 bits 16.
        EXPECT_GE(data.Stride, static_cast<INT>(4 * ((format >> 8) & 0xFF) / 8));
        ASSERT_EQ(GdipBitmapUnlockBits(b, &data), Ok);
        // Columns 3 and 4 are asked for, but the last one is 3; a rectangle that sticks out is
        // refused, not trimmed.
        const GpRect outside{3, 0, 2, 1};
        EXPECT_EQ(GdipBitmapLockBits(b, &outside, ImageLockModeRead, format, &data),
                  InvalidParameter);
        GdipDisposeImage(b);
    }
}

TEST_F(GdiplusBitmaps, PremultipliedLockOfAStraightBitmap) {
    GpBitmap* b = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &b), Ok);
    ASSERT_EQ(GdipBitmapSetPixel(b, 0, 0, 0x80FF0000), Ok);
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(b, nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data), Ok);
    uint32_t v;
    std::memcpy(&v, data.Scan0, 4);
    // Red is scaled by alpha: 0xFF * 0x80 / 0xFF = 0x80, while alpha itself stays as it is.
    EXPECT_EQ(v, 0x80800000u);
    ASSERT_EQ(GdipBitmapUnlockBits(b, &data), Ok);
    GdipDisposeImage(b);
}

TEST_F(GdiplusBitmaps, CallerMemoryAndUserBuffers) {
    // The bitmap uses this memory directly, so the vector has to outlive it.
    std::vector<uint32_t> memory(4 * 2, 0xFF00FF00);
    GpBitmap* b = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 2, 16, PixelFormat32bppARGB,
                                        reinterpret_cast<BYTE*>(memory.data()), &b),
              Ok);
    ARGB colour = 0;
    ASSERT_EQ(GdipBitmapGetPixel(b, 3, 1, &colour), Ok);
    EXPECT_EQ(colour, 0xFF00FF00u);
    ASSERT_EQ(GdipBitmapSetPixel(b, 0, 1, 0xFF0000FF), Ok);
    // With 16 bytes a row, element 4 is pixel (0, 1). The change shows up in the caller's memory
    // without any lock or flush.
    EXPECT_EQ(memory[4], 0xFF0000FFu);
    // A caller's buffer receives the pixels converted.
    std::vector<uint8_t> buffer(12 * 2);
    BitmapData data{};
    // With a user buffer the caller fills in Stride and Scan0 before the lock. Four 24-bit pixels
    // take 12 bytes, already a multiple of 4, so two rows need 24.
    data.Stride = 12;
    data.Scan0 = buffer.data();
    ASSERT_EQ(GdipBitmapLockBits(b, nullptr, ImageLockModeRead | ImageLockModeUserInputBuf,
                                 PixelFormat24bppRGB, &data),
              Ok);
    EXPECT_EQ(data.Scan0, buffer.data());
    // Byte 12 opens the second row, and 24-bit pixels store blue first.
    EXPECT_EQ(buffer[12], 0xFF);  // blue of (0, 1)
    ASSERT_EQ(GdipBitmapUnlockBits(b, &data), Ok);
    GdipDisposeImage(b);
}

TEST_F(GdiplusBitmaps, IndexedBitmapsAndPalettes) {
    GpBitmap* b = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 2, 0, PixelFormat8bppIndexed, nullptr, &b), Ok);
    INT size = 0;
    ASSERT_EQ(GdipGetImagePaletteSize(b, &size), Ok);
    // The palette takes an 8-byte header, Flags and Count, plus 256 four-byte entries, 1032 bytes
    // in all, whether or not the entries were set.
    EXPECT_EQ(size, static_cast<INT>(8 + 256 * 4));
    // ColorPalette ends in a variable-length array, so it is laid over a byte buffer with room for
    // four entries.
    std::vector<uint8_t> storage(8 + 4 * 4);
    auto* palette = reinterpret_cast<ColorPalette*>(storage.data());
    palette->Flags = 0;
    palette->Count = 4;
    const ARGB entries[4] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0x000000FF};
    std::memcpy(palette->Entries, entries, sizeof entries);
    ASSERT_EQ(GdipSetImagePalette(b, palette), Ok);
    // Eight bytes hold the header and no entries, so the size is refused.
    EXPECT_EQ(GdipGetImagePalette(b, palette, 8), InvalidParameter);
    // Indexes are written through a lock in the bitmap's own format.
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(b, nullptr, ImageLockModeWrite, PixelFormat8bppIndexed, &data),
              Ok);
    // Index 3 goes to pixel (1, 0) and, one stride further on, index 1 to pixel (0, 1). Entry 3 is
    // blue with alpha 0, which shows that palette colours come back with their alpha untouched.
    static_cast<uint8_t*>(data.Scan0)[1] = 3;
    static_cast<uint8_t*>(data.Scan0)[data.Stride] = 1;
    ASSERT_EQ(GdipBitmapUnlockBits(b, &data), Ok);
    ARGB colour = 0;
    ASSERT_EQ(GdipBitmapGetPixel(b, 1, 0, &colour), Ok);
    EXPECT_EQ(colour, 0x000000FFu);
    ASSERT_EQ(GdipBitmapGetPixel(b, 0, 1, &colour), Ok);
    EXPECT_EQ(colour, 0xFFFF0000u);
    // A colour can't be stored in an indexed bitmap even when the palette holds it, as this red
    // does. Nor can the indexes be locked at another index width.
    EXPECT_EQ(GdipBitmapSetPixel(b, 0, 0, 0xFFFF0000), InvalidParameter);
    EXPECT_EQ(GdipBitmapLockBits(b, nullptr, ImageLockModeRead, PixelFormat4bppIndexed, &data),
              InvalidParameter);
    // Colour locks of an indexed bitmap read the palette.
    ASSERT_EQ(GdipBitmapLockBits(b, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(data.Scan0) + 4, 4);
    EXPECT_EQ(v, 0x000000FFu);
    ASSERT_EQ(GdipBitmapUnlockBits(b, &data), Ok);
    GpGraphics* g = nullptr;
    // Drawing on an indexed bitmap is refused, and the status for that is OutOfMemory.
    EXPECT_EQ(GdipGetImageGraphicsContext(b, &g), OutOfMemory);
    GdipDisposeImage(b);
}

TEST_F(GdiplusBitmaps, ClonesAreIndependent) {
    GpBitmap* b = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &b), Ok);
    ASSERT_EQ(GdipBitmapSetPixel(b, 2, 3, 0xFF112233), Ok);
    GpImage* clone = nullptr;
    ASSERT_EQ(GdipCloneImage(b, &clone), Ok);
    // The source pixel is cleared after the copy, so a clone that shared its memory would lose the
    // colour.
    ASSERT_EQ(GdipBitmapSetPixel(b, 2, 3, 0), Ok);
    ARGB colour = 0;
    ASSERT_EQ(GdipBitmapGetPixel(static_cast<GpBitmap*>(clone), 2, 3, &colour), Ok);
    EXPECT_EQ(colour, 0xFF112233u);
    GpBitmap* area = nullptr;
    ASSERT_EQ(
        GdipCloneBitmapAreaI(2, 2, 2, 2, PixelFormat24bppRGB, static_cast<GpBitmap*>(clone), &area),
        Ok);
    PixelFormat format = 0;
    ASSERT_EQ(GdipGetImagePixelFormat(area, &format), Ok);
    EXPECT_EQ(format, PixelFormat24bppRGB);
    // The area starts at (2, 2), so pixel (2, 3) of the clone becomes (0, 1).
    ASSERT_EQ(GdipBitmapGetPixel(area, 0, 1, &colour), Ok);
    EXPECT_EQ(colour, 0xFF112233u);
    // Columns and rows 3 and 4 are asked for in a 4 by 4 bitmap, which reaches one past the edge.
    EXPECT_EQ(GdipCloneBitmapAreaI(3, 3, 2, 2, 0, b, &area), InvalidParameter);
    GdipDisposeImage(area);
    GdipDisposeImage(clone);
    GdipDisposeImage(b);
}

TEST_F(GdiplusBitmaps, HbitmapRoundTrips) {
    DibCanvas dib(3, 2);
    std::memset(dib.Bits(), 0, 3 * 2 * 4);
    const uint32_t red = 0x00FF0000;
    // Eight bytes into row 1 is the third 32-bit pixel, (2, 1). Its top byte is 0, yet it reads
    // back opaque, because the bitmap arrives as 32bppRGB.
    std::memcpy(dib.Row(1) + 8, &red, 4);
    GpBitmap* b = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(dib.Bitmap(), nullptr, &b), Ok);
    PixelFormat format = 0;
    ASSERT_EQ(GdipGetImagePixelFormat(b, &format), Ok);
    EXPECT_EQ(format, PixelFormat32bppRGB);
    ARGB colour = 0;
    ASSERT_EQ(GdipBitmapGetPixel(b, 2, 1, &colour), Ok);
    EXPECT_EQ(colour, 0xFFFF0000u);
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(nullptr, nullptr, &b), InvalidParameter);
    GdipDisposeImage(b);

    // Out to GDI: premultiplied over the background.
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 1, 0, PixelFormat32bppARGB, nullptr, &b), Ok);
    ASSERT_EQ(GdipBitmapSetPixel(b, 0, 0, 0x80FF0000), Ok);
    ASSERT_EQ(GdipBitmapSetPixel(b, 1, 0, 0xFF00FF00), Ok);
    HBITMAP hbm = nullptr;
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(b, &hbm, 0), Ok);
    BITMAP info{};
    ASSERT_NE(GetObjectW(hbm, sizeof info, &info), 0);
    ASSERT_EQ(info.bmBitsPixel, 32);
    // The pixels are copied out before DeleteObject, since bmBits belongs to the bitmap. A single
    // row also makes the row order of the DIB irrelevant.
    uint32_t px[2];
    std::memcpy(px, info.bmBits, 8);
    // Over background 0 the half-transparent red keeps its alpha and is stored premultiplied.
    EXPECT_EQ(px[0], 0x80800000u);
    EXPECT_EQ(px[1], 0xFF00FF00u);
    DeleteObject(hbm);
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(b, &hbm, 0xFFFFFFFF), Ok);
    ASSERT_NE(GetObjectW(hbm, sizeof info, &info), 0);
    std::memcpy(px, info.bmBits, 8);
    // Over opaque white, red stays at 255 while green and blue become 255 * (255 - 128) / 255 =
    // 127, or 0x7F, and the result is opaque. The tolerance of 1 leaves room for rounding.
    EXPECT_TRUE(Near(px[0], 0xFFFF7F7F, 1));
    DeleteObject(hbm);
    GdipDisposeImage(b);
}

TEST_F(GdiplusBitmaps, FromGdiDib) {
    // The colour table follows the header directly, so one zeroed buffer holds both. Zero also
    // leaves biCompression at BI_RGB and table entry 0 black.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = 2;
    h->biHeight = 2;  // bottom-up
    h->biPlanes = 1;
    h->biBitCount = 8;
    h->biClrUsed = 2;
    auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
    table[1] = RGBQUAD{0xFF, 0, 0, 0};           // blue
    // Rows are padded to 4 bytes, so two rows of two 8-bit pixels take 8 bytes.
    uint8_t bits[8] = {1, 0, 0, 0, 0, 0, 0, 0};  // first row in memory is the bottom row
    GpBitmap* b = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromGdiDib(reinterpret_cast<BITMAPINFO*>(info.data()), bits, &b), Ok);
    ARGB colour = 0;
    // GDI+ counts rows from the top, so the first byte in memory turns up at y = 1.
    ASSERT_EQ(GdipBitmapGetPixel(b, 0, 1, &colour), Ok);
    EXPECT_EQ(colour, 0xFF0000FFu);
    ASSERT_EQ(GdipBitmapGetPixel(b, 0, 0, &colour), Ok);
    // The fourth byte of an RGBQUAD is reserved, not alpha: it is 0 here, yet the colour is
    // opaque.
    EXPECT_EQ(colour, 0xFF000000u);
    GdipDisposeImage(b);
}

}  // namespace
}  // namespace qx::test
