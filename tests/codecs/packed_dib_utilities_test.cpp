// Packed-DIB utilities: bitmaps turned into packed DIBs (depth chosen from the wish, rows
// bottom-up whatever the bitmap's own order) and the layout of packed DIBs checked against
// their block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "codecs/dib/bitmap_to_packed_dib.h"
#include "codecs/dib/global_block.h"
#include "codecs/dib/packed_dib_layout.h"
#include "draw/dib_section.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

// Builds small GDI bitmaps of one computed picture, converts them to packed DIBs and compares
// every colour byte with the formula that drew them. The same formula serves both sides, so a
// swapped channel, a flipped picture or a wrong stride shows as a mismatch. The layout test needs
// no bitmaps: it writes headers into blocks of chosen sizes and checks which are accepted and
// where their pixels start. The width of 5 makes 24-bit rows 15 bytes, padded to 16.
constexpr int32_t kW = 5;
constexpr int32_t kH = 3;

// B, G, R of pixel (x, y), y = 0 the top row.
uint8_t Channel(int32_t x, int32_t y, int c) {
    // Wraps modulo 256: the last pixel's red is 160 + 140 + 100 + 9 = 409, stored as 153. The
    // three factors differ, so swapping x, y or channels changes the values.
    return uint8_t(40 * x + 70 * y + 50 * c + 9);
}

// A DIB section of the picture, at 24 or 32 bits, bottom-up or top-down.
HBITMAP Section(int32_t bits, bool topDown) {
    HDC screen = GetDC(nullptr);
    void* data = nullptr;
    // A negative height asks GDI for a top-down section. The caller owns the returned bitmap and
    // must delete it.
    HBITMAP bitmap = hCreateDibSection(screen, kW, topDown ? -kH : kH, bits, &data);
    ReleaseDC(nullptr, screen);
    if (bitmap == nullptr) return nullptr;
    const int bytes = bits / 8;
    // Rows are padded to 4 bytes: 15 + 3 = 18, masked to 16. In a bottom-up section the top row y
    // = 0 therefore starts at 16 x 2 = 32.
    const int32_t stride = (kW * bytes + 3) & ~3;
    for (int32_t y = 0; y < kH; ++y) {
        uint8_t* row = static_cast<uint8_t*>(data) + stride * (topDown ? y : kH - 1 - y);
        for (int32_t x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c)
                row[x * bytes + c] = Channel(x, y, c);
    }
    return bitmap;
}

// A device bitmap (no bits of its own) holding the picture.
HBITMAP DeviceBitmap() {
    HBITMAP source = Section(24, false);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kW, kH);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kW;
    info.bmiHeader.biHeight = kH;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // GetObjectW fills in the address of the section's bits only when it is given a DIB section;
    // those bits then feed SetDIBits, which converts them to the screen's format.
    DIBSECTION section{};
    GetObjectW(source, sizeof(section), &section);
    SetDIBits(screen, bitmap, 0, kH, section.dsBm.bmBits, &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(source);
    return bitmap;
}

// The ASSERT lines return from this helper only, so the caller still deletes its bitmap. The
// fourth byte of 32-bit pixels is not compared, since Section does not set it either.
void ExpectPackedPicture(HGLOBAL dib, int32_t bits) {
    CGlobalLock lock(dib);
    ASSERT_NE(lock.pData(), nullptr);
    const auto& header = *reinterpret_cast<const BITMAPINFOHEADER*>(lock.pData());
    const int bytes = bits / 8;
    const uint32_t stride = (kW * bytes + 3) & ~3;
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, kW);
    EXPECT_EQ(header.biHeight, kH);  // bottom-up
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, bits);
    EXPECT_EQ(header.biCompression, uint32_t(BI_RGB));
    EXPECT_EQ(header.biClrUsed, 0u);
    EXPECT_EQ(header.biSizeImage, stride * kH);
    // At least, not exactly, because a global block may be larger than requested. At 24 bits this
    // is 40 + 16 x 3 = 88 bytes, and it must hold before the rows are read.
    ASSERT_GE(lock.nSize(), 40u + stride * kH);
    for (int32_t y = 0; y < kH; ++y) {
        const uint8_t* row = lock.pData() + 40 + stride * (kH - 1 - y);
        for (int32_t x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(row[x * bytes + c], Channel(x, y, c)) << x << ", " << y << ", " << c;
    }
}

TEST(PackedDibFromBitmap, DepthFromTheWishAndBottomUpRows) {
    // The expected depths show the rule: 24 bits for wishes of 0, 16 and 24, and 32 bits for 32
    // and 48. Each case makes its bitmap inside the loop, so none is shared.
    const struct {
        const char* name;
        HBITMAP (*make)();
        int wish;
        int32_t bits;
    } cases[] = {
        {"24-bit section, no wish", [] { return Section(24, false); }, 0, 24},
        {"24-bit section, 16 asked", [] { return Section(24, false); }, 16, 24},
        {"24-bit section, 32 asked", [] { return Section(24, false); }, 32, 32},
        {"32-bit section, 32 asked", [] { return Section(32, false); }, 32, 32},
        {"32-bit top-down section", [] { return Section(32, true); }, 32, 32},
        {"24-bit top-down section", [] { return Section(24, true); }, 24, 24},
        {"device bitmap", DeviceBitmap, 24, 24},
        {"device bitmap, 48 asked", DeviceBitmap, 48, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HBITMAP bitmap = c.make();
        ASSERT_NE(bitmap, nullptr);
        CGlobalBlock dib(hBitmapToPackedDib(bitmap, c.wish));
        ASSERT_NE(dib.hGet(), nullptr);
        ExpectPackedPicture(dib.hGet(), c.bits);
        DeleteObject(bitmap);
    }
}

TEST(PackedDibFromBitmap, NoBitmapNoDib) {
    EXPECT_EQ(hBitmapToPackedDib(nullptr, 24), nullptr);
    HBITMAP gone = Section(24, false);
    // The handle is not null but no longer names an object; the stock pen below is a live object
    // of the wrong type. Both must give null like a missing bitmap.
    DeleteObject(gone);
    EXPECT_EQ(hBitmapToPackedDib(gone, 24), nullptr);
    HGDIOBJ pen = GetStockObject(BLACK_PEN);
    EXPECT_EQ(hBitmapToPackedDib(static_cast<HBITMAP>(pen), 24), nullptr);
}

std::vector<uint8_t> Block(uint32_t headerSize, int32_t width, int32_t height, uint16_t bits,
                           uint32_t compression, uint32_t used, size_t bytes,
                           uint32_t imageBytes = 0) {
    // Zero-filled and exactly as long as asked, so one byte too few can be tested. Below 40 bytes
    // the header would not fit and is left out.
    std::vector<uint8_t> block(bytes);
    if (bytes < 40) return block;
    BITMAPINFOHEADER header{};
    header.biSize = headerSize;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biCompression = compression;
    header.biClrUsed = used;
    header.biSizeImage = imageBytes;
    std::memcpy(block.data(), &header, sizeof(header));
    return block;
}

TEST(PackedDibLayout, PartsFromTheHeaderCheckedAgainstTheBlock) {
    // Valid blocks are mostly exact fits. A full 8-bit table gives 40 + 4 x 256 = 1064, plus two
    // rows of 4 bytes makes 1072, and 1071 fails. Nine pixels at 1 bit take 2 bytes, padded to 4,
    // after a table of two entries at 40 + 8 = 48.
    const struct {
        const char* name;
        std::vector<uint8_t> block;
        bool valid;
        uint64_t offset;
        uint64_t image;
        bool topDown;
    } cases[] = {
        {"24 bits", Block(40, 3, 2, 24, BI_RGB, 0, 64), true, 40, 24, false},
        {"8 bits, full table", Block(40, 4, 2, 8, BI_RGB, 0, 1072), true, 1064, 8, false},
        {"8 bits, 20 used", Block(40, 4, 2, 8, BI_RGB, 20, 128), true, 120, 8, false},
        {"1 bit top-down", Block(40, 9, -2, 1, BI_RGB, 0, 56), true, 48, 8, true},
        {"masks after 40 bytes", Block(40, 1, 1, 32, BI_BITFIELDS, 0, 56), true, 52, 4, false},
        {"masks inside 108 bytes", Block(108, 1, 1, 32, BI_BITFIELDS, 0, 112), true, 108, 4, false},
        {"short colour table", Block(40, 4, 2, 8, BI_RGB, 0, 1071), false, 0, 0, false},
        {"short rows", Block(40, 3, 2, 24, BI_RGB, 0, 63), false, 0, 0, false},
        {"core header", Block(12, 3, 2, 24, BI_RGB, 0, 64), false, 0, 0, false},
        {"header beyond the block", Block(124, 3, 2, 24, BI_RGB, 0, 100), false, 0, 0, false},
        {"width 0", Block(40, 0, 2, 24, BI_RGB, 0, 64), false, 0, 0, false},
        {"height 0", Block(40, 3, 0, 24, BI_RGB, 0, 64), false, 0, 0, false},
        {"huge rows", Block(40, 0x7FFFFFFF, -0x7FFFFFFF, 32, BI_RGB, 0, 64), false, 0, 0, false},
        {"block under 40 bytes", Block(40, 3, 2, 24, BI_RGB, 0, 39), false, 0, 0, false},
        {"RLE8 bytes only", Block(40, 4, 2, 8, BI_RLE8, 2, 54, 6), true, 48, 6, false},
        {"bit count 0", Block(40, 30000, 16000, 0, BI_RGB, 0, 40), false, 0, 0, false},
        {"bit count 7", Block(40, 3, 2, 7, BI_RGB, 0, 64), false, 0, 0, false},
        {"header of 41 bytes", Block(41, 3, 2, 24, BI_RGB, 0, 64), false, 0, 0, false},
        {"RLE8 at 24 bits", Block(40, 3, 2, 24, BI_RLE8, 0, 64), false, 0, 0, false},
        {"masks at 24 bits", Block(40, 3, 2, 24, BI_BITFIELDS, 0, 64), false, 0, 0, false},
        {"JPEG inside", Block(40, 3, 2, 24, BI_JPEG, 0, 64), false, 0, 0, false},
        {"257 colours at 8 bits", Block(40, 1, 1, 8, BI_RGB, 257, 1200), false, 0, 0, false},
        {"3 colours at 1 bit", Block(40, 1, 1, 1, BI_RGB, 3, 60), false, 0, 0, false},
        {"most colours used", Block(40, 1, 1, 32, BI_RGB, UINT32_MAX, 64), false, 0, 0, false},
        // Compressed bytes that fit the block, for more pixels than a decoded image may have.
        {"RLE8 of 2^30 pixels", Block(40, 0x8000, 0x8000, 8, BI_RLE8, 1, 60, 6), false, 0, 0,
         false},
        {"height -2^31", Block(40, 1, INT32_MIN, 1, BI_RGB, 0, 64), false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        STPackedDibLayout layout{};
        ASSERT_EQ(bReadPackedDibLayout(c.block.data(), c.block.size(), &layout), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(layout.nPixelOffset, c.offset);
        EXPECT_EQ(layout.nImageBytes, c.image);
        EXPECT_EQ(layout.bTopDown, c.topDown);
        // The RLE8 case holds 6 compressed bytes, while its 4 x 2 pixels need 8 as plain rows, so
        // its layout is valid without whole rows.
        EXPECT_EQ(bHasWholeRows(layout, c.block.size()), layout.pHeader->biCompression != BI_RLE8);
    }
}

}  // namespace
