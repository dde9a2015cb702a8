/*
 * Carries out one draw in stages, around working copies of the image's rectangles and flags. The
 * constructor takes the copies; DrawByDisplayMode then narrows the clip, saves the DC, brings the
 * mask up to date, opens memory DCs on the bitmap and the mask, and picks a body by mode number.
 * The other methods are shared steps: sizing and alignment, mirroring, tile counts, and two ways
 * to put pixels down, blits composed by ComposeMasked or stretches straight from the rows. The
 * memory DC members hold handles only while DrawByDisplayMode runs, so code using them must run
 * inside it.
 */
#include "image/drawing/display_mode_drawer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "draw/model/colour.h"
#include "draw/model/draw_params.h"
#include "draw/remote_session.h"
#include "image/dib_data.h"
#include "image/dib_image.h"
#include "image/drawing/background_painter.h"
#include "image/drawing/dib_source.h"
#include "image/drawing/gdi_scopes.h"
#include "image/drawing/masked_dib_stretch.h"
#include "image/drawing/rect_math.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mul_div.h"

namespace {

// SaveDC for a scope.
class CSavedDcScope {
public:
    // SaveDC returns 0 on failure, and then nothing is restored. Otherwise the destructor goes
    // back to exactly this level, undoing the clip and colours set during the draw.
    explicit CSavedDcScope(HDC dc) : m_hDc(dc), m_nSaved(SaveDC(dc)) {}
    ~CSavedDcScope() {
        if (m_nSaved != 0) RestoreDC(m_hDc, m_nSaved);
    }
    CSavedDcScope(const CSavedDcScope&) = delete;
    CSavedDcScope& operator=(const CSavedDcScope&) = delete;

private:
    HDC m_hDc;
    int m_nSaved;
};

// A palette selected in the background for a scope.
class CPaletteScope {
public:
    // A null palette leaves the DC untouched. If SelectPalette fails, m_hOld stays null and the
    // destructor has nothing to put back.
    CPaletteScope(HDC dc, HPALETTE palette) : m_hDc(dc) {
        if (!palette) return;
        m_hOld = SelectPalette(dc, palette, TRUE);
        RealizePalette(dc);
    }
    ~CPaletteScope() {
        if (!m_hOld) return;
        SelectPalette(m_hDc, m_hOld, TRUE);
        RealizePalette(m_hDc);
    }
    CPaletteScope(const CPaletteScope&) = delete;
    CPaletteScope& operator=(const CPaletteScope&) = delete;

private:
    HDC m_hDc;
    HPALETTE m_hOld = nullptr;
};

// A metafile DC records calls and holds no pixels, so a blit cannot use it as its source.
bool bIsMetafileDc(HDC dc) {
    const DWORD type = GetObjectType(dc);
    return type == OBJ_METADC || type == OBJ_METAFILE || type == OBJ_ENHMETADC ||
           type == OBJ_ENHMETAFILE;
}

// Mirrors a memory DC's source coordinates inside the frame: logical x becomes
// frame.left + frame.right - 1 - x, so a frame keeps its place in the bitmap.
void MirrorInsideFrame(HDC dc, const RECT& frame, bool mirrorX, bool mirrorY) {
    if (!dc || (!mirrorX && !mirrorY)) return;
    const int32_t width = frame.right - frame.left;
    const int32_t height = frame.bottom - frame.top;
    // Only a mapping mode with free extents accepts a negative viewport extent. The extents have
    // equal magnitude, so nothing is scaled, and an unmirrored axis maps to itself. For a frame
    // from 100 to 200, logical 100 becomes 199 and 199 becomes 100.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, width, height, nullptr);
    SetViewportExtEx(dc, mirrorX ? -width : width, mirrorY ? -height : height, nullptr);
    SetViewportOrgEx(dc, mirrorX ? frame.left + frame.right - 1 : 0,
                     mirrorY ? frame.top + frame.bottom - 1 : 0, nullptr);
}

}  // namespace

// The image may have no data or no draw parameters; both pointers are kept as they come, and
// DrawByDisplayMode returns early if either is null.
CDisplayModeDrawer::CDisplayModeDrawer(CDibImage& image, const STDisplayDrawRequest& request)
    : m_image(image),
      m_pData(image.pGetDibData()),
      m_pParams(image.pGetDrawParameters()),
      m_request(request) {
    m_display = image.rGetDisplayRect();
    m_clip = image.rGetClipRect();
    m_frame = image.rGetFrameSourceRect();
    m_nStretchMode = image.nGetStretchMode();
    m_nTransparencyMode = image.nGetTransparencyMode();
    image.GetBlend(&m_nBlendMode, &m_nBlendParameter);
    // Per-pixel alpha needs 32-bit rows to compose from.
    m_bAlpha = image.bHasAlphaChannel() && m_pData && m_pData->pGetHeader() &&
               m_pData->pGetHeader()->bmiHeader.biBitCount == 32;
    if (m_pParams) {
        m_nFlags = m_pParams->nGetDisplayFlags();
        m_bMirrorX = m_pParams->nGetMirrorX() != 0;
        m_bMirrorY = m_pParams->nGetMirrorY() != 0;
        m_bScaled = m_pParams->bIsScaled();
        m_pParams->GetScale(&m_dScaleX, &m_dScaleY);
    }
}

void CDisplayModeDrawer::DrawByDisplayMode() {
    HDC dc = m_request.hDc;
    if (!dc || !m_pParams || !m_pData) return;
    if (!m_request.bDibDirect && !m_image.hGetDeviceBitmap()) return;
    if (nFrameWidth() <= 0 || nFrameHeight() <= 0) return;

    m_bMetafile = bIsMetafileDc(dc);
    // Off-screen composition starts by copying the target, which a metafile cannot supply. Alpha
    // images are first tried as a flattened, colour-keyed picture; if that cannot be rendered, the
    // draw goes on below without the off-screen copy.
    if (m_bMetafile && (m_request.bOffscreen || m_bAlpha)) {
        if (m_bAlpha && bDrawFlattenedForMetafile()) return;
        // A metafile cannot be read back.
        m_request.bOffscreen = false;
    }
    // SelectClip reads m_clip, so the intersection has to come first; it keeps every mode inside
    // the display rectangle.
    m_clip = IntersectOf(m_display, m_clip);
    if (m_nFlags & kHalftone) m_nStretchMode = HALFTONE;

    // Declared before the palette scope, so it is destroyed after it: the old palette is selected
    // again before RestoreDC runs.
    CSavedDcScope saved(dc);
    SelectClip();
    CPaletteScope palette(dc, m_pData->hGetPalette());

    // The mask is rebuilt when it is absent or was made for another transparency mode; a mask
    // plane in the data makes this unnecessary. It happens before the mask bitmap is fetched
    // below, so the memory DC gets the new one.
    if (!m_pData->bHasMaskPlane() && m_nTransparencyMode != kTransparencyNone &&
        (!m_image.hGetMaskBitmap() || m_image.nGetMaskMode() != m_nTransparencyMode)) {
        uint32_t colour = kDefaultKeyColour;
        m_image.nGetTransparentColor(&colour);
        m_image.BuildMask(dc, m_nTransparencyMode, colour);
    }
    const uint32_t word = m_pParams->nGetDisplayFlags();
    // The whole word is compared, so a word with any other flag set is left alone. The working
    // copy changes along with the parameters because the switch below reads the copy.
    if (word == 0 || word == 100) {
        m_pParams->SetDisplayFlags(CDrawParams::kModeNatural);
        m_nFlags = CDrawParams::kModeNatural;
    }
    // 1-bit masks blit as white for 1 and black for 0.
    SetBkColor(dc, RGB(255, 255, 255) | gPaletteColourFlag);
    SetTextColor(dc, RGB(0, 0, 0) | gPaletteColourFlag);

    bool masked = m_pData->bHasMaskPlane() ||
                  (m_nTransparencyMode != kTransparencyNone && m_image.hGetMaskBitmap());
    // Blits need the mask bitmap; drawing from the bits needs a captured mask or the plane.
    if (!m_request.bDibDirect && !m_image.hGetMaskBitmap()) masked = false;
    if (m_request.bDibDirect && !m_pData->pGetMaskBits() && !m_pData->bHasMaskPlane()) {
        masked = false;
    }
    CBitmapDc bitmapDc(nullptr, m_image.hGetDeviceBitmap());
    CBitmapDc maskDc(nullptr, masked ? m_image.hGetMaskBitmap() : nullptr);
    m_hBitmapDc = bitmapDc.hGet();
    m_hMaskDc = maskDc.hGet();
    // A draw from the bits can go on without a bitmap DC, as its pixels come from the rows.
    if (!m_request.bDibDirect && !m_hBitmapDc) return;
    // Image and mask get the same mapping; otherwise the mask would cut the unmirrored outline out
    // of a mirrored picture.
    MirrorInsideFrame(m_hBitmapDc, m_frame, m_bMirrorX, m_bMirrorY);
    MirrorInsideFrame(m_hMaskDc, m_frame, m_bMirrorX, m_bMirrorY);
    // Other draws keep the equal default values in m_dpi, so NaturalSize makes no correction for
    // them.
    if (m_request.bDibDirect) MeasureDpi();

    // Modes 5 to 10 and 23 share one body: even numbers centre, 7 and 8 set larger, 9 and 10 set
    // noEnlarge, and 23 sets all three. A number not listed draws nothing.
    switch (m_nFlags & CDrawParams::kModeMask) {
        case 1:
            DrawNatural(masked);
            break;
        case 2:
            DrawCentred(masked);
            break;
        case 3:
            DrawStretched(masked);
            break;
        case 4:
            DrawTiled(masked);
            break;
        case 5:
            DrawProportional(false, masked, false, false);
            break;
        case 6:
            DrawProportional(true, masked, false, false);
            break;
        case 7:
            DrawProportional(false, masked, true, false);
            break;
        case 8:
            DrawProportional(true, masked, true, false);
            break;
        case 9:
            DrawProportional(false, masked, false, true);
            break;
        case 10:
            DrawProportional(true, masked, false, true);
            break;
        case 23:
            DrawProportional(true, masked, true, true);
            break;
        default:
            break;
    }
    // The handles come from local objects that end with this call, so the members must not keep
    // them.
    m_hBitmapDc = nullptr;
    m_hMaskDc = nullptr;
}

// Temporarily changes the image's blend settings to render it at display size, then draws the
// result with a key colour instead of alpha. False means no image was rendered and the caller
// still has to draw.
bool CDisplayModeDrawer::bDrawFlattenedForMetafile() {
    int32_t mode = 0;
    int32_t parameter = 0;
    m_image.GetBlend(&mode, &parameter);
    // Semi-transparent pixels blended onto grey, fully transparent ones keyed on magenta.
    m_image.SetBlendEx(1, 0x10FF, 0x999999);
    const SIZE size = {nDisplayWidth(), nDisplayHeight()};
    CImage* flat = m_image.pRenderToNewImage(&size, kDefaultKeyColour);
    // The blend mode and parameter are put back before the result is tested, so a failed rendering
    // restores them too.
    m_image.SetBlendEx(mode, parameter, 0);
    if (!flat) return false;
    CDrawParamsRef* params = flat->pGetDrawParameters();
    if (!params) {
        CDrawParamsRef* made = new (std::nothrow) CDrawParamsRef();
        if (made) {
            flat->SetDrawParameters(made);
            made->Release();
        }
        params = flat->pGetDrawParameters();
    }
    if (params) {
        // The rendering already has the display size, so natural mode places it without
        // stretching.
        params->SetDisplayFlags(CDrawParams::kModeNatural);
        params->SetTransparencyMode(kTransparencyKeyColour);
        flat->bSetDisplayRect(&m_image.rGetDisplayRect());
        flat->SetClipRect(m_image.rGetClipRect());
        flat->SetCornerRadii(m_image.nGetCornerRadiusX(), m_image.nGetCornerRadiusY());
        flat->Draw(m_request.hDc);
    }
    flat->Release();
    return true;
}

void CDisplayModeDrawer::SelectClip() {
    HDC dc = m_request.hDc;
    const int32_t radiusX = m_image.nGetCornerRadiusX();
    const int32_t radiusY = m_image.nGetCornerRadiusY();
    if (radiusX > 0 && radiusY > 0) {
        SIZE window = {1, 1};
        SIZE viewport = {1, 1};
        GetWindowExtEx(dc, &window);
        GetViewportExtEx(dc, &viewport);
        // Regions are measured in device units, so the radii go through the DC's mapping. A radius
        // of 10 with a window extent of 100 and a viewport extent of 200 becomes 20. The absolute
        // value covers axes that run backwards.
        const int32_t deviceX =
            window.cx != 0 ? std::abs(MulDiv(radiusX, viewport.cx, window.cx)) : radiusX;
        const int32_t deviceY =
            window.cy != 0 ? std::abs(MulDiv(radiusY, viewport.cy, window.cy)) : radiusY;
        POINT corners[2] = {{m_clip.left, m_clip.top}, {m_clip.right, m_clip.bottom}};
        LPtoDP(dc, corners, 2);
        // The region's corner ellipses are twice the radii across.
        HRGN region = CreateRoundRectRgn(
            std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
            std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y), 2 * deviceX,
            2 * deviceY);
        if (region) {
            // Combined with the DC's own clip: a caller's clip is never widened.
            ExtSelectClipRgn(dc, region, RGN_AND);
            // ExtSelectClipRgn works with a copy of the region, so this one can be deleted at
            // once.
            DeleteObject(region);
            return;
        }
    }
    // Also the fallback when the round region could not be created. This call takes logical
    // coordinates, so m_clip needs no conversion.
    IntersectClipRect(dc, m_clip.left, m_clip.top, m_clip.right, m_clip.bottom);
}

// Finds the horizontal and vertical resolution whose ratio NaturalSize uses to keep pictures in
// proportion. If the device reports no usable values, the equal defaults stay and nothing is
// corrected.
void CDisplayModeDrawer::MeasureDpi() {
    HDC dc = m_request.hDc;
    int32_t dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    const int32_t dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    if (dpiX <= 0 || dpiY <= 0) return;
    if (dpiX == dpiY) {
        SIZE window = {0, 0};
        SIZE viewport = {0, 0};
        GetWindowExtEx(dc, &window);
        GetViewportExtEx(dc, &viewport);
        const int64_t wx = std::abs(int64_t{window.cx});
        const int64_t wy = std::abs(int64_t{window.cy});
        const int64_t vx = std::abs(int64_t{viewport.cx});
        const int64_t vy = std::abs(int64_t{viewport.cy});
        // Compares the two axis scales by cross-multiplying, in 64 bits so that the products fit.
        // At 600 dpi, a window of 100 by 100 on a viewport of 200 by 400 gives dpiX 1200: a
        // logical unit is half as wide as it is high, so widths must double.
        if (wx && wy && vx && vy && vx * wy != vy * wx) {
            const double scaled = std::round(double(dpiY) * double(vy * wx) / double(wy * vx));
            dpiX = static_cast<int32_t>(std::clamp(scaled, 1.0, 1e6));
        }
    }
    m_dpi = {dpiX, dpiY};
}

// Scales the frame, then enlarges the side with the higher resolution; the other side is left
// alone. A 50 by 50 frame at 1200 by 600 dpi becomes 100 by 50.
SIZE CDisplayModeDrawer::NaturalSize() const {
    const auto scaled = [](int32_t side, double scale) {
        const double value = std::trunc(double(side) * scale);
        // A value that is negative, too large or not a number gives 0, an empty side.
        return value >= 0 && value < 2147483647.0 ? static_cast<int32_t>(value) : 0;
    };
    SIZE size = {scaled(nFrameWidth(), m_dScaleX), scaled(nFrameHeight(), m_dScaleY)};
    if (m_dpi.x > m_dpi.y) {
        // MulDiv returns -1 on overflow, which the maximum turns into 0.
        size.cx = std::max(0, MulDiv(size.cx, m_dpi.x, m_dpi.y));
    } else if (m_dpi.x < m_dpi.y) {
        size.cy = std::max(0, MulDiv(size.cy, m_dpi.y, m_dpi.x));
    }
    return size;
}

// Changes m_display, not the clip already selected in the DC. In a display from 0 to 100, a height
// of 40 gives 60 to 100 at the bottom and 30 to 70 centred.
void CDisplayModeDrawer::AlignDisplay(int32_t width, int32_t height) {
    const uint32_t flags = m_nFlags;
    if ((flags & kAlignmentMask) == 0) return;
    if (flags & (CDrawParams::kAlignBottom | CDrawParams::kCentreVertically)) {
        const int32_t room = nDisplayHeight() - height;
        // The room is negative when the drawing is larger than the display: a height of 140 in 100
        // starts at -40 when bottom-aligned, and the clip cuts the excess. Bottom wins if both
        // flags are set.
        m_display.top += (flags & CDrawParams::kAlignBottom) ? room : room / 2;
        m_display.bottom = m_display.top + height;
    }
    if (flags & (CDrawParams::kAlignRight | CDrawParams::kCentreHorizontally)) {
        const int32_t room = nDisplayWidth() - width;
        m_display.left += (flags & CDrawParams::kAlignRight) ? room : room / 2;
        m_display.right = m_display.left + width;
    }
}

// In a mirrored frame from 0 to 100, offset 10 and width 20 select 70 to 90. This only chooses the
// part; DibDestination or the memory DC's mapping reverses its pixels, and both halves are needed
// for a correct mirror image.
RECT CDisplayModeDrawer::FramePart(int32_t offsetX, int32_t offsetY, int32_t width,
                                   int32_t height) const {
    const int32_t left = m_bMirrorX ? m_frame.right - offsetX - width : m_frame.left + offsetX;
    const int32_t top = m_bMirrorY ? m_frame.bottom - offsetY - height : m_frame.top + offsetY;
    return {left, top, left + width, top + height};
}

// The right and bottom edges are exclusive, so a mirrored side starts one pixel inside: 10 to 30
// becomes x 29 with width -20.
void CDisplayModeDrawer::DibDestination(const RECT& dest, int32_t* x, int32_t* y, int32_t* w,
                                        int32_t* h) const {
    const int32_t width = dest.right - dest.left;
    const int32_t height = dest.bottom - dest.top;
    *x = m_bMirrorX ? dest.right - 1 : dest.left;
    *w = m_bMirrorX ? -width : width;
    *y = m_bMirrorY ? dest.bottom - 1 : dest.top;
    *h = m_bMirrorY ? -height : height;
}

void CDisplayModeDrawer::StretchFrameDirect(const RECT& dest, const RECT& part, DWORD rop) {
    STDibSource source;
    if (IsEmptyRect(dest) || IsEmptyRect(part) || !bGetDibSource(*m_pData, &source)) return;
    int32_t x = 0, y = 0, w = 0, h = 0;
    DibDestination(dest, &x, &y, &w, &h);
    CStretchModeScope mode(m_request.hDc, m_nStretchMode);
    StretchDibPart(m_request.hDc, x, y, w, h, part.left, part.top, part.right - part.left,
                   part.bottom - part.top, source, source.pInfo, source.pBits, rop);
}

void CDisplayModeDrawer::StretchMaskedDirect(const RECT& dest, const RECT& part) {
    if (IsEmptyRect(dest) || IsEmptyRect(part)) return;
    int32_t x = 0, y = 0, w = 0, h = 0;
    DibDestination(dest, &x, &y, &w, &h);
    StretchMaskedDib(m_request.hDc, x, y, w, h, part.left, part.top, part.right - part.left,
                     part.bottom - part.top, *m_pData);
}

// Keeps the half-finished state, with the mask applied but the image not yet added, off the
// visible target.
void CDisplayModeDrawer::ComposeMasked(const RECT& area,
                                       const std::function<void(HDC, int32_t, int32_t)>& blit) {
    if (IsEmptyRect(area)) return;
    HDC dc = m_request.hDc;
    if (m_request.bOffscreen) {
        const int32_t width = area.right - area.left;
        const int32_t height = area.bottom - area.top;
        COffscreenBitmap offscreen(dc, width, height, bIsRemoteSession() ? 24 : 0);
        if (offscreen.bIsValid()) {
            HDC copy = offscreen.hGetDc();
            BitBlt(copy, 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
            // The colours set on the target do not carry over to the copy's DC, so the mask's
            // colours are set again here.
            SetBkColor(copy, RGB(255, 255, 255) | gPaletteColourFlag);
            SetTextColor(copy, RGB(0, 0, 0) | gPaletteColourFlag);
            SetStretchBltMode(copy, m_nStretchMode);
            // Shifting by the area's origin puts its corner at 0, 0 of the copy: with area.left
            // 50, target x 60 lands at 10.
            blit(copy, -area.left, -area.top);
            BitBlt(dc, area.left, area.top, width, height, copy, 0, 0, SRCCOPY);
            return;
        }
    }
    // Reached when off-screen composition is off or the copy could not be created; the same blits
    // then go straight to the target.
    CStretchModeScope mode(dc, m_nStretchMode);
    blit(dc, 0, 0);
}

// The section's origin stands for the area's top-left corner. A painter is used only in draws from
// the bits; with neither a painter nor the white fill, the background is read back from the
// target.
void CDisplayModeDrawer::PaintBackground(HDC section, const RECT& area, bool whiteWithoutPainter) {
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;
    if (m_request.bDibDirect && m_request.pPainter) {
        const RECT inner = {0, 0, width, height};
        m_request.pPainter->PaintBackground(section, &area, &inner);
        return;
    }
    if (m_request.bDibDirect && whiteWithoutPainter) {
        PatBlt(section, 0, 0, width, height, WHITENESS);
        return;
    }
    BitBlt(section, 0, 0, width, height, m_request.hDc, area.left, area.top, SRCCOPY);
}

// Takes m_display as it stands, so keys made before and after AlignDisplay differ if the display
// moved.
STRenderedKey CDisplayModeDrawer::RenderedKey() const {
    return STRenderedKey{m_nFlags, m_nTransparencyMode, m_frame, m_display};
}

bool CDisplayModeDrawer::bUsesCache() const {
    // The key does not tell mirrored renderings apart: they are not kept.
    return !m_request.bDibDirect && !m_bMirrorX && !m_bMirrorY;
}

// False when a tile side comes out as 0 or there is nothing to cover; the columns and rows are
// written only once the tile size is known to be positive.
bool CDisplayModeDrawer::bTileGrid(SIZE* tile, int32_t* columns, int32_t* rows) const {
    const auto side = [this](int32_t frame, double scale) -> LONG {
        if (!m_bScaled) return frame;
        const double value = std::trunc(double(frame) * scale);
        return value >= 1 && value < 2147483647.0 ? static_cast<LONG>(value) : 0;
    };
    *tile = SIZE{side(nFrameWidth(), m_dScaleX), side(nFrameHeight(), m_dScaleY)};
    if (tile->cx <= 0 || tile->cy <= 0) return false;
    const auto count = [](int32_t extent, int32_t step, int32_t limit) {
        // Rounds up so that a partly visible last tile counts: an extent of 250 with tiles of 100
        // gives 3. The sum is 64-bit because it can exceed 32 bits. A limit of 0 or less means no
        // limit.
        int64_t n = extent > 0 ? (int64_t{extent} + step - 1) / step : 0;
        if (limit > 0) n = std::min<int64_t>(n, limit);
        return static_cast<int32_t>(n);
    };
    *columns = count(nDisplayWidth(), tile->cx, m_pParams->nGetTileColumns());
    *rows = count(nDisplayHeight(), tile->cy, m_pParams->nGetTileRows());
    return *columns > 0 && *rows > 0;
}
