/*
 * Reads one pixel's alpha by taking the bitmap out of its device context for a moment.
 * nGetAlphaAtPixel swaps it for a tiny one, lets PixelOf wrap or copy it for GDI+, and puts it
 * back. Failures end in opaque black, whose top byte is the 255 returned.
 */
#include "draw/gdiplus/gdip_alpha_at_pixel.h"

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/gdi.h"

namespace {

constexpr ARGB kOpaqueBlack = 0xFF000000;

ARGB PixelOf(HGDIOBJ selected, int32_t x, int32_t y) {
    DIBSECTION section{};
    GpBitmap* bitmap = nullptr;
    // GetObjectW fills the whole DIBSECTION only for a DIB section; for other bitmaps it returns a
    // smaller size.
    if (GetObjectW(selected, sizeof(section), &section) == sizeof(section) &&
        section.dsBm.bmBits != nullptr && section.dsBm.bmBitsPixel == 32) {
        // Read in place: only 32-bit rows can be read as ARGB without running past them.
        const int32_t height = section.dsBm.bmHeight;
        // Bottom-up rows: with height 10, y 0 becomes row 9 and y 10 becomes -1, which is refused
        // below.
        if (section.dsBmih.biHeight > 0) y = height - y - 1;
        if (y < 0) return kOpaqueBlack;
        if (GdipCreateBitmapFromScan0(section.dsBm.bmWidth, height, section.dsBm.bmWidthBytes,
                                      PixelFormat32bppARGB, static_cast<BYTE*>(section.dsBm.bmBits),
                                      &bitmap) != Ok)
            return kOpaqueBlack;
    } else if (GdipCreateBitmapFromHBITMAP(static_cast<HBITMAP>(selected), nullptr, &bitmap) !=
               Ok) {
        return kOpaqueBlack;
    }
    ARGB colour = kOpaqueBlack;
    if (GdipBitmapGetPixel(bitmap, x, y, &colour) != Ok) colour = kOpaqueBlack;
    GdipDisposeImage(bitmap);
    return colour;
}

}  // namespace

int32_t nGetAlphaAtPixel(HDC dc, int32_t x, int32_t y) {
    if (dc == nullptr) return 255;
    // A 1 x 1 bitmap takes the DC's own out for the time of the read.
    HBITMAP stand = CreateCompatibleBitmap(dc, 1, 1);
    if (stand == nullptr) return 255;
    HGDIOBJ selected = SelectObject(dc, stand);
    const ARGB colour =
        selected != nullptr && selected != HGDI_ERROR ? PixelOf(selected, x, y) : kOpaqueBlack;
    // Selected back before the delete, since GDI does not delete a bitmap still selected.
    if (selected != nullptr && selected != HGDI_ERROR) SelectObject(dc, selected);
    DeleteObject(stand);
    return static_cast<int32_t>(colour >> 24);
}
