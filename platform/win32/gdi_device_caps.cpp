// GetDeviceCaps: every DC of the stand-in belongs to its one display, so memory DCs answer the
// screen's size and depth like the real system's memory DCs do.
#include <cmath>
#include <mutex>

#include "platform/win32/gdi_dc.h"
#include "platform/win32/kernel.h"

using namespace qx::gdi;

// An unknown index gives 0 without setting an error, while a bad handle gives 0 with
// ERROR_INVALID_HANDLE. A window DC answers for the whole screen, not its own view.
QX_PLATFORM_API int WINAPI GetDeviceCaps(HDC handle, int index) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A DC that holds a screen answers for that one even after QxSetScreen has installed another;
    // a memory DC holds none and follows the current screen. The copied pointer keeps the buffer
    // alive during the call.
    const std::shared_ptr<ScreenBuffer> screen =
        dc->screen != nullptr ? dc->screen : CurrentScreen();
    constexpr int kDpi = 96;
    // Sizes follow from a fixed 96 pixels per inch and 25.4 mm per inch: 1920 pixels give 508 mm,
    // and 1080 give 285.75, rounded to 286.
    auto millimetres = [](int pixels) {
        return static_cast<int>(std::lround(pixels * 25.4 / kDpi));
    };
    switch (index) {
        case DRIVERVERSION:
            return 0x4000;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZSIZE:
            return millimetres(screen->width);
        case VERTSIZE:
            return millimetres(screen->height);
        case HORZRES:
        case DESKTOPHORZRES:
            return screen->width;
        case VERTRES:
        case DESKTOPVERTRES:
            return screen->height;
        case BITSPIXEL:
            return screen->bitsPerPixel;
        case PLANES:
            // Each pixel's bits lie together in one plane, so BITSPIXEL alone is the full depth.
            return 1;
        case NUMBRUSHES:
        case NUMPENS:
        case NUMCOLORS:
            return -1;
        case NUMFONTS:
            return 0;
        case CURVECAPS:
            return 0x01FF;
        case LINECAPS:
            return 0x00FE;
        case POLYGONALCAPS:
            return 0x00FF;
        case TEXTCAPS:
            return 0x7807;
        case CLIPCAPS:
            return 1;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                   RC_STRETCHDIB;
        case ASPECTX:
        case ASPECTY:
            return 36;
        case ASPECTXY:
            // The diagonal of the two 36s above: 36 times the square root of 2 is 50.9, rounded to
            // 51.
            return 51;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return kDpi;
        case SIZEPALETTE:
        case NUMRESERVED:
            return 0;
        case COLORRES:
            return 24;
        case PHYSICALWIDTH:
        case PHYSICALHEIGHT:
        case PHYSICALOFFSETX:
        case PHYSICALOFFSETY:
            return 0;
        case VREFRESH:
            return 60;
        case BLTALIGNMENT:
            return 0;
        case SHADEBLENDCAPS:
            return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_PREMULT_ALPHA | SB_GRAD_RECT | SB_GRAD_TRI;
        default:
            return 0;
    }
}
