// Composition: the current frames of several images side by side (or one above the other) on
// one canvas, which becomes a new image in the first image's format.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw/codec_save_options.h"
#include "draw/model/draw_params.h"
#include "image/dib_geometry.h"
#include "image/image_facade.h"
#include "image/image_types.h"
#include "image/library/image_library.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

constexpr COLORREF kCanvasWhite = 0xFFFFFF;
// Fills a 24-bit canvas. For a PNG result it is also named as the transparent colour, so areas no
// image covers can show through.
constexpr COLORREF kCanvasKey = 0xFF00FF;
// Blend words the images are drawn with: straight alpha onto a 32-bit canvas, or the source
// wherever its alpha is above 254 onto a 24-bit one.
constexpr int32_t kBlendAlphaCanvas = 0x10000;
constexpr int32_t kBlendKeyedCanvas = 0x100FE;
constexpr int32_t kBlendIgnored = 0x999999;
constexpr int32_t kComposedJpegQuality = 80;

// Owns a GDI object for the scope.
template <typename THandle>
class CGdiHandle {
public:
    explicit CGdiHandle(THandle object) : m_hObject(object) {}
    ~CGdiHandle() {
        if (m_hObject != nullptr) DeleteObject(m_hObject);
    }
    CGdiHandle(const CGdiHandle&) = delete;
    CGdiHandle& operator=(const CGdiHandle&) = delete;
    THandle hGet() const { return m_hObject; }

private:
    THandle m_hObject;
};

// A memory DC with a bitmap selected into it for the scope.
class CCanvasDc {
public:
    explicit CCanvasDc(HBITMAP bitmap) : m_hDc(CreateCompatibleDC(nullptr)) {
        if (m_hDc != nullptr) m_hOld = SelectObject(m_hDc, bitmap);
    }
    ~CCanvasDc() {
        if (m_hDc == nullptr) return;
        // The bitmap goes out of the DC before its owner deletes it; GDI does not delete a
        // selected one.
        if (m_hOld != nullptr) SelectObject(m_hDc, m_hOld);
        DeleteDC(m_hDc);
    }
    CCanvasDc(const CCanvasDc&) = delete;
    CCanvasDc& operator=(const CCanvasDc&) = delete;
    // Null as well when the selection failed, so one test covers both steps.
    HDC hGet() const { return m_hOld != nullptr ? m_hDc : nullptr; }

private:
    HDC m_hDc;
    HGDIOBJ m_hOld = nullptr;
};

// Size and alpha are read once while measuring, so the drawing pass uses the same numbers the
// canvas was sized by.
struct STFrame {
    IImageFacade* pImage;
    int32_t nWidth;
    int32_t nHeight;
    bool bAlpha;
};

// An image without draw parameters draws nothing: it is given default ones (natural mode).
bool bEnsureDrawParameters(CImageLibrary& library, IImageFacade* image) {
    // The lookup serves only as a test, so the reference it returned is given back at once.
    if (CDrawParamsRef* held = image->pGetDrawParameters()) {
        held->Release();
        return true;
    }
    CDrawParamsRef* made = library.pNewDrawParameters();
    if (made == nullptr) return false;
    image->SetDrawParametersFrom(made);
    made->Release();
    return true;
}

// On success *pixels points into the section's own memory and is valid only as long as the bitmap
// lives.
HBITMAP hNewCanvas(int32_t width, int32_t height, uint16_t depth, uint8_t** pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = depth;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    *pixels = static_cast<uint8_t*>(bits);
    return section;
}

// GDI leaves alpha 0 where it draws on 32 bits: an image without alpha would come out fully
// transparent on a canvas with alpha. Its box is made opaque.
void MakeOpaque(uint8_t* pixels, int32_t width, int32_t height, const RECT& box) {
    // Clamping keeps the writes inside the canvas; a box wholly outside it leaves both loops
    // empty.
    const int32_t left = std::max<int32_t>(box.left, 0);
    const int32_t right = std::min<int32_t>(box.right, width);
    const int32_t top = std::max<int32_t>(box.top, 0);
    const int32_t bottom = std::min<int32_t>(box.bottom, height);
    // 32-bit rows are multiples of four bytes already and need no padding.
    const size_t stride = size_t(width) * 4;
    for (int32_t y = top; y < bottom; ++y) {
        // Bottom-up rows.
        uint8_t* row = pixels + size_t(height - 1 - y) * stride;
        for (int32_t x = left; x < right; ++x)
            row[size_t(x) * 4 + 3] = 0xFF;
    }
}

}  // namespace

// Works in three passes: measure the frames, draw them onto a DIB section, then turn that canvas
// into an image. Nothing is drawn until the sizes have passed their checks. The blend settings,
// display rectangles and clip rectangles given to the source images are not put back, and neither
// are default draw parameters added along the way.
IImageFacade* CImageLibrary::pComposeImages(CDrawParams* params, IImageFacade** images,
                                            int32_t count, int32_t vertical, const SIZE* area) {
    if (images == nullptr || count < 0) return nullptr;
    std::vector<STFrame> frames;
    frames.reserve(static_cast<size_t>(count));
    int64_t along = 0;
    int64_t across = 0;
    bool alpha = false;
    for (int32_t i = 0; i < count; ++i) {
        IImageFacade* image = images[i];
        if (image == nullptr || !bEnsureDrawParameters(*this, image)) return nullptr;
        const STFrame frame{image, image->nGetFrameWidth(), image->nGetFrameHeight(),
                            image->bHasAlphaChannel()};
        if (frame.nWidth < 0 || frame.nHeight < 0) return nullptr;
        // Sides add up along the direction of placement and the largest counts across it: 100x50
        // beside 60x80 needs 160x80. The sum is 64-bit, so it cannot wrap before the check after
        // the loop.
        along += vertical != 0 ? frame.nHeight : frame.nWidth;
        across = std::max<int64_t>(across, vertical != 0 ? frame.nWidth : frame.nHeight);
        alpha = alpha || frame.bAlpha;
        frames.push_back(frame);
    }
    // Only the sum needs this check; across is the maximum of 32-bit values.
    if (along > INT32_MAX) return nullptr;
    int32_t width = static_cast<int32_t>(vertical != 0 ? across : along);
    int32_t height = static_cast<int32_t>(vertical != 0 ? along : across);
    // A given area can only enlarge the canvas. The frames still start at the top left, and the
    // rest keeps the fill colour.
    if (area != nullptr) {
        if (area->cx < width || area->cy < height) return nullptr;
        width = area->cx;
        height = area->cy;
    }
    // With count 0 a canvas exists only if an area gives it a size; the result is then a blank
    // image.
    if (width <= 0 || height <= 0) return nullptr;
    const uint16_t depth = alpha ? 32 : 24;
    // Multiplied in 64 bits and checked before the section is created.
    if (uint64_t(nDibStride(width, depth, 1)) * uint64_t(height) > kMaxDibBytes) return nullptr;

    const COLORREF fill = alpha ? kCanvasWhite : kCanvasKey;
    uint8_t* pixels = nullptr;
    CGdiHandle<HBITMAP> canvas(hNewCanvas(width, height, depth, &pixels));
    if (canvas.hGet() == nullptr || pixels == nullptr) return nullptr;
    {
        // The inner scope takes the canvas out of the DC before it is handed to pImageFromBitmap.
        CCanvasDc dc(canvas.hGet());
        CGdiHandle<HBRUSH> brush(CreateSolidBrush(fill));
        if (dc.hGet() == nullptr || brush.hGet() == nullptr) return nullptr;
        const RECT whole = {0, 0, width, height};
        FillRect(dc.hGet(), &whole, brush.hGet());
        int32_t offset = 0;
        for (const STFrame& frame : frames) {
            frame.pImage->SetBlendEx(alpha ? 0 : 1, alpha ? kBlendAlphaCanvas : kBlendKeyedCanvas,
                                     kBlendIgnored);
            const RECT place = vertical != 0
                                   ? RECT{0, offset, frame.nWidth, offset + frame.nHeight}
                                   : RECT{offset, 0, offset + frame.nWidth, frame.nHeight};
            frame.pImage->bSetDisplayRect(&place);
            frame.pImage->SetClipRect(&place);
            frame.pImage->Draw(dc.hGet());
            if (alpha && !frame.bAlpha) {
                // Drawing still waiting in GDI's batch could reset the alpha bytes after
                // MakeOpaque wrote them.
                GdiFlush();
                MakeOpaque(pixels, width, height, place);
            }
            offset += vertical != 0 ? frame.nHeight : frame.nWidth;
        }
        GdiFlush();
    }

    // Without images the canvas has no format to follow: BMP.
    const int32_t type = frames.empty() ? kImageTypeBmp : frames.front().pImage->nGetTypeId();
    // Declared outside the branch because options may hold its address until pImageFromBitmap
    // returns.
    STPngSaveOptions png{};
    intptr_t options = 0;
    if (type == kImageTypeJpeg) {
        options = kComposedJpegQuality;
    } else if (type == kImageTypePng) {
        png.nAlphaMode = 1;
        // The key colour is announced only for a canvas without alpha; otherwise the alpha channel
        // carries the transparency.
        png.bTransparentColour = alpha ? 0 : 1;
        png.transparentColour = fill;
        png.bSourceHasAlpha = alpha ? 1 : 0;
        options = reinterpret_cast<intptr_t>(&png);
    }
    IImageFacade* composed = pImageFromBitmap(canvas.hGet(), params, type, options);
    if (composed == nullptr) return nullptr;
    const RECT whole = {0, 0, width, height};
    composed->bSetDisplayRect(&whole);
    return composed;
}
