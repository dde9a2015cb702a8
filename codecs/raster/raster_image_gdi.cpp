// The raster image and GDI: filled from a bitmap, drawn on a device context.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/raster/raster_image.h"
#include "image/drawing/gdi_scopes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

// Kept as a named array because CreateFromBitmapHandle hands it to SetLastError as the reason for
// a failed read.
constexpr char kGetDIBitsFailed[] = "GetDIBits failed";

// The alpha bytes of a 32-bit bitmap in bottom-up row order, read through GetDIBits so that
// device bitmaps, which have no bits of their own, work as DIB sections do.
bool bReadBitmapAlpha(HDC dc, HBITMAP bitmap, int32_t width, int32_t height,
                      std::vector<uint8_t>* alpha) {
    // A positive biHeight asks for bottom-up rows. At 32 bits each row is exactly width * 4 bytes
    // with no padding, so the buffer can be walked as one run of pixels.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<uint8_t> bits(pixels * 4);
    // GetDIBits returns the number of rows copied, so anything but the full height counts as
    // failure. `alpha` is resized only after this test and keeps its old contents on failure.
    if (GetDIBits(dc, bitmap, 0, UINT(height), bits.data(), &info, DIB_RGB_COLORS) != height)
        return false;
    alpha->resize(pixels);
    // Pixels lie as blue, green, red, alpha, so pixel i has its alpha at byte i * 4 + 3; pixel 2
    // has it at byte 11.
    for (size_t i = 0; i < pixels; ++i)
        (*alpha)[i] = bits[i * 4 + 3];
    return true;
}

// A clip rectangle narrowed into the DC's clip for a scope; the old clip box is added back.
class CClipNarrowing {
public:
    // A null clip leaves m_bActive false, and the destructor then does nothing.
    CClipNarrowing(HDC dc, const RECT* clip) : m_hDc(dc) {
        if (clip == nullptr) return;
        m_bActive = GetClipBox(dc, &m_oldBox) != ERROR;
        HRGN region = CreateRectRgn(clip->left, clip->top, clip->right, clip->bottom);
        if (region != nullptr) {
            // RGN_AND can only shrink the clip. ExtSelectClipRgn works with a copy of the region,
            // so the handle is deleted at once.
            ExtSelectClipRgn(dc, region, RGN_AND);
            DeleteObject(region);
        }
    }
    ~CClipNarrowing() {
        if (!m_bActive) return;
        HRGN region = CreateRectRgn(m_oldBox.left, m_oldBox.top, m_oldBox.right, m_oldBox.bottom);
        if (region == nullptr) return;
        ExtSelectClipRgn(m_hDc, region, RGN_OR);
        DeleteObject(region);
    }
    CClipNarrowing(const CClipNarrowing&) = delete;
    CClipNarrowing& operator=(const CClipNarrowing&) = delete;

private:
    HDC m_hDc;
    RECT m_oldBox{};
    bool m_bActive = false;
};

}  // namespace

void CRasterImage::CreateFromBitmapHandle(HBITMAP bitmap, bool keepAlpha) {
    FreeBuffers();
    if (bitmap == nullptr) return;
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) != sizeof info) return;
    Create(info.bmWidth, info.bmHeight, info.bmBitsPixel);
    CScreenDcScope screen;
    // When Create gave no pixels, `target` points at this local copy, and the bIsEmpty test below
    // returns before GetDIBits could use it.
    BITMAPINFOHEADER format = m_header;
    // GetDIBits may write a whole colour table behind the header: the block's own one.
    auto* target = bIsEmpty() ? reinterpret_cast<BITMAPINFO*>(&format)
                              : reinterpret_cast<BITMAPINFO*>(m_block.data());
    if (bIsEmpty() || screen.hGet() == nullptr ||
        GetDIBits(screen.hGet(), bitmap, 0, UINT(nHeight()), m_pRows, target, DIB_RGB_COLORS) !=
            nHeight()) {
        SetLastError(kGetDIBitsFailed);
        return;
    }
    // GetDIBits fills in the header; the image's own description stays.
    std::memcpy(m_block.data(), &m_header, sizeof m_header);
    // The pixels were written straight through m_pRows, so anything cached from earlier contents
    // no longer holds.
    InvalidateCache();
    // Alpha takes a second read of the bitmap. If that fails, only the alpha plane is dropped and
    // the colours already read stay.
    if (keepAlpha && info.bmBitsPixel == 32 &&
        !bReadBitmapAlpha(screen.hGet(), bitmap, nWidth(), nHeight(), &m_alpha)) {
        FreeAlphaPlane();
    }
}

// Returns 0 only when there is nothing to draw or nowhere to draw it; a target that is clipped
// away or a scratch bitmap that cannot be made still gives 1. A negative width or height stands
// for the image's own. An opaque image in its own size goes straight to GDI, while scaling or
// alpha is worked out per pixel in a scratch bitmap.
int32_t CRasterImage::Draw(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height,
                           const RECT* clip) const {
    if (bIsEmpty() || dc == nullptr || width == 0 || height == 0) return 0;
    if (width < 0) width = nWidth();
    if (height < 0) height = nHeight();
    // Lives until the function returns, so both drawing paths and the GetClipBox below see the
    // narrowed clip.
    CClipNarrowing narrowing(dc, clip);
    const bool ownSize = width == nWidth() && height == nHeight();
    if (!bHasAlphaPlane() && ownSize) {
        SetStretchBltMode(dc, COLORONCOLOR);
        SetDIBitsToDevice(dc, x, y, DWORD(width), DWORD(height), 0, 0, 0, UINT(nHeight()), m_pRows,
                          pBitmapInfo(), DIB_RGB_COLORS);
        return 1;
    }
    RECT clipBox{};
    if (GetClipBox(dc, &clipBox) == ERROR) return 1;
    // Only the visible part is composed: a target from 10 to 110 under a clip box from 0 to 50
    // needs just the 40 columns from 10 to 50.
    const RECT target{x, y, x + width, y + height};
    RECT box{};
    if (!IntersectRect(&box, &target, &clipBox)) return 1;
    const int32_t boxWidth = box.right - box.left;
    const int32_t boxHeight = box.bottom - box.top;
    COffscreenBitmap scratch(dc, boxWidth, boxHeight, 24);
    if (!scratch.bIsValid()) return 1;
    const bool blend = bHasAlphaPlane();
    // Blending needs the pixels already on the device. Without alpha every scratch pixel is
    // overwritten, so the copy is skipped.
    if (blend) BitBlt(scratch.hGetDc(), 0, 0, boxWidth, boxHeight, dc, box.left, box.top, SRCCOPY);
    // GDI may batch calls; the BitBlt must be finished before the bits are touched directly.
    GdiFlush();
    uint8_t* bits = scratch.pGetBits();
    const int32_t stride = scratch.nGetStride();
    for (int32_t row = 0; row < boxHeight; ++row) {
        // Rounded up, so shrinking 4 rows to 2 takes rows 1 and 3, the last of each pair, whereas
        // the columns below round down and take 0 and 2.
        const int64_t dy = box.top - y + row;
        // Counted from the top; a row past the last one takes the last.
        int64_t fromTop = ((dy + 1) * nHeight() + height - 1) / height - 1;
        fromTop = std::clamp<int64_t>(fromTop, 0, nHeight() - 1);
        const auto sourceY = static_cast<int32_t>(nHeight() - 1 - fromTop);
        // The scratch rows are bottom-up: with a box 3 rows high, the top row is written at 2 *
        // stride.
        uint8_t* out = bits + size_t(boxHeight - 1 - row) * size_t(stride);
        for (int32_t column = 0; column < boxWidth; ++column, out += 3) {
            const int64_t dx = box.left - x + column;
            const auto sourceX =
                static_cast<int32_t>(std::clamp<int64_t>(dx * nWidth() / width, 0, nWidth() - 1));
            const RGBQUAD colour = GetColourAtUnchecked(sourceX, sourceY);
            if (!blend) {
                out[0] = colour.rgbBlue;
                out[1] = colour.rgbGreen;
                out[2] = colour.rgbRed;
                continue;
            }
            const int32_t a = colour.rgbReserved;
            if (a == 0) continue;
            const uint8_t channels[3] = {colour.rgbBlue, colour.rgbGreen, colour.rgbRed};
            for (int i = 0; i < 3; ++i) {
                // The shift divides by 256, not 255: channel 200 over 100 with alpha 128 gives
                // 38300 >> 8 = 149. Full alpha is copied instead, since the formula would turn 255
                // into 254.
                out[i] = a == 255
                             ? channels[i]
                             : static_cast<uint8_t>((channels[i] * a + out[i] * (255 - a)) >> 8);
            }
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = boxWidth;
    info.bmiHeader.biHeight = boxHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, box.left, box.top, DWORD(boxWidth), DWORD(boxHeight), 0, 0, 0,
                      UINT(boxHeight), bits, &info, DIB_RGB_COLORS);
    return 1;
}
