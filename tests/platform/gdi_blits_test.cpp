// Blits: every raster operation the module uses, colour conversions, stretching and the DIB
// transfers.
#include <cstring>

#include "platform/win32/gdi.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using qx::test::DibCanvas;
using qx::test::Selected;
using Rows = std::vector<std::string>;

// Runs block transfers between small canvases and compares the resulting pixels with hand-computed
// values or letter pictures. The cases go from raster operations and pattern fills through
// monochrome conversion, stretching and clipping to drawing straight from DIB memory. Canvases
// hold 32-bit pixels unless stated otherwise, and small numbers serve as pixel values so that each
// pixel's origin can be recognised. Stretch mode, clip region, brush and text colours belong to
// the device context, so each test sets them before the transfer that depends on them.
TEST(GdiBlits, RasterOperationsCombineAllBitsOfPatternSourceAndDestination) {
    // The top byte is not zero in source and destination, so the expected values also prove that
    // the operations work on all 32 bits. SRCPAINT, for example, combines 0x40 and 0x80 into 0xC0
    // there.
    constexpr uint32_t kSource = 0x40F0CC0A;
    constexpr uint32_t kDest = 0x80550F3C;
    constexpr COLORREF kBrush = RGB(0x33, 0x66, 0x99);  // pixel value 0x00336699
    struct Case {
        const char* name;
        // The last case has no named constant: it is pattern AND source, then OR destination.
        // 0x00336699 AND 0x40F0CC0A is 0x00304408, and OR 0x80550F3C gives 0x80754F3C.
        DWORD rop;
        uint32_t expected;
    };
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, 0x40F0CC0A},         {"SRCPAINT", SRCPAINT, 0xC0F5CF3E},
        {"SRCAND", SRCAND, 0x00500C08},           {"SRCINVERT", SRCINVERT, 0xC0A5C336},
        {"SRCERASE", SRCERASE, 0x40A0C002},       {"NOTSRCCOPY", NOTSRCCOPY, 0xBF0F33F5},
        {"NOTSRCERASE", NOTSRCERASE, 0x3F0A30C1}, {"MERGECOPY", MERGECOPY, 0x00304408},
        {"MERGEPAINT", MERGEPAINT, 0xBF5F3FFD},   {"PATCOPY", PATCOPY, 0x00336699},
        {"PATPAINT", PATPAINT, 0xBF7F7FFD},       {"PATINVERT", PATINVERT, 0x806669A5},
        {"DSTINVERT", DSTINVERT, 0x7FAAF0C3},     {"BLACKNESS", BLACKNESS, 0x00000000},
        {"WHITENESS", WHITENESS, 0xFFFFFFFF},     {"DPSao", 0x00EA02E9, 0x80754F3C},
    };
    // Both canvases are rebuilt for each operation, because the result overwrites the destination
    // that the next one would start from.
    for (const Case& k : cases) {
        DibCanvas source(2, 2);
        DibCanvas dest(3, 2);
        source.Fill(kSource);
        dest.Fill(kDest);
        Selected brush(dest.Dc(), CreateSolidBrush(kBrush));
        ASSERT_TRUE(BitBlt(dest.Dc(), 0, 0, 2, 2, source.Dc(), 0, 0, k.rop)) << k.name;
        EXPECT_EQ(dest.Raw(0, 0), k.expected) << k.name;
        EXPECT_EQ(dest.Raw(1, 1), k.expected) << k.name;
        // The destination is one column wider than the transfer, so this pixel shows that nothing
        // is written beyond it.
        EXPECT_EQ(dest.Raw(2, 0), kDest) << k.name;
    }
}

TEST(GdiBlits, PatBltTakesOnlyPatternOperations) {
    DibCanvas c(4, 2);
    c.Fill(0x00FFFFFF);
    Selected brush(c.Dc(), CreateSolidBrush(RGB(0, 0, 0xFF)));
    // Starting at x = 3 with width -2 covers columns 1 and 2; column 3 itself stays untouched.
    ASSERT_TRUE(PatBlt(c.Dc(), 3, 0, -2, 2, PATCOPY));  // a negative width reaches left
    EXPECT_EQ(c.Mask(0x00FFFFFF), (Rows{".##.", ".##."}));
    // SRCCOPY needs a source, and PatBlt has none to offer.
    EXPECT_FALSE(PatBlt(c.Dc(), 0, 0, 2, 2, SRCCOPY));
    SelectObject(c.Dc(), GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(PatBlt(c.Dc(), 0, 0, 4, 2, PATCOPY));  // a null brush draws nothing
    EXPECT_EQ(c.Raw(0, 0), 0x00FFFFFFu);
}

TEST(GdiBlits, MonochromeBitmapsMeetColourThroughTextAndBackgroundColours) {
    // The leftmost pixel is the highest bit, so 0x50 reads 0101 across the four pixels; the second
    // byte only pads the row to 2 bytes.
    const uint8_t bits[2] = {0x50, 0x00};  // 0 1 0 1
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
    HDC monoDc = CreateCompatibleDC(nullptr);
    SelectObject(monoDc, mono);
    DibCanvas colour(4, 1);
    SetTextColor(colour.Dc(), RGB(255, 0, 0));
    SetBkColor(colour.Dc(), RGB(0, 0, 255));
    // The two colours come from the colour context, not the monochrome one, in both directions of
    // the transfer.
    ASSERT_TRUE(BitBlt(colour.Dc(), 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY));
    EXPECT_EQ(colour.Raw(0, 0), 0x00FF0000u);  // 0: the text colour
    EXPECT_EQ(colour.Raw(1, 0), 0x000000FFu);  // 1: the background colour

    // Back to monochrome: the source's background colour becomes 1, the rest 0.
    colour.SetRaw(2, 0, 0x00123456);
    SetBkColor(colour.Dc(), RGB(0x12, 0x34, 0x56));
    ASSERT_TRUE(BitBlt(monoDc, 0, 0, 4, 1, colour.Dc(), 0, 0, SRCCOPY));
    uint8_t back[2] = {};
    GetBitmapBits(mono, 2, back);
    EXPECT_EQ(back[0], 0x20);
    // The bitmap is still selected here, so its context is deleted before it.
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST(GdiBlits, StretchBltPicksNearestPixelsAndMirrors) {
    DibCanvas source(2, 2);
    source.SetRaw(0, 0, 1);
    source.SetRaw(1, 0, 2);
    source.SetRaw(0, 1, 3);
    source.SetRaw(1, 1, 4);
    DibCanvas dest(4, 4);
    // Each source pixel becomes a 2x2 block.
    ASSERT_TRUE(StretchBlt(dest.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dest.Picture({{1, 'a'}, {2, 'b'}, {3, 'c'}, {4, 'd'}}),
              (Rows{"aabb", "aabb", "ccdd", "ccdd"}));
    // Mirrored across the whole width (x = width - 1, negative width).
    DibCanvas wide(4, 1);
    // Width -4 from x = 3 covers columns 3 down to 0, so source column 0 ends up on the right.
    ASSERT_TRUE(StretchBlt(wide.Dc(), 3, 0, -4, 1, source.Dc(), 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(wide.Picture({{1, 'a'}, {2, 'b'}}), (Rows{"bbaa"}));
}

TEST(GdiBlits, HalftoneShrinkingAveragesTheSource) {
    DibCanvas source(2, 2);
    source.SetRaw(0, 0, 0x00FFFFFF);
    source.SetRaw(1, 1, 0x00FFFFFF);
    DibCanvas dest(1, 1);
    // The return value is the previous mode, which shows that a new context starts with
    // BLACKONWHITE.
    EXPECT_EQ(SetStretchBltMode(dest.Dc(), HALFTONE), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(dest.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, 2, 2, SRCCOPY));
    // Two white and two black pixels average 127.5 per channel, rounded up to 0x80.
    EXPECT_EQ(dest.Raw(0, 0), 0x00808080u);
    SetStretchBltMode(dest.Dc(), COLORONCOLOR);
    // Without averaging a single pixel is taken. The result is white, as in source pixel (1, 1),
    // where the centre of the destination pixel falls.
    ASSERT_TRUE(StretchBlt(dest.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dest.Raw(0, 0), 0x00FFFFFFu);
}

TEST(GdiBlits, ShrinkingFoldsTheDroppedPixelsByTheStretchMode) {
    // Rows of 2 pixels shrunk to 1: a black and a white pixel, and two greys.
    struct Case {
        // Only the width shrinks, from 2 to 1, while both rows keep their height. Each row is
        // therefore folded on its own: the first gives blackWhite and the second greys.
        int mode;
        uint32_t blackWhite;
        uint32_t greys;
    };
    const Case cases[] = {
        {BLACKONWHITE, 0x00000000u, 0x00102030u},  // AND: black wins
        {WHITEONBLACK, 0x00FFFFFFu, 0x00F0F0F0u},  // OR: white wins
        {COLORONCOLOR, 0x00FFFFFFu, 0x00F0F0F0u},  // the pixel nearest the centre
    };
    for (const Case& c : cases) {
        DibCanvas source(2, 2);
        source.SetRaw(0, 0, 0x00000000);
        source.SetRaw(1, 0, 0x00FFFFFF);
        // The greys differ in every channel: AND gives 0x00102030 and OR gives 0x00F0F0F0, so the
        // fold is seen to work on bits and not on brightness alone.
        source.SetRaw(0, 1, 0x00102030);
        source.SetRaw(1, 1, 0x00F0F0F0);
        DibCanvas dest(1, 2);
        SetStretchBltMode(dest.Dc(), c.mode);
        ASSERT_TRUE(StretchBlt(dest.Dc(), 0, 0, 1, 2, source.Dc(), 0, 0, 2, 2, SRCCOPY));
        EXPECT_EQ(dest.Raw(0, 0), c.blackWhite) << c.mode;
        EXPECT_EQ(dest.Raw(0, 1), c.greys) << c.mode;
    }
    // Enlarging drops nothing: every mode copies the nearest pixel.
    DibCanvas source(1, 1);
    source.SetRaw(0, 0, 0x00123456);
    DibCanvas dest(2, 2);
    SetStretchBltMode(dest.Dc(), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(dest.Dc(), 0, 0, 2, 2, source.Dc(), 0, 0, 1, 1, SRCCOPY));
    EXPECT_EQ(dest.Raw(1, 1), 0x00123456u);
}

TEST(GdiBlits, BlitsStayInsideTheClipAndTheSource) {
    DibCanvas source(2, 2);
    source.Fill(0x00000001);
    DibCanvas dest(4, 4);
    // The clip leaves columns and rows 1 to 3, while the 2x2 source can only fill 0 and 1 of the
    // 4x4 area asked for. Pixel (1, 1) is the sole overlap.
    IntersectClipRect(dest.Dc(), 1, 1, 4, 4);
    ASSERT_TRUE(BitBlt(dest.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(dest.Mask(), (Rows{"....", ".#..", "....", "...."}));
    // An operation that reads a source fails when no source context is given.
    EXPECT_FALSE(BitBlt(dest.Dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

TEST(GdiBlits, BlitsWithinOneSurfaceScroll) {
    DibCanvas c(1, 4);
    for (int y = 0; y < 4; ++y)
        c.SetRaw(0, y, static_cast<uint32_t>(y + 1));
    // Source and destination overlap by two rows. Copying plainly from the top down would spread
    // row 0 over the whole column, so the result must be as if the source had been read first. Row
    // 0 keeps its old value and the 4 is pushed out.
    ASSERT_TRUE(BitBlt(c.Dc(), 0, 1, 1, 3, c.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(c.Picture({{1, 'a'}, {2, 'b'}, {3, 'c'}}), (Rows{"a", "a", "b", "c"}));
}

TEST(GdiBlits, StretchDibitsCountsSourceRowsFromTheBottomOfABottomUpDib) {
    // A 2x2 bottom-up 32-bit DIB: bottom row first in memory.
    const uint32_t pixels[4] = {0x0000000B, 0x0000000B, 0x0000000A, 0x0000000A};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    DibCanvas dest(2, 3);
    // Source (0, 0) with height 1 is the bottom row.
    EXPECT_EQ(
        StretchDIBits(dest.Dc(), 0, 0, 2, 1, 0, 0, 2, 1, pixels, &info, DIB_RGB_COLORS, SRCCOPY),
        1);
    EXPECT_EQ(dest.Raw(0, 0), 0x0Bu);
    // The whole image lands on rows 1 and 2 the right way up: 0x0A from its top row on row 1 and
    // 0x0B on row 2.
    EXPECT_EQ(
        StretchDIBits(dest.Dc(), 0, 1, 2, 2, 0, 0, 2, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY),
        2);
    EXPECT_EQ(dest.Raw(0, 1), 0x0Au);
    EXPECT_EQ(dest.Raw(1, 2), 0x0Bu);
    // An unsupported bit depth makes the call report 0 rows.
    info.bmiHeader.biBitCount = 3;
    EXPECT_EQ(
        StretchDIBits(dest.Dc(), 0, 0, 2, 2, 0, 0, 2, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY),
        0);
}

TEST(GdiBlits, SetDibitsToDeviceDrawsTheScanLinesItIsGiven) {
    // Scan lines 1 and 2 (from the bottom) of a 1x4 image, bottom one first.
    const uint32_t lines[2] = {0x00000001, 0x00000002};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    DibCanvas dest(1, 4);
    // The arguments before the buffer are the first scan line, 1, and the number of lines
    // supplied, 2. The header still describes all four rows, and rows without data stay untouched.
    EXPECT_EQ(SetDIBitsToDevice(dest.Dc(), 0, 0, 1, 4, 0, 0, 1, 2, lines, &info, DIB_RGB_COLORS),
              2);
    // Scan line k lands on row 3 - k.
    EXPECT_EQ(dest.Picture({{0, '.'}, {1, 'a'}, {2, 'b'}}), (Rows{".", "b", "a", "."}));
}

// Whole images at a position, as a raster image draws itself: 24-bit rows bottom-up or
// top-down, an 8-bit image through its colour table, all within the clip region.
TEST(GdiBlits, SetDibitsToDeviceHonoursRowOrderPaletteAndClip) {
    // Same layout as BITMAPINFO but with room for a full 256-entry table, which the 8-bit part
    // needs.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 2;
    info.header.biHeight = 2;
    info.header.biPlanes = 1;
    info.header.biBitCount = 24;
    // Rows of 8 bytes: the first in memory is the bottom one unless the height is negative.
    const uint8_t rows[16] = {1, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 4, 0, 0, 0, 0};
    // Points at info itself, so later changes to height, depth and colours reach the calls below
    // without another cast.
    const auto* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(&info);
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        // Only the sign changes and the bytes stay the same, so the two pictures must be each
        // other's rows swapped.
        info.header.biHeight = topDown ? -2 : 2;
        DibCanvas dest(4, 3);
        EXPECT_EQ(
            SetDIBitsToDevice(dest.Dc(), 1, 1, 2, 2, 0, 0, 0, 2, rows, bitmapInfo, DIB_RGB_COLORS),
            2);
        const Rows bottomUp{"....", ".cd.", ".ab."};
        const Rows flipped{"....", ".ab.", ".cd."};
        EXPECT_EQ(dest.Picture({{0, '.'}, {1, 'a'}, {2, 'b'}, {3, 'c'}, {4, 'd'}}),
                  topDown ? flipped : bottomUp);
    }

    // 8 bits through the table; a clip region narrowed with RGN_AND keeps the rest.
    info.header.biHeight = 2;
    info.header.biBitCount = 8;
    // Entries are given as blue, green, red: 0x33, 0x22, 0x11 becomes the pixel 0x00112233.
    info.colours[5] = RGBQUAD{0x33, 0x22, 0x11, 0};
    info.colours[6] = RGBQUAD{0x66, 0x55, 0x44, 0};
    // Rows are padded to 4 bytes and the first is the bottom one, so column 0 shows index 6 above
    // index 5.
    const uint8_t indexes[8] = {5, 6, 0, 0, 6, 5, 0, 0};
    DibCanvas dest(3, 2);
    // The region covers only column 0, so the second pixel of each row is cut off.
    HRGN left = CreateRectRgn(0, 0, 1, 2);
    ASSERT_NE(ExtSelectClipRgn(dest.Dc(), left, RGN_AND), ERROR);
    // The context keeps its own copy of the clip region, so the handle can be deleted before
    // drawing.
    DeleteObject(left);
    SetDIBitsToDevice(dest.Dc(), 0, 0, 2, 2, 0, 0, 0, 2, indexes, bitmapInfo, DIB_RGB_COLORS);
    EXPECT_EQ(dest.Picture({{0, '.'}, {0x112233, 'p'}, {0x445566, 'q'}}), (Rows{"q..", "p.."}));
}

}  // namespace
