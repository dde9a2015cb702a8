// CDrawContextGdi: the drawing context on a Windows device context: the DC side of the attached
// surface, fetched and given back around every operation. Shapes, paths, clipping, transforms,
// saved states and single pixels are drawn with GDI; pens and brushes are opaque and aliased.
// Text is drawn and measured with GDI's text calls. Gradients go to GradientFill of
// "Msimg32.dll"; without it they become solid or row-by-row fills.
#pragma once

#include "platform/win32/msimg32.h"

#include <cstdint>
#include <vector>

#include "draw/draw_context_base.h"
#include "draw/gdi/font_selection.h"
#include "draw/gdi/gdi_selection_stack.h"
#include "draw/gdi/path_region_cache.h"
#include "draw/model/dbl_point.h"
#include "draw/text_run_target.h"
#include "foundation/xstack.h"

class ISurfaceDc;

class CDrawContextGdi : public CDrawContextBase, public ITextRunTarget {
public:
    // With one reference, for the creator; without a surface until one is attached.
    explicit CDrawContextGdi(CImageLibrary* owner);

    // ---- Object and surface
    bool bAttachSurface(IDrawSurface* surface) override;
    IDrawSurface* pGetSurface() override;
    CDrawFont* pCreateFont() override;
    void SetReferenceSurface(IDrawSurface* surface) override;
    bool bIsDirect2D() override { return false; }

    // ---- Shapes
    void DrawLineSegment(const CDrawPen* pen, const POINT* from, const POINT* to) override;
    void DrawSmoothCurve(const CDrawPen*, const POINT*, int32_t) override {}
    void DrawRectOutline(const CDrawPen* pen, const CIntRect* rect) override;
    void DrawRectFilled(const CDrawBrush* brush, const CDrawPen* pen,
                        const CIntRect* rect) override;
    void DrawPolygonOutline(const CDrawPen* pen, const POINT* points, int32_t count) override;
    void DrawPolygonFilled(const CDrawBrush* brush, const CDrawPen* pen, const POINT* points,
                           int32_t count) override;
    void DrawEllipseOutline(const CDrawPen* pen, const CDblRect* box) override;
    void DrawEllipseFilled(const CDrawBrush* brush, const CDrawPen* pen,
                           const CDblRect* box) override;
    void DrawArcOutline(const CDrawPen* pen, const CIntRect* box, const POINT* start,
                        const POINT* end) override;
    void DrawPieOutline(const CDrawPen* pen, const CIntRect* box, const POINT* start,
                        const POINT* end) override;
    void DrawPieFilled(const CDrawBrush* brush, const CDrawPen* pen, const CIntRect* box,
                       const POINT* start, const POINT* end) override;
    void DrawChordFilled(const CDrawBrush* brush, const CDrawPen* pen, const CIntRect* box,
                         const POINT* start, const POINT* end) override;
    void DrawRoundRectOutline(const CDrawPen* pen, const CIntRect* rect, int32_t corner) override;
    void DrawRoundRectFilled(const CDrawBrush* brush, const CDrawPen* pen, const CIntRect* rect,
                             int32_t corner) override;
    void DrawPolylineOutline(const CDrawPen* pen, const POINT* points, int32_t count) override;
    void DrawBezierChain(const CDrawPen* pen, const POINT* points, int32_t count) override;
    void FillCurveArea(const CDrawBrush*, const POINT*, bool, const POINT*, int32_t) override {}

    // ---- Gradients: bands, triangle pairs and fans handed to GradientFill.
    void FillRectGradient(const CGradientDesc* gradient, const CIntRect* rect) override;
    // The alpha is not used: GDI shades colours only.
    void FillTriangleGradient(const POINT* corners, const ColourValue* colours,
                              uint8_t alpha) override;
    // Nothing is shaded for a reversed span; a span past a full turn is cut to one turn.
    void DrawPieSector(const CGradientDesc* gradient, const CDrawPen* pen, const POINT* centre,
                       int32_t radius, double startAngle, double endAngle) override;
    void FillBezierArea(const CDrawBrush* brush, const POINT* start, const POINT* end,
                        const POINT* points, int32_t count, const CPathPaint* gradient) override;
    void FillBetweenBeziers(const CDrawBrush* brush, const POINT* first, const POINT* second,
                            int32_t count, const CPathPaint* gradient) override;
    // Without a gradient: DrawPolygonFilled; with one, the pen's outline lies over the shading.
    void FillPolygonGradient(const CDrawBrush* brush, const CDrawPen* pen, const POINT* points,
                             int32_t count, const CPathPaint* gradient) override;

    // ---- Paths. Outlines are stroked in device pixels whatever world transform is in force;
    // fills take the path's region in device pixels and paint it under the transform.
    void DrawPathOutline(const CDrawPen* pen, const CDrawPath* path) override;
    // Solid paints fill the path's region; a linear paint is shaded over the box of its end
    // points (a solid fill of its first stop's colour without GradientFill or when that box is
    // under 3 pixels wide or high); a radial paint paints nothing while GradientFill exists.
    void DrawPathFilled(const CPathPaint* paint, const CDrawPath* path) override;
    // GDI computes no path bounds: all four fields 0.
    CIntRect* GetPathBounds(CIntRect* out, const CDrawPath* path, const CMatrix* matrix) override;

    // ---- Selections
    void SelectBrush(const CDrawBrush* brush) override;
    void SelectPen(const CDrawPen* pen) override;
    // The context keeps the font (a reference) selected in its device context.
    void SelectFont(CDrawFont* font) override;

    // ---- Clipping
    void ClipToRect(const CIntRect* rect, int32_t mode) override;
    void ClipToPolygon(const POINT* points, int32_t count, int32_t mode) override;
    void ClipToEllipse(const CIntRect* box, int32_t mode) override;
    void ClipToRoundRect(const CIntRect* rect, int32_t corner, int32_t mode) override;
    void ClipToRoundRectXY(const CIntRect* rect, int32_t cornerWidth, int32_t cornerHeight,
                           int32_t mode) override;
    void ClipToPath(const CDrawPath* path, int32_t mode) override;
    void ClipToPathList(const CPathList* list) override;

    // ---- Transforms and saved states
    void ConcatTransform(const CMatrix* matrix) override;
    bool bGetTransform(CMatrix* out) override;
    // The point becomes the logical coordinate shown at the surface's top-left corner.
    void SetViewOrigin(const POINT* origin) override;
    void SaveState() override;
    void RestoreState() override;

    // ---- Pixels and device facts
    void PlotPixel(const CDrawPen* pen, const POINT* point) override;
    bool bReadPixel(const POINT* point, PackedColour* out) override;
    COLORREF nResolveColour(const ColourValue* colour) override;
    int32_t nGetPixelAlpha(const POINT*) override { return 255; }
    double dGetPixelsPerMillimetre(bool horizontal) override;

    // ---- Text
    bool bIsFontFamilyAvailable(const WCHAR*) override { return true; }
    void DrawTextInRect(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                        const CIntRect* box) override;
    void DrawTextAt(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                    const POINT* origin, const CIntRect* box) override;
    void MeasureText(CDrawFont* font, const WCHAR* text, SIZE* out) override;
    void MeasureTextEx(CDrawFont* font, const CTextFormat* format, const CIntRect* box,
                       const WCHAR* text, SIZE* out, int32_t* fitted) override;
    void DrawGlyphIndices(CDrawFont* font, const STGlyphRun* run, const POINT* origin,
                          const CIntRect* clip) override;
    // A Uniscribe run; the empty run for a text of no characters.
    ITextRun* pCreateTextRun(CDrawFont* font, const WCHAR* text, int32_t length,
                             int32_t flags) override;
    // A run of another back-end, in the brush's colour at the rounded origin, each character
    // advanced to the next caret position.
    void DrawRunText(CDrawFont* font, const CDrawBrush* brush, const CDblPoint* origin,
                     const STRunText* run) override;
    // Runs of other back-ends are drawn through this context's own character output.
    void DrawTextRun(ITextRun* run, const CTextStyle* style, const CDblPoint* origin) override;
    void SetGdiTextRuns(int32_t) override {}
    CHtmlRenderHost* pCreateHtmlRenderer() override { return nullptr; }

    // ---- Pictures: they draw themselves on this context (through their drawable); nothing
    // for a picture that holds a GDI+ image.
    void PaintImage(CPicture* picture, CDrawParams* params, const CDblRect* destination) override;

    // ---- Nine-part pictures, surfaces, lists
    // The fifth argument {x, y, width, height}, when given, is the part of the picture used.
    void PaintNinePartImage(CPicture* picture, CDrawParams* params, const CNinePartDesc* parts,
                            const CIntRect* destination, const CIntRect* source) override;
    // Copies (BitBlt), stretches (flag 8) or blends (flag 1, AlphaBlend) another surface's
    // pixels through its device context.
    void BlitSurface(IDrawSurface* source, const CDblRect* sourceRect, const CDblRect* destination,
                     const CBlitParams* options) override;
    void GetImageFormatList(CXString* out) override;
    void GetImageExtensionList(CXString* out) override;

    void BeginTargetRendering() override {}
    void EndTargetRendering() override {}

    // The DC side of the attached surface, or null.
    ISurfaceDc* pGetDcSide() const { return m_pDcSide; }
    // The DC side of the reference surface, or null.
    ISurfaceDc* pGetReferenceDcSide() const { return m_pReferenceDcSide; }

    // Replays a path into the device context (between BeginPath and EndPath, which the caller
    // makes). Gaps of up to 2 pixels between consecutive segments are bridged; a wider gap
    // starts a new figure. A figure never starts from the device context's own current
    // position. Stops at an unknown command or when the numbers run out.
    static void RecordPath(HDC dc, const CDrawPath* path);
    // The region of the path, under the world transform or (with `reset`) in device pixels;
    // the caller deletes it. Null when the path gives no region.
    static HRGN hPathToRegion(HDC dc, const CDrawPath* path, bool reset);

protected:
    ~CDrawContextGdi() override;

private:
    // Per-character advances for ExtTextOutW: placement on the reference surface, the
    // format's table or its fixed advance; `owned` holds an array made for the call.
    void GetAdvances(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                     const int32_t** out, std::vector<int32_t>* owned);
    void MeasureThroughLayout(CDrawFont* font, const CTextFormat& format, const WCHAR* text,
                              double width, double height, SIZE* out, int32_t* fitted);
    // The direct route to the pixels of a 32-bit bottom-up bitmap is taken only when the
    // device context maps logical to device pixels one to one and clips nothing.
    bool bCanAccessDirectly(HDC dc) const;
    // The pixel at the point, or null outside the bitmap (direct access only).
    uint32_t* pDirectPixel(const POINT* point) const;
    // Unwinds the saved levels this context opened on the device context and undoes its
    // selections, before the surface goes.
    void ReleaseDeviceState();
    int32_t nDepth() const { return m_savedStates.nGetCount(); }
    // GradientFill, looked up on the first gradient of this context; null when Msimg32 is
    // missing.
    QxGradientFillProc pfnGradientFill();
    // Shades the region (deleted here) with the paint, spread over the bounds cut to the clip
    // box; the angle is 270 with `fixedAngle`, otherwise the paint's own direction.
    void FillRegionWithPaint(HDC dc, const CPathPaint* paint, const RECT& bounds, HRGN region,
                             bool fixedAngle);

    IDrawSurface* m_pSurface = nullptr;  // referenced
    ISurfaceDc* m_pDcSide = nullptr;
    IDrawSurface* m_pReferenceSurface = nullptr;  // referenced
    ISurfaceDc* m_pReferenceDcSide = nullptr;
    CXStack m_savedStates{sizeof(int32_t)};  // SaveDC identifiers
    CGdiSelectionStack m_penSelection;
    CGdiSelectionStack m_brushSelection;
    // The region of the last path filled, for the same path filled again.
    CPathRegionCache m_filledPaths;
    CDrawFont* m_pFont = nullptr;  // referenced
    CFontSelection m_fontSelection;
    // Direct pixel access: the bits of a 32-bit bitmap of the surface, or null.
    void* m_pBits = nullptr;
    // AlphaBlend, looked up on first use; m_bAlphaBlendLooked once it was.
    QxAlphaBlendProc m_pfnAlphaBlend = nullptr;
    bool m_bAlphaBlendLooked = false;
    QxGradientFillProc m_pfnGradientFill = nullptr;
    bool m_bGradientFillLooked = false;
    // The bits are an alpha bitmap's, whose colours are premultiplied where alpha was drawn.
    bool m_bPremultipliedBits = false;
    int32_t m_nBitsWidth = 0;
    int32_t m_nBitsHeight = 0;
    int32_t m_nBitsStride = 0;
};
