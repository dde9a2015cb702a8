// CDrawContextGdiPlus: the drawing context on the GDI+ side of a surface. Beside its graphics
// it keeps a GDI context on the same surface, made on first need: with the fall-back switch
// on, drawing that needs nothing only GDI+ gives (opaque, untransformed, aliased, on a device
// context) goes there; so do fonts, and text that is opaque, untransformed and not on a GDI+
// bitmap, whatever the switch. Clip, transform and saved
// states are applied to both so that the two place content alike.
#pragma once

#include <cstdint>
#include <string>

#include "draw/draw_context_base.h"
#include "draw/text_run_target.h"
#include "foundation/xstack.h"
#include "platform/gdiplus/gdiplus_types.h"

class CDrawContextGdi;
class ISurfaceGdiPlus;
struct CGraphicsHolder;

class CDrawContextGdiPlus : public CDrawContextBase, public ITextRunTarget {
public:
    // With one reference, for the creator. bIsGdiplusStarted() says whether it can draw.
    explicit CDrawContextGdiPlus(CImageLibrary* owner);

    bool bIsGdiplusStarted() const { return m_bGdiplusStarted; }
    void SetFallbackSwitch(bool on) { m_bFallbackSwitch = on; }
    bool bGetFallbackSwitch() const { return m_bFallbackSwitch; }
    // Whether GDI+ pictures drawn here take the one-pixel placement corrections.
    void SetPlacementCorrections(bool on) { m_bPlacementCorrections = on; }
    bool bGetPlacementCorrections() const { return m_bPlacementCorrections; }

    // The graphics of the attached surface, or null.
    CGraphicsHolder* pGetGraphics();
    // The GDI context on the same surface, made on first call.
    CDrawContextGdi* pGetFallback();

    // Does GDI+ draw this? (brush and pen may be null.)
    bool bUseGdiPlus(const CDrawBrush* brush, const CDrawPen* pen, bool thickLine);

    // ---- Object and surface
    bool bAttachSurface(IDrawSurface* surface) override;
    IDrawSurface* pGetSurface() override;
    CDrawFont* pCreateFont() override;
    void SetReferenceSurface(IDrawSurface* surface) override;
    bool bIsDirect2D() override { return false; }

    // ---- Shapes
    void DrawLineSegment(const CDrawPen* pen, const POINT* from, const POINT* to) override;
    void DrawSmoothCurve(const CDrawPen* pen, const POINT* points, int32_t count) override;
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
    void FillCurveArea(const CDrawBrush* brush, const POINT* base, bool toLastX,
                       const POINT* points, int32_t count) override;
    void FillPolygonGradient(const CDrawBrush* brush, const CDrawPen* pen, const POINT* points,
                             int32_t count, const CPathPaint* gradient) override;

    // ---- Gradients
    void FillRectGradient(const CGradientDesc* gradient, const CIntRect* rect) override;
    void FillTriangleGradient(const POINT* corners, const ColourValue* colours,
                              uint8_t alpha) override;
    void DrawPieSector(const CGradientDesc* gradient, const CDrawPen* pen, const POINT* centre,
                       int32_t radius, double startAngle, double endAngle) override;
    void FillBezierArea(const CDrawBrush* brush, const POINT* start, const POINT* end,
                        const POINT* points, int32_t count, const CPathPaint* gradient) override;
    void FillBetweenBeziers(const CDrawBrush* brush, const POINT* first, const POINT* second,
                            int32_t count, const CPathPaint* gradient) override;

    // ---- Paths
    void DrawPathOutline(const CDrawPen* pen, const CDrawPath* path) override;
    void DrawPathFilled(const CPathPaint* paint, const CDrawPath* path) override;
    CIntRect* GetPathBounds(CIntRect* out, const CDrawPath* path, const CMatrix* matrix) override;

    // ---- Selections (they matter only to the GDI fall-back)
    void SelectBrush(const CDrawBrush* brush) override;
    void SelectPen(const CDrawPen* pen) override;
    void SelectFont(CDrawFont* font) override;

    // ---- Clipping
    void ClipToRect(const CIntRect* rect, int32_t mode) override;
    void ClipToPolygon(const POINT* points, int32_t count, int32_t mode) override;
    void ClipToEllipse(const CIntRect* box, int32_t mode) override;
    void ClipToRoundRect(const CIntRect*, int32_t, int32_t) override {}
    void ClipToRoundRectXY(const CIntRect* rect, int32_t cornerWidth, int32_t cornerHeight,
                           int32_t mode) override;
    void ClipToPath(const CDrawPath* path, int32_t mode) override;
    void ClipToPathList(const CPathList* list) override;

    // ---- Transforms and saved states
    void ConcatTransform(const CMatrix* matrix) override;
    bool bGetTransform(CMatrix* out) override;
    // The point becomes the logical coordinate shown at the surface's top-left corner, as on
    // the GDI fall-back.
    void SetViewOrigin(const POINT* origin) override;
    void SaveState() override;
    void RestoreState() override;

    // ---- Pixels and device facts
    void PlotPixel(const CDrawPen* pen, const POINT* point) override;
    bool bReadPixel(const POINT* point, PackedColour* out) override;
    COLORREF nResolveColour(const ColourValue* colour) override;
    int32_t nGetPixelAlpha(const POINT* point) override;
    double dGetPixelsPerMillimetre(bool horizontal) override;

    // ---- Text: GDI+ for translucent, transformed or bitmap text, else the GDI fall-back
    bool bIsFontFamilyAvailable(const WCHAR* family) override;
    void DrawTextInRect(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                        const CIntRect* box) override;
    void DrawTextAt(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                    const POINT* origin, const CIntRect* box) override;
    void MeasureText(CDrawFont* font, const WCHAR* text, SIZE* out) override;
    // The fitted count is the run's length when the text fits the box's width, else the
    // characters whose right edges do.
    void MeasureTextEx(CDrawFont* font, const CTextFormat* format, const CIntRect* box,
                       const WCHAR* text, SIZE* out, int32_t* fitted) override;
    void DrawGlyphIndices(CDrawFont* font, const STGlyphRun* glyphs, const POINT* origin,
                          const CIntRect* clip) override;
    ITextRun* pCreateTextRun(CDrawFont* font, const WCHAR* text, int32_t length,
                             int32_t flags) override;
    void DrawTextRun(ITextRun* run, const CTextStyle* style, const CDblPoint* origin) override;
    void SetGdiTextRuns(int32_t value) override { m_nGdiTextRuns = static_cast<uint8_t>(value); }
    void DrawTextBoxLen(const WCHAR* text, int32_t length, CDrawFont* font, const CTextStyle* style,
                        const CTextFormat* format, const CDblRect* box, int32_t flags) override;
    // Characters of another back-end's run, placed by GDI+ from the run's origin.
    void DrawRunText(CDrawFont* font, const CDrawBrush* brush, const CDblPoint* origin,
                     const STRunText* run) override;
    CHtmlRenderHost* pCreateHtmlRenderer() override { return nullptr; }

    // ---- Pictures: they draw themselves on this context
    void PaintImageInRect(CPicture* picture, const CIntRect* rect) override;
    void PaintImageInRectEx(CPicture* picture, const CDblRect* rect) override;
    void PaintImageClipped(CPicture* picture, CDrawParams* params, const CIntRect* source,
                           const CDblRect* destination, const CDblRect* clip) override;
    void PaintImagePart(CPicture* picture, CDrawParams* params, const CIntRect* source,
                        const CDblRect* destination) override;
    void PaintImage(CPicture* picture, CDrawParams* params, const CDblRect* destination) override;

    // ---- Nine-part pictures, surfaces, lists
    // Vector pictures (SVG, PDF) are drawn only through the parameters' render provider.
    void PaintNinePartImage(CPicture* picture, CDrawParams* params, const CNinePartDesc* parts,
                            const CIntRect* destination, const CIntRect* source) override;
    void BlitSurface(IDrawSurface* source, const CDblRect* sourceRect, const CDblRect* destination,
                     const CBlitParams* options) override;
    void GetImageFormatList(CXString* out) override;
    void GetImageExtensionList(CXString* out) override;

    void BeginTargetRendering() override {}
    void EndTargetRendering() override {}

    // The start angle and sweep (degrees, GDI+'s clockwise convention) of the arc of the
    // ellipse in `box` from the ray through `start` to the ray through `end`, counter-clockwise
    // on the screen. Both 0 when not computed: an empty box or a point at the centre.
    static void ArcAnglesFromPoints(const CIntRect& box, const POINT& start, const POINT& end,
                                    float* startAngle, float* sweep);
    // Replays `path` into `out` (a new GDI+ path), under the path's own matrix. Commands whose
    // numbers run past the coordinate list end the replay.
    static void BuildGdipPath(const CDrawPath* path, GpPath* out);

protected:
    ~CDrawContextGdiPlus() override;

private:
    friend class CGdipDrawScope;

    bool bIsBitmapTarget() const;
    bool bGdiHoldsBitmapDc() const;
    // The GDI+ file version is at least 5.1.3102.2758; read once per context.
    bool bGdiPlusVersionOk();
    // Does GDI+ draw this gradient rectangle or sector?
    bool bUseGdiPlusForGradient(const CGradientDesc* gradient);
    bool bHasRotationOrShear();
    // Does GDI+ draw text of this format?
    bool bUseGdiPlusForText(const CTextFormat* format);
    void DrawTextInRectCore(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                            const CIntRect& box);
    void DrawTextAtCore(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                        const POINT& origin, const CIntRect* box);
    // The common end of the text slots: the text in the box as GDI+ lays it out.
    void DrawStringInBox(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                         const GpRectF& box);
    // The text's GDI+ size with the font's GDI+ font for this surface in `layout` (no format);
    // false without graphics or font.
    bool bMeasureString(CDrawFont* font, const WCHAR* text, const GpRectF& layout, GpRectF* out);
    // Keeps the fall-back's device-context mapping as it is now.
    void CaptureDcMapping();
    // Gives the shared device context back the captured mapping after GDI+ drew on it.
    void SyncFallbackDc(bool force);
    // True when the operation went to the fall-back: switch on and GDI+ not needed.
    bool bHandToFallback(const CDrawBrush* brush, const CDrawPen* pen, bool thickLine);
    void SetClipPath(GpPath* path, int32_t mode);
    void FillRoundRectPath(const CDrawBrush* brush, const CDrawPen* pen, const CIntRect& rect,
                           int32_t corner);
    void FillPaintedPath(const CPathPaint* paint, GpPath* path);

    ISurfaceGdiPlus* m_pSide = nullptr;
    IDrawSurface* m_pSurface = nullptr;      // referenced
    CDrawContextGdi* m_pFallback = nullptr;  // referenced
    std::u16string m_versionText;            // GDI+'s file version, once read
    bool m_bGdiplusStarted;
    int32_t m_nVersionOk = -1;  // -1 not known yet
    CXStack m_savedStates{sizeof(GraphicsState)};
    bool m_bFallbackSwitch = false;
    bool m_bPlacementCorrections = false;
    uint8_t m_nGdiTextRuns = 0;
    // The fall-back's device-context mapping.
    POINT m_viewportOrigin{};
    SIZE m_viewportExtent{1, 1};
    POINT m_windowOrigin{};
    SIZE m_windowExtent{1, 1};
    int32_t m_nMapMode = 0;
    bool m_bMirrored = false;
};
