/*
 * Pairs a memory DC with a bitmap selected into it. bCreate may stop halfway and leave its handles
 * in the members, so Destroy checks each one before undoing it.
 */
#include "draw/memory_dc.h"

#include "draw/dib_section.h"
#include "platform/win32/gdi.h"

bool CMemoryDc::bCreate(HDC reference, int32_t width, int32_t height, int32_t bitsPerPixel,
                        uint32_t flags) {
    Destroy();
    nWidth = width;
    nHeight = height;
    hDc = CreateCompatibleDC(reference);
    if (hDc == nullptr) return false;
    if (bitsPerPixel != 0) {
        const bool topDown = bitsPerPixel == 32 && (flags & kTopDown32) != 0;
        // A negative height asks for top-down rows, so 20 is passed as -20 while nHeight stays 20.
        hBitmap = hCreateDibSection(reference, width, topDown ? -height : height, bitsPerPixel,
                                    bitsPerPixel == 32 ? &pBits : nullptr);
    } else {
        if ((flags & kNoCompatibleBitmap) == 0) {
            hBitmap = CreateCompatibleBitmap(reference, width, height);
        }
        if (hBitmap == nullptr) {
            // Bits per pixel over all colour planes: 1 plane of 32 bits gives 32.
            const int32_t depth =
                GetDeviceCaps(reference, PLANES) * GetDeviceCaps(reference, BITSPIXEL);
            hBitmap = hCreateDibSection(reference, width, height, depth, &pBits);
        }
    }
    if (hBitmap == nullptr) return false;
    hOldBitmap = SelectObject(hDc, hBitmap);
    return hOldBitmap != nullptr && hOldBitmap != HGDI_ERROR;
}

void CMemoryDc::Destroy() {
    // GDI does not delete a bitmap properly while it is selected, so the old one goes back first.
    if (hDc != nullptr && hOldBitmap != nullptr && hOldBitmap != HGDI_ERROR) {
        SelectObject(hDc, hOldBitmap);
    }
    if (hBitmap != nullptr) DeleteObject(hBitmap);
    if (hDc != nullptr) DeleteDC(hDc);
    hDc = nullptr;
    hBitmap = nullptr;
    hOldBitmap = nullptr;
    pBits = nullptr;
}
