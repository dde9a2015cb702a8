// The draw entries of the raster image: they prepare the frame and the device bitmap, then
// hand the draw to the display-mode drawer.
#include <cstring>
#include <utility>

#include "draw/dc_mirror_mode.h"
#include "draw/model/draw_params.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/dib_image.h"
#include "image/drawing/display_mode_drawer.h"
#include "image/drawing/gdi_scopes.h"
#include "platform/win32/gdi.h"

namespace {

// Reads a device bitmap back into a data block that has no rows (an image made from a
// bitmap): a 24-bit header when the block has none. False when nothing could be read.
bool bReadBackBits(CDibData& data, HBITMAP bitmap, HDC screen) {
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof(info), &info) == 0) return false;
    if (!data.pGetHeader()) {
        CByteBlock header = pAllocBytes(sizeof(BITMAPINFOHEADER), true);
        if (!header) return false;
        auto* made = reinterpret_cast<BITMAPINFOHEADER*>(header.get());
        made->biSize = sizeof(BITMAPINFOHEADER);
        made->biWidth = info.bmWidth;
        made->biHeight = info.bmHeight;
        made->biPlanes = 1;
        made->biBitCount = info.bmBitsPixel == 32 ? 32 : 24;
        data.SetHeader(std::move(header), sizeof(BITMAPINFOHEADER));
    }
    BITMAPINFO* header = data.pGetHeader();
    const uint64_t bytes = nDibPixelBytes(header->bmiHeader);
    if (bytes == 0 || bytes > kMaxDibBytes) return false;
    CByteBlock bits = pAllocBytes(bytes, true);
    if (!bits) return false;
    const LONG height = header->bmiHeader.biHeight;
    if (GetDIBits(screen, bitmap, 0, static_cast<UINT>(height < 0 ? -height : height), bits.get(),
                  header, DIB_RGB_COLORS) == 0) {
        return false;
    }
    data.SetBits(std::move(bits), bytes);
    return true;
}

}  // namespace

void CDibImage::ShowWholeBitmapWithoutSource() {
    const RECT& source = rGetSourceRect();
    if (source.right > source.left && source.bottom > source.top) return;
    SIZE size = {0, 0};
    GetSize(&size);
    StoreSourceRect({0, 0, size.cx, size.cy});
}

void CDibImage::Draw(HDC dc) {
    CDrawParamsRef* params = pGetDrawParameters();
    if (!params || !dc) return;
    const int32_t countX = nGetFrameCountX();
    const int32_t countY = nGetFrameCountY();
    const RECT savedFrame = rGetFrameSourceRect();
    const bool wholeStrip = (params->nGetDisplayFlags() & CDrawParams::kWholeStrip) != 0;
    // Without the image's own grid the draw parameters' grid applies.
    if (wholeStrip) SetFrameCounts(1, 1);
    ShowWholeBitmapWithoutSource();
    MakePaletteDeviceCopy();
    const int32_t stretchMode = m_nStretchMode;
    if (nGetFrameCountX() * nGetFrameCountY() == 1) {
        ComputeFrameRect();
    } else if (params->nGetCurrentFrame() != m_nDeviceFrame) {
        ComputeFrameRect();
        m_nDeviceFrame = params->nGetCurrentFrame();
        DropDeviceBitmap();  // the bitmap, mask and renderings hold the old frame row
    }
    // A key mask blacked its pixels in the device bitmap: a draw without the key needs them
    // back.
    const CDibData* data = pGetDibData();
    if (m_hMask && m_nMaskMode != kTransparencyNone &&
        nGetTransparencyMode() == kTransparencyNone && data && !data->bHasMaskPlane()) {
        DropDeviceBitmap();
    }
    PrepareDeviceBitmap(dc);

    int32_t offscreen = nSetEnabled(0);
    nSetEnabled(offscreen);
    STDisplayDrawRequest request;
    request.hDc = dc;
    request.bDibDirect = m_bDibDirect;
    request.bNoIntermediate = m_bNoIntermediateBitmap;
    request.bOffscreen = offscreen != 0;
    CDisplayModeDrawer(*this, request).DrawByDisplayMode();

    m_bDibDirect = false;
    m_nStretchMode = stretchMode;
    if (wholeStrip) {
        SetFrameCounts(countX, countY);
        SetFrameSourceRect(savedFrame);
    }
}

void CDibImage::DrawForDeviceEx(HDC dc, IBackgroundPainter* painter) {
    if (!dc || !pGetDrawParameters()) return;
    m_bDibDirect = true;
    CScreenDcScope screen;
    CDibData* data = pGetDibData();
    if (data && !data->pGetBits() && m_hBitmap) bReadBackBits(*data, m_hBitmap, screen.hGet());
    DropDeviceBitmap();
    ShowWholeBitmapWithoutSource();
    ComputeFrameRect();
    // Drawn from the bits, the device bitmap only serves to build the mask: it covers the
    // whole picture so that the mask lines up with the rows the frame is drawn from.
    const int32_t countY = nGetFrameCountY();
    SetFrameCounts(nGetFrameCountX(), 1);
    bCreateBitmap(screen.hGet(), false);
    SetFrameCounts(nGetFrameCountX(), countY);

    int32_t offscreen = nSetEnabled(0);
    nSetEnabled(offscreen);
    STDisplayDrawRequest request;
    request.hDc = dc;
    request.pPainter = painter;
    request.bDibDirect = true;
    request.bNoIntermediate = m_bNoIntermediateBitmap;
    request.bOffscreen = offscreen != 0;
    CDisplayModeDrawer(*this, request).DrawByDisplayMode();

    DropDeviceBitmap();
    m_bDibDirect = false;
}
