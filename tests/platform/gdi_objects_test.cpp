// Device contexts and objects: default objects, selection and deletion rules, saved states,
// stock objects and device capabilities.
#include "platform/win32/gdi.h"
#include "platform/win32/kernel.h"
#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using qx::test::DibCanvas;

TEST(GdiObjects, MemoryDcStartsWithAOnePixelMonochromeBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    // A DC is created with an object of each kind already selected, so these handles are read
    // without any SelectObject call. The DC owns this bitmap, and the test must not delete it.
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));

    // Its compatible bitmaps are monochrome too, until a colour bitmap is selected.
    HBITMAP mono = CreateCompatibleBitmap(dc, 8, 8);
    ASSERT_EQ(GetObjectW(mono, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // A device-dependent bitmap has no pixel address to give out, unlike the DIB section in the
    // next test.
    EXPECT_EQ(bm.bmBits, nullptr);
    DeleteObject(mono);
    DeleteDC(dc);
    // The handle's value is still in dc after DeleteDC, but it no longer names an object, so the
    // type is 0.
    EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(GdiObjects, CompatibleBitmapOfADibSectionIsADibSectionOfItsFormat) {
    DibCanvas canvas(4, 4);
    HBITMAP made = CreateCompatibleBitmap(canvas.Dc(), 10, 3);
    DIBSECTION ds{};
    // The byte count tells the two kinds of bitmap apart: a DIB section fills the whole
    // DIBSECTION, while a plain bitmap has only the BITMAP part to give.
    ASSERT_EQ(GetObjectW(made, sizeof(ds), &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(ds.dsBmih.biWidth, 10);
    // Three rows were asked for and -3 is stored, since a negative height means that the rows run
    // from top to bottom.
    EXPECT_EQ(ds.dsBmih.biHeight, -3);
    EXPECT_NE(ds.dsBm.bmBits, nullptr);
    DeleteObject(made);

    HDC screen = GetDC(nullptr);
    HBITMAP device = CreateCompatibleBitmap(screen, 5, 5);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(device, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmBitsPixel, GetDeviceCaps(screen, BITSPIXEL));
    // Five pixels of 4 bytes make 20, which holds only while the screen has 32 bits per pixel.
    // This is why the device caps test sets the screen back to 32 bits when it ends.
    EXPECT_EQ(bm.bmWidthBytes, 20);
    // Selecting a bitmap into a screen DC fails.
    EXPECT_EQ(SelectObject(screen, device), nullptr);
    DeleteObject(device);
    ReleaseDC(nullptr, screen);
}

TEST(GdiObjects, ABitmapIsSelectedIntoOneDcAtATimeAndCannotBeDeletedThere) {
    DibCanvas canvas(2, 2);
    HDC other = CreateCompatibleDC(nullptr);
    // The canvas already has its bitmap selected in its own DC, so a second DC is refused and
    // keeps the bitmap it had. Deletion is refused for the same reason, and the handle stays
    // valid. Pens behave differently: see the next test.
    EXPECT_EQ(SelectObject(other, canvas.Bitmap()), nullptr);
    EXPECT_FALSE(DeleteObject(canvas.Bitmap()));
    EXPECT_EQ(GetObjectType(canvas.Bitmap()), static_cast<DWORD>(OBJ_BITMAP));
    DeleteDC(other);
}

TEST(GdiObjects, ASelectedPenIsDeletedWhenItsDcLetsGo) {
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(dc, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    // Deleting a selected pen succeeds at once but only marks it: the DC still draws with it, so
    // the object lives until the DC selects something else.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));  // still in use
    // The old handle is still returned as the previous pen, although this very call drops the last
    // use and so ends the object.
    EXPECT_EQ(SelectObject(dc, old), pen);
    EXPECT_EQ(GetObjectType(pen), 0u);
    // Stock objects survive DeleteObject; unknown handles fail.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    // By now the handle is dead, so deleting or selecting it fails. A DC is refused as well,
    // because it belongs to DeleteDC.
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(dc));
    EXPECT_EQ(SelectObject(dc, pen), nullptr);
    DeleteDC(dc);
}

TEST(GdiObjects, GetObjectDescribesPensBrushesAndFonts) {
    HPEN pen = CreatePen(PS_DASH, 3, RGB(10, 20, 30));
    LOGPEN lp{};
    ASSERT_EQ(GetObjectW(pen, sizeof(lp), &lp), static_cast<int>(sizeof(LOGPEN)));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(10, 20, 30));
    DeleteObject(pen);

    HBRUSH brush = CreateHatchBrush(HS_BDIAGONAL, RGB(4, 5, 6));
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectW(brush, sizeof(lb), &lb), static_cast<int>(sizeof(LOGBRUSH)));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
    // For BS_HATCHED, lbHatch holds the hatch style itself rather than a handle or pointer.
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_BDIAGONAL));
    DeleteObject(brush);

    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf),
              static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_NE(lf.lfHeight, 0);
    // An unknown stock index, hatch style or pen style gives a null handle, with no fallback to a
    // default object.
    EXPECT_EQ(GetStockObject(99), nullptr);
    EXPECT_EQ(CreateHatchBrush(9, 0), nullptr);
    EXPECT_EQ(CreatePen(42, 1, 0), nullptr);
}

TEST(GdiObjects, ExtCreatePenChecksItsStyle) {
    LOGBRUSH solid{BS_SOLID, RGB(0, 0, 0), 0};
    // A dash of two and a gap of one. The array is valid only together with PS_USERSTYLE: the
    // fifth case passes it, the sixth leaves it out, and the last gives it to a pen with a
    // built-in style.
    const DWORD entries[] = {2, 1};
    struct Case {
        DWORD style;
        DWORD width;
        DWORD count;
        const DWORD* styles;
        bool valid;
    };
    const Case cases[] = {
        {PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 4, 0, nullptr, true},
        {PS_COSMETIC | PS_ALTERNATE, 1, 0, nullptr, true},
        {PS_COSMETIC | PS_SOLID, 3, 0, nullptr, false},       // cosmetic pens are one pixel
        {PS_GEOMETRIC | PS_ALTERNATE, 2, 0, nullptr, false},  // alternate is cosmetic only
        {PS_GEOMETRIC | PS_USERSTYLE, 2, 2, entries, true},
        {PS_GEOMETRIC | PS_USERSTYLE, 2, 0, nullptr, false},
        {PS_GEOMETRIC | PS_DASH, 2, 2, entries, false},
    };
    for (const Case& k : cases) {
        HPEN pen = ExtCreatePen(k.style, k.width, &solid, k.count, k.styles);
        EXPECT_EQ(pen != nullptr, k.valid) << std::hex << k.style;
        if (pen != nullptr) {
            EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_EXTPEN));
            DeleteObject(pen);
        }
    }
}

TEST(GdiObjects, SaveDcAndRestoreDcBringBackTheWholeState) {
    DibCanvas canvas(4, 4);
    HDC dc = canvas.Dc();
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    // SaveDC returns the depth of the saved stack, counted from 1, and RestoreDC takes that number
    // back as an absolute level.
    const int first = SaveDC(dc);
    EXPECT_EQ(first, 1);
    SelectObject(dc, red);
    SetROP2(dc, R2_XORPEN);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGB(1, 1, 1));
    SetTextColor(dc, RGB(2, 2, 2));
    SetPolyFillMode(dc, WINDING);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrgEx(dc, 5, 6, nullptr);
    SetLayout(dc, LAYOUT_RTL);
    IntersectClipRect(dc, 0, 0, 2, 2);
    EXPECT_EQ(SaveDC(dc), 2);
    // This change comes after the second save, so it lives only in the current state and is lost
    // with it.
    SetROP2(dc, R2_NOT);
    // Restoring the first state also drops the second.
    ASSERT_TRUE(RestoreDC(dc, first));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    POINT origin{};
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(GetLayout(dc), 0u);
    // GetClipRgn copies into a region that must already exist, hence the empty one. Its 0 means
    // that the DC has no clip, which is different from an empty clip.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, clip), 0);
    DeleteObject(clip);
    // Restoring level 1 emptied the stack, so neither an absolute level nor a relative -1 has
    // anything left to restore.
    EXPECT_FALSE(RestoreDC(dc, 1));
    EXPECT_FALSE(RestoreDC(dc, -1));
    // The pen selected only in the dropped states went with them once deleted.
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(GetObjectType(red), 0u);

    // Negative levels count back from the newest save. The stack holds R2_COPYPEN, then R2_NOT,
    // while the current mode is R2_BLACK; each -1 takes one entry off, giving R2_NOT and then
    // R2_COPYPEN.
    SaveDC(dc);
    SetROP2(dc, R2_NOT);
    SaveDC(dc);
    SetROP2(dc, R2_BLACK);
    ASSERT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetROP2(dc), R2_NOT);
    ASSERT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
}

TEST(GdiObjects, PalettesKeepTheirEntriesAndServePaletteIndexes) {
    // LOGPALETTE declares room for one entry only. This struct has the same leading fields and
    // space for three, so its address can be passed in its place.
    struct {
        WORD version, count;
        PALETTEENTRY entries[3];
    } log{0x300, 3, {{1, 2, 3, 0}, {10, 20, 30, 0}, {255, 0, 0, 0}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&log));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetObjectType(palette), static_cast<DWORD>(OBJ_PAL));
    PALETTEENTRY back[4]{};
    // Four entries are asked for from index 1, but only two are left, so two are copied and
    // back[0] is entry 1, whose green is 20.
    EXPECT_EQ(GetPaletteEntries(palette, 1, 4, back), 2u);
    EXPECT_EQ(back[0].peGreen, 20);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
    DibCanvas canvas(1, 1);
    HPALETTE old = SelectPalette(canvas.Dc(), palette, FALSE);
    EXPECT_EQ(RealizePalette(canvas.Dc()), 0u);
    // Index 2 picks the entry {255, 0, 0} of the selected palette. Red sits in the low byte of a
    // COLORREF but in bits 16 to 23 of the pixel, hence 0x00FF0000.
    SetPixel(canvas.Dc(), 0, 0, PALETTEINDEX(2));
    EXPECT_EQ(canvas.Raw(0, 0), 0x00FF0000u);
    // The old palette goes back first, so that the new one is no longer in use when it is deleted.
    SelectPalette(canvas.Dc(), old, FALSE);
    DeleteObject(palette);
    log.version = 0x200;
    EXPECT_EQ(CreatePalette(reinterpret_cast<LOGPALETTE*>(&log)), nullptr);
}

TEST(GdiObjects, DeviceCapsDescribeTheStandInScreen) {
    ASSERT_TRUE(QxSetScreen(800, 600, 24));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    for (HDC dc : {screen, memory}) {
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 600);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
        EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        // 800 pixels at 96 per inch are 800 * 25.4 / 96 = 211.67 mm, rounded to 212.
        EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 212);
        EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB, 0);
        EXPECT_NE(GetDeviceCaps(dc, SHADEBLENDCAPS) & SB_PIXEL_ALPHA, 0);
    }
    EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 0);
    EXPECT_FALSE(QxSetScreen(0, 10, 32));
    EXPECT_FALSE(QxSetScreen(10, 10, 8));
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // The screen's size is shared by the tests, so it is set again here after the handles of the
    // 800 x 600 one are released.
    ASSERT_TRUE(QxSetScreen(1920, 1080, 32));
}

}  // namespace
