// The direct tiler of masked images: instead of two blits per tile, the target area is read
// once, every pixel the mask leaves opaque takes the frame's pixel (the frame repeating from
// the grid's origin), and the area is written back in one blit.
#include <cstring>
#include <new>
#include <vector>

#include "image/dib_image.h"
#include "image/drawing/display_mode_drawer.h"
#include "image/drawing/gdi_scopes.h"
#include "image/drawing/rect_math.h"
#include "platform/win32/gdi.h"

namespace {

// A BITMAPINFO with room for a 2-entry colour table.
struct STDibInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
};

STDibInfo DibInfo(int32_t width, int32_t height, uint16_t bits) {
    STDibInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = -height;  // rows from the top
    info.header.biPlanes = 1;
    info.header.biBitCount = bits;
    info.colours[1] = {255, 255, 255, 0};
    return info;
}

int64_t nStride(int32_t width, int32_t bits) {
    return ((int64_t{width} * bits + 31) / 32) * 4;
}

}  // namespace

bool CDisplayModeDrawer::bDrawTiledMaskedDirect(const RECT& grid, SIZE tile) {
    HDC dc = m_request.hDc;
    // The frame must start inside the first tile of the bitmap, the pixels must not be
    // mirrored on the way, and the bitmaps must be of the kinds read below.
    if (m_frame.left < 0 || m_frame.top < 0 || m_frame.left >= tile.cx || m_frame.top >= tile.cy) {
        return false;
    }
    if ((GetLayout(dc) & LAYOUT_RTL) || m_bMirrorX || m_bMirrorY) return false;
    BITMAP bitmap{};
    BITMAP mask{};
    if (GetObjectW(m_image.hGetDeviceBitmap(), sizeof(bitmap), &bitmap) == 0 ||
        GetObjectW(m_image.hGetMaskBitmap(), sizeof(mask), &mask) == 0) {
        return false;
    }
    if ((bitmap.bmBitsPixel != 24 && bitmap.bmBitsPixel != 32) || mask.bmBitsPixel != 1 ||
        mask.bmWidth != bitmap.bmWidth || mask.bmHeight != bitmap.bmHeight) {
        return false;
    }
    const int32_t width = bitmap.bmWidth;
    const int32_t height = bitmap.bmHeight < 0 ? -bitmap.bmHeight : bitmap.bmHeight;
    if (int64_t{m_frame.left} + tile.cx > width || int64_t{m_frame.top} + tile.cy > height) {
        return false;
    }
    const RECT area = IntersectOf(grid, m_clip);
    if (IsEmptyRect(area)) return true;

    const int64_t imageStride = nStride(width, 24);
    const int64_t maskStride = nStride(width, 1);
    std::vector<uint8_t> image;
    std::vector<uint8_t> maskBits;
    try {
        image.resize(static_cast<size_t>(imageStride * height));
        maskBits.resize(static_cast<size_t>(maskStride * height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    CScreenDcScope screen;
    STDibInfo imageInfo = DibInfo(width, height, 24);
    STDibInfo maskInfo = DibInfo(width, height, 1);
    if (GetDIBits(screen.hGet(), m_image.hGetDeviceBitmap(), 0, static_cast<UINT>(height),
                  image.data(), reinterpret_cast<BITMAPINFO*>(&imageInfo), DIB_RGB_COLORS) == 0 ||
        GetDIBits(screen.hGet(), m_image.hGetMaskBitmap(), 0, static_cast<UINT>(height),
                  maskBits.data(), reinterpret_cast<BITMAPINFO*>(&maskInfo), DIB_RGB_COLORS) == 0) {
        return false;
    }

    const int32_t areaWidth = area.right - area.left;
    const int32_t areaHeight = area.bottom - area.top;
    COffscreenBitmap copy(dc, areaWidth, areaHeight, 24);
    if (!copy.bIsValid() || !copy.pGetBits()) return false;
    BitBlt(copy.hGetDc(), 0, 0, areaWidth, areaHeight, dc, area.left, area.top, SRCCOPY);
    for (int32_t y = 0; y < areaHeight; ++y) {
        const int64_t offsetY = (int64_t{area.top} + y - grid.top) % tile.cy;
        const int64_t sourceY = m_frame.top + (offsetY < 0 ? offsetY + tile.cy : offsetY);
        const uint8_t* imageRow = image.data() + sourceY * imageStride;
        const uint8_t* maskRow = maskBits.data() + sourceY * maskStride;
        // The section's rows are bottom-up.
        uint8_t* out = copy.pGetBits() + int64_t{areaHeight - 1 - y} * copy.nGetStride();
        for (int32_t x = 0; x < areaWidth; ++x, out += 3) {
            const int64_t offsetX = (int64_t{area.left} + x - grid.left) % tile.cx;
            const int64_t sourceX = m_frame.left + (offsetX < 0 ? offsetX + tile.cx : offsetX);
            if ((maskRow[sourceX / 8] >> (7 - sourceX % 8)) & 1) continue;  // transparent
            std::memcpy(out, imageRow + sourceX * 3, 3);
        }
    }
    BitBlt(dc, area.left, area.top, areaWidth, areaHeight, copy.hGetDc(), 0, 0, SRCCOPY);
    return true;
}
