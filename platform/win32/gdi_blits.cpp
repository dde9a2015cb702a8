// BitBlt, StretchBlt, PatBlt, StretchDIBits and SetDIBitsToDevice.
#include <cmath>
#include <mutex>

#include "platform/raster/rop.h"
#include "platform/win32/gdi_blit.h"
#include "platform/win32/gdi_dib_format.h"
#include "platform/win32/kernel.h"

using namespace qx::gdi;

namespace {

struct MappedRect {
    qx::raster::Box box;
    bool mirrorX = false;
    bool mirrorY = false;
};

int Round(double v) {
    return static_cast<int>(std::clamp(std::floor(v + 0.5), -1073741824.0, 1073741823.0));
}

// A logical rectangle (x, y, width, height) in device pixels; a negative mapped size is a
// mirror image.
MappedRect MapRect(const DcObject& dc, int x, int y, int width, int height, bool image = true) {
    const Matrix m = LogicalToDevice(dc);
    const qx::raster::PointD a = m.Apply(x, y);
    const qx::raster::PointD b =
        m.Apply(static_cast<double>(x) + width, static_cast<double>(y) + height);
    const int x0 = Round(a.x), y0 = Round(a.y), x1 = Round(b.x), y1 = Round(b.y);
    // A rectangle that runs backwards covers the pixels from its end plus one to its start:
    // (w - 1, 0, -w, h) mirrors a whole width, and a mirrored layout (x to width - 1 - x)
    // moves a rectangle without growing it.
    MappedRect mapped;
    mapped.mirrorX = x1 < x0;
    mapped.mirrorY = y1 < y0;
    mapped.box = qx::raster::Box{mapped.mirrorX ? x1 + 1 : x0, mapped.mirrorY ? y1 + 1 : y0,
                                 mapped.mirrorX ? x0 + 1 : x1, mapped.mirrorY ? y0 + 1 : y1};
    // Pattern-only operations fill the rectangle between the corners, like a rectangle.
    if (!image && (dc.state.layout & LAYOUT_RTL) == 0) {
        mapped.box =
            qx::raster::Box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    }
    return mapped;
}

bool IsMonochromeDevice(const DcObject& dc) {
    return dc.target == DcObject::Target::Memory && dc.state.bitmap != nullptr &&
           !dc.state.bitmap->dibSection && dc.state.bitmap->bitsPerPixel == 1;
}

BOOL DoStretchBlt(HDC destHandle, int xDest, int yDest, int destWidth, int destHeight,
                  HDC srcHandle, int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop) {
    std::lock_guard lock(GdiLock());
    DcObject* dest = FindDc(destHandle);
    if (dest == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const uint32_t code = (rop >> 16) & 0xFF;
    const bool usesSource = qx::raster::Rop3UsesSource(code);
    DcObject* src = usesSource ? FindDc(srcHandle) : nullptr;
    if (usesSource && src == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    MappedRect target = MapRect(*dest, xDest, yDest, destWidth, destHeight, usesSource);
    const bool keepOrientation =
        (rop & NOMIRRORBITMAP) || (dest->state.layout & LAYOUT_BITMAPORIENTATIONPRESERVED);
    bool mirrorX = target.mirrorX;
    if (dest->state.layout & LAYOUT_RTL)
        mirrorX = keepOrientation ? !mirrorX : mirrorX;
    else if (rop & NOMIRRORBITMAP)
        mirrorX = false;
    if (!usesSource) return Blit(*dest, target.box, false, false, nullptr, rop) ? TRUE : FALSE;
    const MappedRect from = MapRect(*src, xSrc, ySrc, srcWidth, srcHeight);
    BlitSource source;
    source.surface = src->Surface();
    source.monochrome = IsMonochromeDevice(*src);
    source.background = src->state.bkColour;
    source.x = from.box.left + src->origin.x;
    source.y = from.box.top + src->origin.y;
    source.width = from.box.Width();
    source.height = from.box.Height();
    if (from.mirrorX) mirrorX = !mirrorX;
    const bool mirrorY = target.mirrorY != from.mirrorY;
    return Blit(*dest, target.box, mirrorX, mirrorY, &source, rop) ? TRUE : FALSE;
}

}  // namespace

QX_PLATFORM_API BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source,
                                   int xSrc, int ySrc, DWORD rop) {
    return DoStretchBlt(dest, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

QX_PLATFORM_API BOOL WINAPI StretchBlt(HDC dest, int xDest, int yDest, int destWidth,
                                       int destHeight, HDC source, int xSrc, int ySrc, int srcWidth,
                                       int srcHeight, DWORD rop) {
    return DoStretchBlt(dest, xDest, yDest, destWidth, destHeight, source, xSrc, ySrc, srcWidth,
                        srcHeight, rop);
}

QX_PLATFORM_API BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    if (qx::raster::Rop3UsesSource((rop >> 16) & 0xFF)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return DoStretchBlt(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

namespace {

// Draws rows of a DIB held by the caller: `format` describes the whole buffer.
int DrawDib(DcObject& dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int topRow,
            int srcWidth, int srcHeight, const DibFormat& format, const void* bits, DWORD rop) {
    MappedRect target = MapRect(dc, xDest, yDest, destWidth, destHeight);
    bool mirrorX = target.mirrorX;
    if ((dc.state.layout & LAYOUT_RTL) && (dc.state.layout & LAYOUT_BITMAPORIENTATIONPRESERVED)) {
        mirrorX = !mirrorX;
    }
    BlitSource source;
    source.surface = format.View(bits);
    source.x = xSrc;
    source.y = topRow;
    source.width = srcWidth;
    source.height = srcHeight;
    return Blit(dc, target.box, mirrorX, target.mirrorY, &source, rop) ? 1 : 0;
}

}  // namespace

QX_PLATFORM_API int WINAPI StretchDIBits(HDC handle, int xDest, int yDest, int destWidth,
                                         int destHeight, int xSrc, int ySrc, int srcWidth,
                                         int srcHeight, const void* bits, const BITMAPINFO* info,
                                         UINT usage, DWORD rop) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    DibFormat format;
    if (dc == nullptr || bits == nullptr || !ParseDibInfo(info, usage, dc, &format)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // For bottom-up DIBs the source origin is the lower-left corner of the source rectangle.
    int topRow = format.topDown ? ySrc : format.height - ySrc - srcHeight;
    int height = srcHeight;
    if (!format.topDown && srcHeight < 0) {
        topRow = format.height - ySrc;
        height = srcHeight;
    }
    if (DrawDib(*dc, xDest, yDest, destWidth, destHeight, xSrc, topRow, srcWidth, height, format,
                bits, rop) == 0) {
        return 0;
    }
    return srcHeight < 0 ? -srcHeight : srcHeight;
}

QX_PLATFORM_API int WINAPI SetDIBitsToDevice(HDC handle, int xDest, int yDest, DWORD width,
                                             DWORD height, int xSrc, int ySrc, UINT startScan,
                                             UINT lines, const void* bits, const BITMAPINFO* info,
                                             UINT usage) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    DibFormat format;
    if (dc == nullptr || bits == nullptr || !ParseDibInfo(info, usage, dc, &format) ||
        width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (format.topDown) {
        // Top-down rows are all in the buffer; the source origin is their top-left corner.
        const int drawn =
            DrawDib(*dc, xDest, yDest, static_cast<int>(width), static_cast<int>(height), xSrc,
                    ySrc, static_cast<int>(width), static_cast<int>(height), format, bits, SRCCOPY);
        return drawn == 0 ? 0 : static_cast<int>(std::min<int64_t>(height, format.height));
    }
    // The buffer holds `lines` scan lines from `startScan` (counted from the bottom); the
    // source rectangle's lower-left corner is (xSrc, ySrc) in scan-line numbers.
    const int64_t bufferLines = std::min<int64_t>(lines, format.height);
    if (bufferLines <= 0) return 0;
    const int64_t first = std::max<int64_t>(ySrc, startScan);
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(ySrc) + height,
                                           static_cast<int64_t>(startScan) + bufferLines);
    if (first >= last) return 0;
    DibFormat window = format;
    window.height = static_cast<int>(bufferLines);
    // Scan line k of the image sits at row (bufferLines - 1 - (k - startScan)) of the buffer
    // and lands at destination row yDest + (ySrc + height - 1 - k).
    const int topRow = static_cast<int>(bufferLines - 1 - (last - 1 - startScan));
    const int destTop = yDest + static_cast<int>(static_cast<int64_t>(ySrc) + height - last);
    const int rows = static_cast<int>(last - first);
    if (DrawDib(*dc, xDest, destTop, static_cast<int>(width), rows, xSrc, topRow,
                static_cast<int>(width), rows, window, bits, SRCCOPY) == 0) {
        return 0;
    }
    return rows;
}
