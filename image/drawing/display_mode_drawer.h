// CDisplayModeDrawer: one draw of a raster image on a device context by the display mode of its
// draw parameters: the current frame placed in the display rectangle (natural, centred,
// stretched, tiled, proportional fit or fill, never larger than the zoom), clipped to the clip
// rectangle or round rectangle, keyed through the 1-bit mask, composed per pixel for images
// with alpha, mirrored by the draw parameters. The drawer works on copies of the image's
// rectangles, so the image's own placement is never changed by a draw; its lasting effects
// are the mask built on demand, the renderings kept in the image's cache and a mode word of 0
// or 100 becoming 1.
#pragma once

#include <cstdint>
#include <functional>

#include "image/rendered_bitmap_cache.h"
#include "platform/win32/gdi_types.h"

class CDibData;
class CDibImage;
class CDrawParams;
class IBackgroundPainter;

// What the image hands to one draw.
struct STDisplayDrawRequest {
    HDC hDc = nullptr;
    IBackgroundPainter* pPainter = nullptr;
    bool bDibDirect = false;       // drawn from the DIB bits (printers, other devices)
    bool bNoIntermediate = false;  // stretched renderings are not kept
    bool bOffscreen = true;        // masked blits go through an off-screen copy of the target
};

class CDisplayModeDrawer {
public:
    // Mode-word bits read here besides the alignment bits.
    static constexpr uint32_t kHalftone = 0x200000;
    static constexpr uint32_t kAlignmentMask = 0xF0000;

    CDisplayModeDrawer(CDibImage& image, const STDisplayDrawRequest& request);
    CDisplayModeDrawer(const CDisplayModeDrawer&) = delete;
    CDisplayModeDrawer& operator=(const CDisplayModeDrawer&) = delete;

    void DrawByDisplayMode();

private:
    // ---- Bodies by display mode.
    void DrawNatural(bool masked);
    void DrawNaturalMasked();
    void DrawCentred(bool masked);
    void DrawStretched(bool masked);
    void DrawStretchedMasked();
    void DrawRenderedBitmap(const STRenderedBitmaps& entry);
    void DrawTiled(bool masked);
    void DrawTiledMasked();
    // Masked tiles composed in memory in one pass; false when it declines (the frame does not
    // start in the bitmap's first tile, mirrored drawing, other bitmap kinds, no memory).
    bool bDrawTiledMaskedDirect(const RECT& grid, SIZE tile);
    void DrawProportional(bool centred, bool masked, bool larger, bool noEnlarge);
    // ---- Per-pixel composition of images with alpha.
    void DrawAlphaNatural();
    void DrawAlphaStretched();
    void DrawAlphaTiled();

    // ---- Shared steps.
    bool bDrawFlattenedForMetafile();
    void SelectClip();
    void MeasureDpi();
    SIZE NaturalSize() const;
    // Moves the display origin by the alignment flags; an aligned side takes the drawn size,
    // so that only the clip cuts what is drawn there.
    void AlignDisplay(int32_t width, int32_t height);
    // The tiles of the display rectangle: tile size, and how many columns and rows are drawn.
    bool bTileGrid(SIZE* tile, int32_t* columns, int32_t* rows) const;
    // The part of the frame (picture coordinates) shown at `offset` of the frame as drawn, of
    // the given size: mirrored frames show their parts from the opposite side.
    RECT FramePart(int32_t offsetX, int32_t offsetY, int32_t width, int32_t height) const;
    // A destination rectangle as StretchDIBits takes it: mirrored sides run backwards.
    void DibDestination(const RECT& dest, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;
    // Mask (SRCAND) then image (SRCPAINT) onto `area` of the target, through an off-screen copy
    // of that area when off-screen composition is on; `blit`(dc, dx, dy) draws both with the
    // target's origin moved by (dx, dy).
    void ComposeMasked(const RECT& area, const std::function<void(HDC, int32_t, int32_t)>& blit);
    // The background of an area for the alpha bodies into a 32-bit section.
    void PaintBackground(HDC section, const RECT& area, bool whiteWithoutPainter);
    void StretchFrameDirect(const RECT& dest, const RECT& part, DWORD rop);
    void StretchMaskedDirect(const RECT& dest, const RECT& part);
    STRenderedKey RenderedKey() const;
    bool bUsesCache() const;

    int32_t nDisplayWidth() const { return m_display.right - m_display.left; }
    int32_t nDisplayHeight() const { return m_display.bottom - m_display.top; }
    int32_t nFrameWidth() const { return m_frame.right - m_frame.left; }
    int32_t nFrameHeight() const { return m_frame.bottom - m_frame.top; }

    CDibImage& m_image;
    CDibData* m_pData;
    CDrawParams* m_pParams;
    STDisplayDrawRequest m_request;
    uint32_t m_nFlags = 0;
    int32_t m_nStretchMode = 3;
    int32_t m_nTransparencyMode = 1;
    int32_t m_nBlendMode = 0;
    int32_t m_nBlendParameter = 0;
    bool m_bAlpha = false;
    bool m_bMirrorX = false;
    bool m_bMirrorY = false;
    bool m_bScaled = false;
    bool m_bMetafile = false;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    POINT m_dpi = {96, 96};
    RECT m_display = {0, 0, 0, 0};
    RECT m_clip = {0, 0, 0, 0};
    RECT m_frame = {0, 0, 0, 0};
    HDC m_hBitmapDc = nullptr;
    HDC m_hMaskDc = nullptr;
};
