// The raster image core: block layout and its limits, palettes and the nearest-index cache,
// pixel access outside the image, images from raw pixels and GDI bitmaps, and drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "codecs/raster/raster_image.h"
#include "draw/dib_section.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

// Drops the fourth byte, so colour checks do not depend on alpha; tests that care about it read
// rgbReserved.
uint32_t Rgb(RGBQUAD q) {
    return uint32_t{q.rgbRed} << 16 | uint32_t{q.rgbGreen} << 8 | q.rgbBlue;
}

// RGBQUAD starts with blue: 0x123456 gives blue 0x56, green 0x34, red 0x12.
RGBQUAD Quad(uint32_t rgb, uint8_t fourth = 0) {
    return RGBQUAD{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), fourth};
}

TEST(RasterImage, CreateLaysOutTheBlock) {
    // Depths are rounded to what the class stores: 2 and 3 become 4, 5 becomes 8, 16 and 32 become
    // 24. Rows are padded to 4 bytes, so 9 pixels at 4 bits need 4.5 bytes, rounded to 5 and
    // padded to 8. Paletted depths get 2, 16 or 256 entries, 24 bits none.
    const struct {
        int32_t width, height, bits;
        int32_t depth;
        uint32_t rowBytes, entries;
    } cases[] = {
        {3, 1, 24, 24, 12, 0}, {3, 1, 1, 1, 4, 2},  {5, 2, 32, 24, 16, 0}, {5, 2, 16, 24, 16, 0},
        {9, 1, 2, 4, 8, 16},   {9, 1, 3, 4, 8, 16}, {5, 1, 5, 8, 8, 256},  {5, 1, 8, 8, 8, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        CRasterImage image;
        const uint8_t* block = image.Create(c.width, c.height, c.bits);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(image.nBitsPerPixel(), c.depth);
        EXPECT_EQ(image.nRowBytes(), c.rowBytes);
        EXPECT_EQ(image.nPaletteCount(), c.entries);
        EXPECT_EQ(image.pPaletteEntries() != nullptr, c.entries != 0);
        EXPECT_EQ(image.nImageSize(), c.rowBytes * uint32_t(c.height));
        // Header, palette and rows form one block: the 5 x 1 case at 8 bits has 40 + 1024 + 8 =
        // 1072 bytes. A fatal check, as the loop below reads up to this size.
        ASSERT_EQ(image.nDibBytes(), 40 + 4 * c.entries + c.rowBytes * uint32_t(c.height));
        BITMAPINFOHEADER header{};
        std::memcpy(&header, block, sizeof header);
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, c.width);
        EXPECT_EQ(header.biHeight, c.height);
        EXPECT_EQ(header.biBitCount, c.depth);
        EXPECT_EQ(header.biClrUsed, c.entries);
        EXPECT_EQ(header.biXPelsPerMeter, 3780);
        EXPECT_EQ(image.pPixelRows(), block + 40 + 4 * c.entries);
        // Palette and pixels start zeroed.
        for (size_t i = 40; i < image.nDibBytes(); ++i)
            ASSERT_EQ(block[i], 0) << i;
    }
}

TEST(RasterImage, CreateRefusesEmptyAndHugeSizes) {
    // 65536 x 65536 is 2^32 pixels, which wraps to 0 in 32 bits, so a product taken in 32 bits
    // would look small. The last case is one pixel above the size that is accepted below.
    const struct {
        int32_t width, height;
    } cases[] = {{0, 5}, {5, 0}, {-3, 5}, {5, -1}, {65536, 65536}, {100'000'001, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Starts from an image with pixels and an alpha plane, to show that a refused Create drops
        // the old contents instead of keeping them.
        CRasterImage image(4, 4, 24);
        image.pCreateAlphaPlane();
        EXPECT_EQ(image.Create(c.width, c.height, 24), nullptr);
        EXPECT_TRUE(image.bIsEmpty());
        EXPECT_FALSE(image.bHasAlphaPlane());
        EXPECT_STREQ(image.pszLastError(), "CRasterImage::Create can't allocate memory");
        EXPECT_EQ(image.pPixelRows(), nullptr);
        EXPECT_FALSE(image.bFlipVertical());
    }
    CRasterImage limit;
    // Exactly 100,000,000 pixels are still accepted. One bit a pixel keeps the block small: rows
    // of 1252 bytes, about 12.5 MB.
    EXPECT_NE(limit.Create(10000, 10000, 1), nullptr);
}

TEST(RasterImage, StandardAndGreyPalettes) {
    CRasterImage eight(1, 1, 8);
    eight.SetStandardPalette();
    // Samples from both ends of the palette, where Windows keeps its static colours, and from the
    // grey entries at 226 and 245.
    const struct {
        uint32_t index, rgb;
    } entries[] = {{0, 0x000000},   {7, 0xC0C0C0},   {8, 0xC0DCC0},   {9, 0xA6CAF0},
                   {226, 0xF2F2F2}, {245, 0x0E0E0E}, {246, 0xFFFBF0}, {247, 0xA0A0A4},
                   {248, 0x808080}, {255, 0xFFFFFF}};
    for (const auto& e : entries) {
        EXPECT_EQ(Rgb(eight.GetPaletteEntry(e.index)), e.rgb) << e.index;
        EXPECT_EQ(eight.GetPaletteEntry(e.index).rgbReserved, 0);
    }
    CRasterImage four(1, 1, 4);
    four.SetStandardPalette();
    EXPECT_EQ(Rgb(four.GetPaletteEntry(1)), 0x800000u);
    EXPECT_EQ(Rgb(four.GetPaletteEntry(8)), 0x808080u);
    EXPECT_EQ(Rgb(four.GetPaletteEntry(12)), 0x0000FFu);
    // The pixel rows follow the palette directly in the block, so an unchecked index 16 would
    // return pixel bytes as a colour.
    EXPECT_EQ(Rgb(four.GetPaletteEntry(16)), 0u);  // past the entries

    four.SetGreyPalette();
    // 16 greys lie 255 / 15 = 17 apart, which is 0x11; entry 15 is therefore exactly white.
    EXPECT_EQ(Rgb(four.GetPaletteEntry(1)), 0x111111u);
    EXPECT_EQ(Rgb(four.GetPaletteEntry(15)), 0xFFFFFFu);
}

TEST(RasterImage, PixelsByDepthAndOutsideTheImage) {
    for (int32_t bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        CRasterImage image(5, 3, bits);
        // Paletted images store the index of the nearest entry, so black and white must be in the
        // palette for the colours below to read back exactly. At 24 bits there is no palette to
        // fill.
        image.SetGreyPalette();
        // The index of white: 1, 15 or 255. It is not used at 24 bits, where pixels have no index.
        const uint32_t top = bits == 24 ? 0 : image.nPaletteCount() - 1;
        // Distinct colours at the corners that tell the rows apart.
        image.SetColourRefAt(0, 0, RGB(255, 255, 255));
        image.SetColourRefAt(4, 2, RGB(255, 255, 255));
        EXPECT_EQ(Rgb(image.GetColourAt(0, 0)), 0xFFFFFFu);
        EXPECT_EQ(Rgb(image.GetColourAt(1, 0)), 0u);
        EXPECT_EQ(Rgb(image.GetColourAt(4, 2)), 0xFFFFFFu);
        // Outside: the bottom-left pixel, writes ignored.
        image.SetColourRefAt(0, 0, RGB(0, 0, 0));
        // The neighbour gets the opposite colour, so a read that lands one pixel off the corner
        // gives a different answer.
        image.SetColourRefAt(1, 0, RGB(255, 255, 255));
        EXPECT_EQ(Rgb(image.GetColourAt(-1, -1)), 0u);
        image.SetColourRefAt(0, 0, RGB(255, 255, 255));
        // The corner was black a moment ago and is white now; outside reads have to follow it,
        // which a fixed fallback colour would not do.
        for (auto [x, y] : {std::pair{-1, -1}, {5, 0}, {0, 3}, {100, -100}})
            EXPECT_EQ(Rgb(image.GetColourAt(x, y)), 0xFFFFFFu) << x << "," << y;
        image.SetColourRefAt(5, 0, RGB(0, 0, 0));
        // Reads outside go to the corner, writes must not: if this one did, index 0 would replace
        // top in the checks below.
        image.SetIndexAt(-1, 0, 0);
        EXPECT_EQ(Rgb(image.GetColourAt(4, 0)), 0u);
        if (bits != 24) {
            EXPECT_EQ(image.nIndexAt(0, 0), top);
            EXPECT_EQ(image.nIndexAt(-7, 9), top);
        }
    }
    // Row layout: 4-bit left pixel in the high nibble, 1-bit in the top bit, rows bottom-up.
    CRasterImage four(3, 2, 4);
    four.SetIndexAt(0, 1, 0xA);
    four.SetIndexAt(1, 1, 0x5);
    // Row y = 1 starts one row length into the pixels, since y counts upwards from the first row
    // in memory. Indices 0xA and 0x5 share its first byte.
    EXPECT_EQ(four.pPixelRows()[four.nRowBytes()], 0xA5);
    CRasterImage one(9, 1, 1);
    one.SetIndexAt(0, 0, 1);
    one.SetIndexAt(8, 0, 1);
    EXPECT_EQ(one.pPixelRows()[0], 0x80);
    // Pixel 8 is the first one of the second byte, so it takes that byte's top bit.
    EXPECT_EQ(one.pPixelRows()[1], 0x80);
}

TEST(RasterImage, AlphaFollowsThePlane) {
    CRasterImage image(2, 2, 24);
    // The last argument asks for the fourth byte to be stored as alpha; without a plane the colour
    // is set and the alpha is lost.
    image.SetColourAt(1, 1, Quad(0x123456, 77), true);
    EXPECT_EQ(image.GetColourAt(1, 1).rgbReserved, 0);  // no plane: not kept
    ASSERT_NE(image.pCreateAlphaPlane(), nullptr);
    image.SetColourAt(1, 1, Quad(0x123456, 77), true);
    // With false the colour changes but the plane keeps its value, here the 0 it was created with.
    image.SetColourAt(0, 1, Quad(0x123456, 99), false);
    EXPECT_EQ(image.nAlphaAt(1, 1), 77);
    EXPECT_EQ(image.nAlphaAt(0, 1), 0);
    EXPECT_EQ(image.GetColourAt(1, 1).rgbReserved, 77);
    EXPECT_EQ(image.nAlphaAt(2, 0), 0);
    EXPECT_EQ(image.pAlphaAddress(-1, 0), nullptr);

    // Halves of old and new, rounded down: 0x12 and 0xFF give 136.5, stored as 0x88; 0x34 gives
    // 153.5, stored as 0x99; 0x56 gives 170.5, stored as 0xAA.
    image.BlendColourAt(1, 1, Quad(0xFFFFFF, 200), 0.5f, true);
    EXPECT_EQ(Rgb(image.GetColourAt(1, 1)), 0x8899AAu);
    EXPECT_EQ(image.nAlphaAt(1, 1), 200);  // the colour's alpha, unblended
}

TEST(RasterImage, NearestIndexCacheAnswersAsASearch) {
    CRasterImage image(1, 1, 8);
    image.SetStandardPalette();
    // A plain search as the reference. The strict comparison keeps the lowest index among equal
    // distances, and the start value lies above the largest possible distance, 3 x 255 x 255 =
    // 195075.
    const auto search = [&image](RGBQUAD colour) {
        uint32_t best = 0;
        int32_t bestDistance = 1 << 30;
        for (uint32_t i = 0; i < 256; ++i) {
            const RGBQUAD e = image.GetPaletteEntry(i);
            const int32_t r = e.rgbRed - colour.rgbRed, g = e.rgbGreen - colour.rgbGreen,
                          b = e.rgbBlue - colour.rgbBlue;
            if (r * r + g * g + b * b < bestDistance) {
                bestDistance = r * r + g * g + b * b;
                best = i;
            }
        }
        return best;
    };
    // A fixed seed gives the same colours in each run, so a failing i can be reproduced.
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        // Runs of one colour, as a re-mapped image gives them, and palette changes between.
        const RGBQUAD colour = Quad(random() & 0xFFFFFF, uint8_t(random()));
        for (int again = 0; again < 3; ++again)
            ASSERT_EQ(image.nNearestPaletteIndex(colour), search(colour)) << i;
        // Replaces the entry that was just the nearest one, so the following lookups run against a
        // changed palette. The search reads the entries afresh and needs no update.
        if (i % 50 == 0) image.SetPaletteEntry(search(colour), Quad(0x010203));
    }
    // Equally near entries: the first wins; the fourth byte does not count.
    image.SetPaletteEntry(3, Quad(0x102030, 9));
    image.SetPaletteEntry(4, Quad(0x102030));
    EXPECT_EQ(image.nNearestPaletteIndex(Quad(0x102030)), 3u);
}

TEST(RasterImage, LookupTableOnPalettesAndPixels) {
    uint8_t inverse[256];
    for (int i = 0; i < 256; ++i)
        inverse[i] = uint8_t(255 - i);
    // With a palette the table changes the entries and leaves the indices alone: 0x10, 0x20, 0x30
    // become 0xEF, 0xDF, 0xCF, while pixel index 5 and the entry's fourth byte stay.
    CRasterImage paletted(2, 1, 8);
    paletted.SetPaletteEntry(5, Quad(0x102030, 7));
    paletted.SetIndexAt(1, 0, 5);
    ASSERT_TRUE(paletted.bApplyLookupTable(inverse));
    EXPECT_EQ(paletted.nIndexAt(1, 0), 5u);
    EXPECT_EQ(Rgb(paletted.GetPaletteEntry(5)), 0xEFDFCFu);
    EXPECT_EQ(paletted.GetPaletteEntry(5).rgbReserved, 7);

    CRasterImage direct(1, 1, 24);
    direct.SetColourRefAt(0, 0, RGB(0x10, 0x20, 0x30));
    ASSERT_TRUE(direct.bApplyLookupTable(inverse));
    EXPECT_EQ(Rgb(direct.GetColourAt(0, 0)), 0xEFDFCFu);
    // One pixel fills bytes 0 to 2 of a 4-byte row; the zero in byte 3 turns into 0xFF as well.
    EXPECT_EQ(direct.pPixelRows()[3], 0xFF);  // row padding too

    CRasterImage empty;
    EXPECT_FALSE(empty.bApplyLookupTable(inverse));
}

TEST(RasterImage, FromRawPixels) {
    // Two 32-bit rows: the first becomes the bottom row, its fourth bytes the alpha plane.
    const uint8_t rows[2][8] = {{1, 2, 3, 10, 4, 5, 6, 20}, {7, 8, 9, 30, 11, 12, 13, 40}};
    CRasterImage image;
    // The last two arguments are the bits a pixel and the bytes a source row takes, 2 x 4 = 8. The
    // pixels are stored at 24 bits, so the fourth bytes survive only in the alpha plane.
    ASSERT_TRUE(image.bCreateFromPixels(rows, 2, 2, 32, 8));
    EXPECT_EQ(image.nBitsPerPixel(), 24);
    ASSERT_TRUE(image.bHasAlphaPlane());
    // Source bytes 4, 5, 6 are blue, green, red.
    EXPECT_EQ(Rgb(image.GetColourAt(1, 0)), 0x060504u);
    EXPECT_EQ(image.GetColourAt(1, 0).rgbReserved, 20);
    EXPECT_EQ(Rgb(image.GetColourAt(0, 1)), 0x090807u);

    const uint8_t grey[2] = {0x0F, 0x30};
    // No palette is passed, so 4-bit values read as greys 17 apart: the right nibble F of 0x0F is
    // white, the left nibble 3 of 0x30 is 51, or 0x33. The alpha plane of the previous image has
    // to go too.
    ASSERT_TRUE(image.bCreateFromPixels(grey, 2, 2, 4, 1));
    EXPECT_FALSE(image.bHasAlphaPlane());
    EXPECT_EQ(Rgb(image.GetColourAt(1, 0)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(image.GetColourAt(0, 1)), 0x333333u);

    EXPECT_FALSE(image.bCreateFromPixels(nullptr, 2, 2, 24, 8));
    EXPECT_FALSE(image.bCreateFromPixels(rows, 2, 2, 16, 8));
    // Two pixels of 4 bytes need 8 bytes a row, one more than is given.
    EXPECT_FALSE(image.bCreateFromPixels(rows, 2, 2, 32, 7));  // rows shorter than their pixels
}

TEST(RasterImage, CopyAndMove) {
    CRasterImage source(3, 2, 8);
    source.SetPaletteEntry(2, Quad(0xABCDEF));
    source.SetIndexAt(2, 1, 2);
    source.pCreateAlphaPlane();
    source.SetAlphaAt(2, 1, 99);
    // The flag covers the pixels only: with false the copy has the size, the palette and the alpha
    // plane, but its indices are zero.
    CRasterImage whole(source, true);
    EXPECT_EQ(Rgb(whole.GetColourAt(2, 1)), 0xABCDEFu);
    EXPECT_EQ(whole.nAlphaAt(2, 1), 99);
    CRasterImage paletteOnly(source, false);
    EXPECT_EQ(paletteOnly.nIndexAt(2, 1), 0u);
    EXPECT_EQ(Rgb(paletteOnly.GetPaletteEntry(2)), 0xABCDEFu);
    EXPECT_EQ(paletteOnly.nAlphaAt(2, 1), 99);

    CRasterImage moved;
    // A move hands over pixels and alpha plane and leaves the source empty, not as a second owner.
    moved.MoveFrom(whole);
    EXPECT_TRUE(whole.bIsEmpty());
    EXPECT_FALSE(whole.bHasAlphaPlane());
    EXPECT_EQ(Rgb(moved.GetColourAt(2, 1)), 0xABCDEFu);
    EXPECT_EQ(moved.nAlphaAt(2, 1), 99);
}

// A 32-bit top-down DIB section whose pixels the test writes directly.
struct CSection {
    uint32_t* pBits = nullptr;  // before the bitmap, which sets it
    HBITMAP hBitmap;
    // The negative height makes the section top-down, so pBits[0] is the top-left pixel.
    CSection(int32_t width, int32_t height)
        : hBitmap(
              hCreateDibSection(nullptr, width, -height, 32, reinterpret_cast<void**>(&pBits))) {}
    ~CSection() { DeleteObject(hBitmap); }
};

TEST(RasterImage, FromBitmapHandles) {
    // A DIB section with alpha, rows top-down in its own memory.
    CSection section(2, 2);
    ASSERT_NE(section.pBits, nullptr);
    // Each value is alpha, red, green, blue from the high byte down. The section counts rows from
    // the top and the image from the bottom, so this pixel is read back at (0, 1) and pBits[3] at
    // (1, 0).
    section.pBits[0] = 0x80102030;  // top-left
    section.pBits[3] = 0xFF405060;  // bottom-right
    CRasterImage image;
    image.CreateFromBitmapHandle(section.hBitmap, true);
    ASSERT_FALSE(image.bIsEmpty());
    EXPECT_EQ(image.nBitsPerPixel(), 24);
    ASSERT_TRUE(image.bHasAlphaPlane());
    EXPECT_EQ(Rgb(image.GetColourAt(0, 1)), 0x102030u);
    EXPECT_EQ(image.nAlphaAt(0, 1), 0x80);
    EXPECT_EQ(Rgb(image.GetColourAt(1, 0)), 0x405060u);
    EXPECT_EQ(image.nAlphaAt(1, 0), 0xFF);
    image.CreateFromBitmapHandle(section.hBitmap, false);
    EXPECT_FALSE(image.bHasAlphaPlane());

    // A device bitmap has no bits of its own: its pixels and alpha come through GetDIBits.
    HDC screen = GetDC(nullptr);
    // Made from the screen DC, as a new memory DC holds a monochrome bitmap and would give a
    // monochrome one here.
    HBITMAP device = CreateCompatibleBitmap(screen, 3, 2);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(device, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, device);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Right and bottom are exclusive in a RECT, so only column 2 turns red.
    const RECT right{2, 0, 3, 2};
    FillRect(dc, &right, red);
    // GetDIBits requires that the bitmap is not selected into a DC, so it is taken out before the
    // image reads it.
    SelectObject(dc, old);
    image.CreateFromBitmapHandle(device, true);
    ASSERT_FALSE(image.bIsEmpty());
    EXPECT_EQ(image.nWidth(), 3);
    EXPECT_EQ(Rgb(image.GetColourAt(2, 0)), 0xFF0000u);
    EXPECT_EQ(Rgb(image.GetColourAt(0, 0)), 0u);
    EXPECT_STREQ(image.pszLastError(), "");
    DeleteObject(red);
    DeleteDC(dc);
    DeleteObject(device);

    // A null handle must also clear the image, which still holds the device bitmap's pixels here.
    image.CreateFromBitmapHandle(nullptr, true);
    EXPECT_TRUE(image.bIsEmpty());
}

// A 4 x 4 white 32-bit target in a memory DC.
struct CTarget {
    // Declared first and so destroyed last: the destructor body has then taken the bitmap out of
    // the DC, and DeleteObject can free it.
    CSection section{4, 4};
    HDC hDc = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld;
    CTarget() {
        hOld = SelectObject(hDc, section.hBitmap);
        for (int i = 0; i < 16; ++i)
            section.pBits[i] = 0xFFFFFF;
    }
    ~CTarget() {
        SelectObject(hDc, hOld);
        DeleteDC(hDc);
    }
    uint32_t At(int x, int y) {
        // GDI may batch its drawing calls; without the flush the section's memory could still show
        // the old pixels.
        GdiFlush();
        // Here y counts from the top, unlike in the image. The mask drops the fourth byte, which
        // is not part of the colour.
        return section.pBits[y * 4 + x] & 0xFFFFFF;
    }
};

TEST(RasterImage, DrawOneToOneStretchedClippedAndBlended) {
    // 2 x 2: bottom row black and red, top row green and blue.
    CRasterImage image(2, 2, 24);
    image.SetColourRefAt(0, 0, RGB(0, 0, 0));
    image.SetColourRefAt(1, 0, RGB(255, 0, 0));
    image.SetColourRefAt(0, 1, RGB(0, 255, 0));
    image.SetColourRefAt(1, 1, RGB(0, 0, 255));
    {
        CTarget target;
        // A width and height of -1 draw at the image's own size. The image's top row, y = 1, lands
        // on target row 1, so its red pixel (1, 0) ends up at (2, 2).
        EXPECT_EQ(image.Draw(target.hDc, 1, 1, -1, -1, nullptr), 1);
        EXPECT_EQ(target.At(1, 1), 0x00FF00u);
        EXPECT_EQ(target.At(2, 2), 0xFF0000u);
        EXPECT_EQ(target.At(0, 0), 0xFFFFFFu);
        EXPECT_EQ(target.At(3, 3), 0xFFFFFFu);
    }
    {
        CTarget target;
        ASSERT_EQ(image.Draw(target.hDc, 0, 0, 4, 4, nullptr), 1);
        // Doubling repeats each pixel in a 2 x 2 block without mixing colours; the image's upper
        // row fills the upper half.
        const uint32_t expected[4][4] = {{0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF},
                                         {0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF},
                                         {0x000000, 0x000000, 0xFF0000, 0xFF0000},
                                         {0x000000, 0x000000, 0xFF0000, 0xFF0000}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(target.At(x, y), expected[y][x]) << x << y;
    }
    {
        // Clipped to the left column; the DC's clip is open again afterwards.
        CTarget target;
        const RECT clip{0, 0, 1, 4};
        // Without the clip (1, 3) would be black, as in the table above, so white there proves
        // that it took effect.
        ASSERT_EQ(image.Draw(target.hDc, 0, 0, 4, 4, &clip), 1);
        EXPECT_EQ(target.At(0, 3), 0u);
        EXPECT_EQ(target.At(1, 3), 0xFFFFFFu);
        // Drawn outside the earlier clip on purpose: if that were still selected, (3, 3) would
        // stay white.
        ASSERT_EQ(image.Draw(target.hDc, 2, 2, -1, -1, nullptr), 1);
        EXPECT_EQ(target.At(3, 3), 0xFF0000u);
    }
    EXPECT_EQ(image.Draw(nullptr, 0, 0, -1, -1, nullptr), 0);
    // The temporary target lives until the end of the full expression, so its DC is valid during
    // the call; the zero width is what makes Draw answer 0.
    EXPECT_EQ(image.Draw(CTarget().hDc, 0, 0, 0, 2, nullptr), 0);

    // Alpha 0 leaves the destination, 255 copies, the rest blends.
    ASSERT_NE(image.pCreateAlphaPlane(), nullptr);
    {
        CTarget target;
        // The new plane is all zero, so nothing shows, yet the call still counts as drawn.
        ASSERT_EQ(image.Draw(target.hDc, 0, 0, -1, -1, nullptr), 1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(target.At(x, y), 0xFFFFFFu);
        // Image row 0 is drawn on target row 1, so these two alphas are checked at (1, 1) and (0,
        // 1); (0, 0) shows an image pixel whose alpha is still 0.
        image.SetAlphaAt(1, 0, 255);
        image.SetAlphaAt(0, 0, 128);
        ASSERT_EQ(image.Draw(target.hDc, 0, 0, -1, -1, nullptr), 1);
        EXPECT_EQ(target.At(1, 1), 0xFF0000u);
        // 255 x 127 is 32385, and the shift divides by 256 and rounds down to 126, or 0x7E.
        EXPECT_EQ(target.At(0, 1), 0x7E7E7Eu);  // (0 x 128 + 255 x 127) >> 8
        EXPECT_EQ(target.At(0, 0), 0xFFFFFFu);
    }
}

}  // namespace
