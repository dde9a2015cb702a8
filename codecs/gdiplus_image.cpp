/*
 * Decodes a stream into one GDI+ bitmap and draws it to a device context in one of several fitting
 * modes. bLoadFromStream fills a fresh data block, which clones share by reference, and sets the
 * source and frame rectangles that drawing relies on. Draw brings the frame rectangle up to date,
 * builds the graphics object and attributes, and picks a helper by mode. The helpers work out
 * rectangles and end in DrawRect, which makes the GDI+ drawing call. Some of them change the
 * stored display rectangle or the display flags for a moment and put them back before returning.
 */
#include "codecs/gdiplus_image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "codecs/gdiplus_image_data.h"
#include "draw/model/colour.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/draw_params.h"
#include "foundation/com_stream.h"
#include "foundation/counted_ref.h"
#include "foundation/stream_holder.h"
#include "foundation/xstring.h"
#include "image/drawing/proportional_ratio.h"
#include "image/image_info_text.h"
#include "image/image_types.h"
#include "platform/gdiplus/gdiplus_codec_types.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/user.h"

namespace {

constexpr uint32_t kFlagHighQuality = 0x200000;
constexpr ARGB kMagenta = 0xFFFF00FF;
// Alpha 0 is what makes the remapped key pixels disappear.
constexpr ARGB kTransparentWhite = 0x00FFFFFF;

// Releases a COM stream wrapper at the end of a scope.
struct CComStreamRef {
    // An owned reference, or null when the wrapper could not be created.
    CXComStream* pStream;
    ~CComStreamRef() {
        if (pStream != nullptr) pStream->Release();
    }
};

// Graphics and attributes of one draw, disposed at its end.
struct CDrawHandles {
    // Both handles stay null until their creation succeeds, so Draw can return at any step and
    // only what exists is freed.
    GpGraphics* pGraphics = nullptr;
    GpImageAttributes* pAttributes = nullptr;
    ~CDrawHandles() {
        if (pAttributes != nullptr) GdipDisposeImageAttributes(pAttributes);
        if (pGraphics != nullptr) GdipDeleteGraphics(pGraphics);
    }
};

// Rectangles that don't meet give an inverted result: 0 to 10 and 20 to 30 give left 20 and right
// 10. Test it with bEmpty before using its width or height.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool bEmpty(const RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

int32_t nWidth(const RECT& rect) {
    return rect.right - rect.left;
}
int32_t nHeight(const RECT& rect) {
    return rect.bottom - rect.top;
}

}  // namespace

CGdiplusImage::CGdiplusImage(CImageLibrary* owner, int32_t typeId)
    : CImage(owner), m_nTypeId(typeId) {}

CGdiplusImage::~CGdiplusImage() = default;

// The kind is checked before the downcast. The result is null both without data and for a block of
// another kind, so callers must test it.
CGdiplusImageData* CGdiplusImage::pGetGdiplusData() const {
    CImageData* data = pGetData();
    return data != nullptr && data->nGetKind() == kImageDataGdiplus
               ? static_cast<CGdiplusImageData*>(data)
               : nullptr;
}

void CGdiplusImage::SetSourceRect(const RECT* rect) {
    if (rect == nullptr) return;
    StoreSourceRect(*rect);
    // -1 is not a frame index, so the next Draw calls ComputeFrameRect again even when the picture
    // has several frames.
    m_nComputedFrame = -1;
}

bool CGdiplusImage::bSetDisplayRect(const RECT* rect) {
    // An unchanged rectangle returns early, so a clip rectangle or corner radii set since the last
    // change are kept. A changed one resets both.
    if (rect == nullptr || std::memcmp(&rGetDisplayRect(), rect, sizeof(RECT)) == 0) return false;
    StoreDisplayRect(*rect);
    SetClipRect(*rect);
    m_savedDisplayRect = *rect;
    SetCornerRadii(-1, -1);
    return true;
}

void CGdiplusImage::GetSize(SIZE* size) {
    if (size == nullptr) return;
    const CGdiplusImageData* data = pGetGdiplusData();
    *size = data != nullptr ? SIZE{data->nGetWidth(), data->nGetHeight()} : SIZE{0, 0};
}

// Swaps the current block for an empty one with no bitmap and size 0 by 0. The old block is
// detached first, so the image is left without data if the allocation fails.
CImageData* CGdiplusImage::pNewDibData() {
    DetachData();
    CGdiplusImageData* data = new (std::nothrow) CGdiplusImageData(m_nTypeId);
    if (data == nullptr) return nullptr;
    AttachData(data);
    data->Release();  // AttachData keeps its own reference
    return data;
}

bool CGdiplusImage::bLoadFromStream(CStreamHolder* stream, int32_t, CXError*) {
    // The cast holds because pNewDibData of this final class creates that very type. The old data
    // is already gone when the stream is checked, so a failed load also loses the earlier picture.
    CGdiplusImageData* data = static_cast<CGdiplusImageData*>(pNewDibData());
    if (data == nullptr || stream == nullptr || stream->pGetStream() == nullptr) return false;
    GpBitmap* bitmap = nullptr;
    {
        const CComStreamRef wrapper{CXComStream::pCreate(stream->pGetStream())};
        if (wrapper.pStream == nullptr) return false;
        data->SetStatus(GdipCreateBitmapFromStream(wrapper.pStream, &bitmap));
    }
    if (data->nGetStatus() != Ok || bitmap == nullptr) return false;
    // From here the block owns the bitmap, so the returns below need not dispose it.
    data->SetBitmap(bitmap);
    m_nComputedFrame = 0;
    UINT width = 0, height = 0;
    GdipGetImageWidth(bitmap, &width);
    GdipGetImageHeight(bitmap, &height);
    // Only the first frame dimension is asked for. If a query fails or reports zero, the count
    // stays 1, which also keeps the divisions in GetInfoText away from zero.
    UINT frames = 1;
    UINT dimensions = 0;
    if (GdipImageGetFrameDimensionsCount(bitmap, &dimensions) == Ok && dimensions > 0) {
        GUID first{};
        if (GdipImageGetFrameDimensionsList(bitmap, &first, 1) == Ok) {
            UINT count = 0;
            if (GdipImageGetFrameCount(bitmap, &first, &count) == Ok && count > 0) frames = count;
        }
    }
    // Frames stack vertically; the whole must still be a 32-bit rectangle.
    const uint64_t total = static_cast<uint64_t>(height) * frames;
    // The product is taken in 64 bits because 32 would wrap: 70000 rows times 70000 frames is
    // 4900000000, which would turn into 605032704 and pass this check.
    if (width > INT32_MAX || total > INT32_MAX) return false;
    SetFrameCounts(1, static_cast<int32_t>(frames));
    const RECT whole{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(total)};
    StoreSourceRect(whole);
    SetFrameSourceRect(whole);
    data->SetSize(whole.right, whole.bottom);
    // On a refusal for several frames the bitmap, sizes and frame counts set above stay in place;
    // the caller has to go by the result.
    return frames <= 1;
}

void CGdiplusImage::GetInfoText(CXString& text) {
    const CGdiplusImageData* data = pGetGdiplusData();
    const int32_t width = data != nullptr ? data->nGetWidth() : 0;
    const int32_t height = data != nullptr ? data->nGetHeight() : 0;
    // The stored height covers all stacked frames, so it is divided by the frame count: 4 frames
    // in 400 rows are reported as 100. Neither count may be zero.
    FormatImageInfoText(text, nGetFormatNameId(), width / nGetFrameCountX(),
                        height / nGetFrameCountY(), nGetBitsPerPixel());
}

int32_t CGdiplusImage::nGetFormatNameId() {
    switch (m_nTypeId) {
        case kImageTypeJpeg:
            return 1081;
        case kImageTypeGif:
            return 1087;
        case kImageTypePng:
            return 3590;
        case kImageTypeWebp:
            return 10633;
        case kImageTypePdf:
            return 5263;
        default:
            return 1093;
    }
}

bool CGdiplusImage::bGetResolution(int32_t* dpiX, int32_t* dpiY) {
    const CGdiplusImageData* data = pGetGdiplusData();
    if (data == nullptr || data->pGetBitmap() == nullptr) return false;
    REAL x = 0, y = 0;
    GdipGetImageHorizontalResolution(data->pGetBitmap(), &x);
    GdipGetImageVerticalResolution(data->pGetBitmap(), &y);
    // The fraction is cut off, not rounded: 95.99 becomes 95. If a GDI+ query fails without
    // writing its value, 0 is reported and the result is still true.
    if (dpiX != nullptr) *dpiX = static_cast<int32_t>(x);
    if (dpiY != nullptr) *dpiY = static_cast<int32_t>(y);
    return true;
}

bool CGdiplusImage::bIsTransparent() {
    // Decided by type alone, without looking at the pixels, so an opaque PNG also answers true.
    return m_nTypeId == kImageTypeGif || m_nTypeId == kImageTypePng || m_nTypeId == kImageTypeWebp;
}

int32_t CGdiplusImage::nGetTypeId() {
    const CGdiplusImageData* data = pGetGdiplusData();
    // The block's type comes first; the image's own is used only while no GDI+ block is attached.
    return data != nullptr ? data->nGetTypeId() : m_nTypeId;
}

void CGdiplusImage::SetBlend(int32_t mode, int32_t alpha) {
    m_nBlendMode = mode;
    // Only the low eight bits are kept: 300 is stored as 44 and -1 as 255.
    m_nBlendParameter = alpha & 0xFF;
}

void CGdiplusImage::GetBlend(int32_t* mode, int32_t* parameter) {
    if (mode != nullptr) *mode = m_nBlendMode;
    if (parameter != nullptr) *parameter = m_nBlendParameter;
}

int32_t CGdiplusImage::nGetBitsPerPixel() {
    const CGdiplusImageData* data = pGetGdiplusData();
    PixelFormat format = 0;
    if (data == nullptr || data->pGetBitmap() == nullptr ||
        GdipGetImagePixelFormat(data->pGetBitmap(), &format) != Ok)
        return 0;
    // GDI+ keeps the bits per pixel in bits 8 to 15 of a pixel format: 0x26200A, 32-bit ARGB, has
    // 0x20 there, which is 32.
    return static_cast<int32_t>((format >> 8) & 0xFF);
}

// Tells whether the pixel format has room for alpha, not whether any pixel uses it.
bool CGdiplusImage::bHasAlphaChannel() {
    const CGdiplusImageData* data = pGetGdiplusData();
    PixelFormat format = 0;
    return data != nullptr && data->pGetBitmap() != nullptr &&
           GdipGetImagePixelFormat(data->pGetBitmap(), &format) == Ok &&
           (format & PixelFormatAlpha) != 0;
}

bool CGdiplusImage::bSaveToStream(CStreamHolder* stream) {
    const CGdiplusImageData* data = pGetGdiplusData();
    if (data == nullptr || data->pGetBitmap() == nullptr || stream == nullptr ||
        stream->pGetStream() == nullptr)
        return false;
    UINT count = 0, size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != Ok || size == 0) return false;
    // GDI+ asks for one block of the given byte size, larger than count structures because the
    // strings they point to follow them. The chosen class id points into it as well, so the block
    // must live until the save is done.
    std::vector<uint8_t> block(size);
    auto* encoders = reinterpret_cast<ImageCodecInfo*>(block.data());
    if (GdipGetImageEncoders(count, size, encoders) != Ok) return false;
    const CLSID* png = nullptr;
    for (UINT i = 0; i < count; ++i) {
        if (encoders[i].MimeType != nullptr &&
            std::u16string_view(reinterpret_cast<const char16_t*>(encoders[i].MimeType)) ==
                u"image/png")
            png = &encoders[i].Clsid;
    }
    if (png == nullptr) return false;
    const CComStreamRef wrapper{CXComStream::pCreate(stream->pGetStream())};
    return wrapper.pStream != nullptr &&
           GdipSaveImageToStream(data->pGetBitmap(), wrapper.pStream, png, nullptr) == Ok;
}

CImage* CGdiplusImage::pClone() {
    auto* clone = new (std::nothrow) CGdiplusImage(pGetOwner(), m_nTypeId);
    if (clone == nullptr) return nullptr;
    // The clone refers to the same block, so the bitmap is not copied and replacing it through one
    // image shows in the other.
    clone->AttachData(pGetData());
    CopyCloneFields(*clone);
    clone->rGetAnimation().CopyFrom(rGetAnimation());
    clone->SetFrameSourceRect(rGetFrameSourceRect());
    return clone;
}

void CGdiplusImage::DrawForDevice(HDC dc) {
    // Draw reads this flag to set up its page units. It is cleared here, after the call, so the
    // early returns in Draw need not care about it.
    m_bDrawingForDevice = true;
    Draw(dc);
    m_bDrawingForDevice = false;
}

bool CGdiplusImage::bKeyColour(GpBitmap* bitmap, ARGB* key) {
    const int32_t mode = nGetTransparencyMode();
    if (mode == kTransparencyNone) return false;
    UINT flags = 0;
    PixelFormat format = 0;
    GdipGetImageFlags(bitmap, &flags);
    GdipGetImagePixelFormat(bitmap, &format);
    // A bitmap with real alpha gets no key colour, whatever the mode, since its own alpha already
    // says what is transparent. Both the image flag and the pixel format must report alpha.
    if ((flags & ImageFlagsHasAlpha) != 0 && (format & PixelFormatAlpha) != 0) return false;
    switch (mode) {
        case kTransparencyKeyColour:
            *key = kMagenta;
            return true;
        case kTransparencyTopLeft:
            // Reads the corner of the whole bitmap, not of the source rectangle being drawn.
            return GdipBitmapGetPixel(bitmap, 0, 0, key) == Ok;
        case kTransparencyColour: {
            uint32_t value = 0;
            nGetTransparentColor(&value);
            const ColourValue colour(value);
            // COLORREF holds red in its low byte while ARGB holds blue there, so the channels are
            // placed one by one and alpha is set to opaque. COLORREF 0x000080FF, with red 255 and
            // green 128, becomes 0xFFFF8000.
            const COLORREF resolved = nResolveColour(&colour);
            *key = 0xFF000000u | (static_cast<ARGB>(GetRValue(resolved)) << 16) |
                   (static_cast<ARGB>(GetGValue(resolved)) << 8) | GetBValue(resolved);
            return true;
        }
        default:
            return false;
    }
}

// Works in a fixed order: frame rectangle, graphics object, page units, attributes with the colour
// key, then the helper for the mode. Anything missing or failing on the way ends the draw
// silently.
void CGdiplusImage::Draw(HDC dc) {
    CDrawParamsRef* params = pGetDrawParameters();
    if (params == nullptr) return;
    // A single frame is recomputed at each draw; with several, only when the current frame differs
    // from the one computed last.
    if (nGetFrameCountX() * nGetFrameCountY() == 1) {
        ComputeFrameRect();
    } else if (params->nGetCurrentFrame() != m_nComputedFrame) {
        ComputeFrameRect();
        m_nComputedFrame = params->nGetCurrentFrame();
    }
    const CGdiplusImageData* data = pGetGdiplusData();
    if (data == nullptr || data->pGetBitmap() == nullptr || bEmpty(rGetSourceRect())) return;
    CDrawHandles handles;
    if (GdipCreateFromHDC(dc, &handles.pGraphics) != Ok) return;
    uint32_t flags = params->nGetDisplayFlags();
    if ((flags & kFlagHighQuality) != 0)
        GdipSetInterpolationMode(handles.pGraphics, InterpolationModeHighQualityBicubic);
    if (m_bDrawingForDevice) {
        // One point is dpi / 72 pixels, so a page scale of 72 / dpi brings a unit back to one
        // device pixel. At 600 dpi a point is 8.33 pixels, and times 0.12 that is 1. The helpers'
        // integer rectangles thus count device pixels on a printer too.
        GdipSetPageUnit(handles.pGraphics, UnitPoint);
        REAL dpi = 0;
        if (GdipGetDpiX(handles.pGraphics, &dpi) == Ok && dpi != 0)
            GdipSetPageScale(handles.pGraphics, 72.0f / dpi);
    }
    if (GdipCreateImageAttributes(&handles.pAttributes) != Ok) return;
    ARGB key = 0;
    if (bKeyColour(data->pGetBitmap(), &key)) {
        const ColorMap map{key, kTransparentWhite};
        GdipSetImageAttributesRemapTable(handles.pAttributes, ColorAdjustTypeDefault, TRUE, 1,
                                         &map);
    }
    // The replacement is stored in the parameters and so outlasts this draw. The test looks at the
    // whole word: mode bits of 0 with some other flag set are not replaced and draw nothing.
    if (flags == 100 || flags == 0) {
        flags = CDrawParams::kModeNatural;
        params->SetDisplayFlags(flags);
    }
    const STDraw draw{handles.pGraphics, data->pGetBitmap(), handles.pAttributes,
                      rGetFrameSourceRect()};
    switch (flags & CDrawParams::kModeMask) {
        case 1:
            DrawNatural(draw, rGetDisplayRect());
            break;
        case 2:
            DrawCentred(draw);
            break;
        case 3:
            DrawStretched(draw, rGetDisplayRect());
            break;
        case 4:
            DrawTiled(draw);
            break;
        default: {
            // 5 to 10 fit the frame; other modes (23 among them) draw nothing.
            const uint32_t mode = flags & CDrawParams::kModeMask;
            if (mode < 5 || mode > 10) break;
            // Mode 5 is the plain fit, 7 asks for the larger ratio and 9 forbids enlarging; 6, 8
            // and 10 are the same three, centred.
            DrawProportional(draw, mode == 6 || mode == 8 || mode == 10, mode == 7 || mode == 8,
                             mode >= 9);
            break;
        }
    }
}

void CGdiplusImage::DrawRect(const STDraw& draw, const RECT& target, const RECT& source) const {
    // Inverted rectangles count as empty too, so callers may pass an intersection without testing
    // it. UnitPixel below makes the source count in bitmap pixels, whatever resolution the bitmap
    // claims.
    if (bEmpty(target) || bEmpty(source)) return;
    GdipDrawImageRectRect(draw.pGraphics, draw.pBitmap, static_cast<REAL>(target.left),
                          static_cast<REAL>(target.top), static_cast<REAL>(nWidth(target)),
                          static_cast<REAL>(nHeight(target)), static_cast<REAL>(source.left),
                          static_cast<REAL>(source.top), static_cast<REAL>(nWidth(source)),
                          static_cast<REAL>(nHeight(source)), UnitPixel, draw.pAttributes, nullptr,
                          nullptr);
}

// Draws the frame from its top-left corner at the scale of the parameters, without fitting it to
// the display. The area is a parameter because DrawCentred passes one that differs from the stored
// display rectangle.
void CGdiplusImage::DrawNatural(const STDraw& draw, const RECT& display) {
    CDrawParamsRef* params = pGetDrawParameters();
    double scaleX = 1.0, scaleY = 1.0;
    params->GetScale(&scaleX, &scaleY);
    const int32_t frameWidth = nWidth(draw.source);
    const int32_t frameHeight = nHeight(draw.source);
    // AlignDisplayRect works on the stored rectangle, so the wanted area is put there, aligned,
    // read back and the old one restored. This must be a copy, as a reference would follow the
    // change. The restore comes before the first return.
    const RECT kept = rGetDisplayRect();
    StoreDisplayRect(display);
    AlignDisplayRect(static_cast<int32_t>(frameWidth * scaleX),
                     static_cast<int32_t>(frameHeight * scaleY));
    const RECT aligned = rGetDisplayRect();
    StoreDisplayRect(kept);
    if (!params->bIsScaled()) {
        const RECT whole{aligned.left, aligned.top, aligned.left + frameWidth,
                         aligned.top + frameHeight};
        const RECT cut = Intersect(Intersect(whole, display), rGetClipRect());
        if (bEmpty(cut)) return;
        // The source is cut by as much as the target, which keeps one bitmap pixel per device
        // pixel. If the frame starts at 10 and the visible part at 25, the source starts 15 pixels
        // further in.
        const RECT source{draw.source.left + (cut.left - whole.left),
                          draw.source.top + (cut.top - whole.top),
                          draw.source.left + (cut.right - whole.left),
                          draw.source.top + (cut.bottom - whole.top)};
        DrawRect(draw, cut, source);
        return;
    }
    // Both scales are divisors below.
    if (scaleX <= 0 || scaleY <= 0) return;
    const int32_t width = std::min(static_cast<int32_t>(frameWidth * scaleX), nWidth(display));
    const int32_t height = std::min(static_cast<int32_t>(frameHeight * scaleY), nHeight(display));
    const RECT target{aligned.left, aligned.top, aligned.left + width, aligned.top + height};
    // Dividing the limited size by the scale gives the part of the frame that fits. A frame 100
    // wide at scale 2 in a display of 150 is drawn 150 wide from 75 source pixels.
    const RECT source{draw.source.left, draw.source.top,
                      draw.source.left + static_cast<int32_t>(width / scaleX),
                      draw.source.top + static_cast<int32_t>(height / scaleY)};
    DrawRect(draw, target, source);
}

void CGdiplusImage::DrawCentred(const STDraw& draw) {
    CDrawParamsRef* params = pGetDrawParameters();
    double scaleX = 1.0, scaleY = 1.0;
    params->GetScale(&scaleX, &scaleY);
    const RECT& display = rGetDisplayRect();
    const auto width = static_cast<int32_t>(nWidth(draw.source) * scaleX);
    const auto height = static_cast<int32_t>(nHeight(draw.source) * scaleY);
    // A picture larger than the display gets a negative offset: 400 in a display of 300 starts 50
    // to the left. When unscaled, that overhang is cut by the clip rectangle in DrawNatural.
    const int32_t left = display.left + (nWidth(display) - width) / 2;
    const int32_t top = display.top + (nHeight(display) - height) / 2;
    const uint32_t flags = params->nGetDisplayFlags();
    // Bits 16 to 19 are off only while DrawNatural runs. The parameters outlive the draw, so the
    // full flags are put back straight after.
    params->SetDisplayFlags(flags & ~0xF0000u);
    DrawNatural(draw, RECT{left, top, display.right, display.bottom});
    params->SetDisplayFlags(flags);
}

void CGdiplusImage::DrawStretched(const STDraw& draw, const RECT& display) {
    DrawRect(draw, display, draw.source);
}

void CGdiplusImage::DrawTiled(const STDraw& draw) {
    CDrawParamsRef* params = pGetDrawParameters();
    const int32_t width = nWidth(draw.source);
    const int32_t height = nHeight(draw.source);
    // The size test also protects the division below and makes sure the loops advance. Scaled
    // parameters draw no tiles.
    if (width <= 0 || height <= 0 || params->bIsScaled()) return;
    const RECT& display = rGetDisplayRect();
    const RECT area = Intersect(display, rGetClipRect());
    if (bEmpty(area)) return;
    // The first tile is the last one that starts at or before the area's corner.
    const auto first = [](int32_t origin, int32_t edge, int32_t step) {
        // With the display at 0, the visible area from 250 and tiles of 100, this gives tile 2,
        // which starts at 200. Tiles wholly before the area are never visited.
        const int64_t n = edge > origin ? (static_cast<int64_t>(edge) - origin) / step : 0;
        return n;
    };
    const int64_t column0 = first(display.left, area.left, width);
    const int64_t row0 = first(display.top, area.top, height);
    const int32_t columnLimit = params->nGetTileColumns();
    const int32_t rowLimit = params->nGetTileRows();
    for (int64_t row = row0;; ++row) {
        // Tiles are numbered from the display's corner, not from the visible area, so a limit
        // means the same tiles however much is clipped: limit 3 with first tile 2 leaves one. Zero
        // or less means no limit.
        if (rowLimit > 0 && row >= rowLimit) break;
        const int64_t top = display.top + row * height;
        if (top >= area.bottom) break;
        for (int64_t column = column0;; ++column) {
            if (columnLimit > 0 && column >= columnLimit) break;
            const int64_t left = display.left + column * width;
            if (left >= area.right) break;
            const RECT tile{static_cast<int32_t>(left), static_cast<int32_t>(top),
                            static_cast<int32_t>(left + width), static_cast<int32_t>(top + height)};
            // Tiles at the edges of the area are only partly visible, so target and source are cut
            // by the same amounts.
            const RECT cut = Intersect(tile, area);
            const RECT source{draw.source.left + (cut.left - tile.left),
                              draw.source.top + (cut.top - tile.top),
                              draw.source.left + (cut.right - tile.left),
                              draw.source.top + (cut.bottom - tile.top)};
            DrawRect(draw, cut, source);
        }
    }
}

void CGdiplusImage::DrawProportional(const STDraw& draw, bool centred, bool larger,
                                     bool noEnlarge) {
    CDrawParamsRef* params = pGetDrawParameters();
    double scaleX = 1.0, scaleY = 1.0;
    params->GetScale(&scaleX, &scaleY);
    const RECT display = rGetDisplayRect();
    const int32_t frameWidth = nWidth(draw.source);
    const int32_t frameHeight = nHeight(draw.source);
    // One ratio serves both sides, which keeps the frame's proportions. Of the two scales only the
    // horizontal one is used, and only when the parameters are scaled.
    const double ratio =
        dProportionalRatio(nWidth(display), nHeight(display), frameWidth, frameHeight, larger,
                           noEnlarge, params->bIsScaled() ? scaleX : 1.0);
    const int32_t width = nRatioSide(frameWidth, ratio);
    const int32_t height = nRatioSide(frameHeight, ratio);
    if (width == 0 || height == 0) return;
    RECT target{display.left, display.top, display.left + width, display.top + height};
    if (centred) {
        OffsetRect(&target, (nWidth(display) - width) / 2, (nHeight(display) - height) / 2);
    } else {
        // Without centring, AlignDisplayRect moves the stored rectangle, the shift is read off as
        // a difference, and the original is stored again. That needs the copy in display.
        AlignDisplayRect(width, height);
        OffsetRect(&target, rGetDisplayRect().left - display.left,
                   rGetDisplayRect().top - display.top);
        StoreDisplayRect(display);
    }
    DrawStretched(draw, target);
}
