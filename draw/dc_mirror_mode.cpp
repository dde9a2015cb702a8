/*
 * Translates between a mode number and a device context's layout bits, in both directions.
 */
#include "draw/dc_mirror_mode.h"

#include "platform/win32/gdi.h"

DWORD nSetDcMirrorMode(HDC dc, int32_t mode) {
    switch (mode) {
        case 0:
            return SetLayout(dc, 0);
        case 1:
            return SetLayout(dc, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
        case 2:
            return SetLayout(dc, LAYOUT_RTL);
        default:
            // 0 is also the previous layout of an unmirrored DC, so the result alone does not
            // reveal a rejected mode.
            return 0;
    }
}

int32_t nGetDcMirrorMode(HDC dc) {
    if (dc == nullptr) return 0;
    const DWORD layout = GetLayout(dc);
    // GDI_ERROR has every bit set, LAYOUT_RTL among them.
    if (layout == GDI_ERROR || (layout & LAYOUT_RTL) == 0) return 0;
    return (layout & LAYOUT_BITMAPORIENTATIONPRESERVED) != 0 ? 1 : 2;
}
