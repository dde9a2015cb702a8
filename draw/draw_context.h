// IDrawContext: the module's one drawing interface, implemented by the GDI, GDI+ and Direct2D
// contexts. Callers outside the module reach it by slot, so the operations keep their order;
// old slots stay beside their newer siblings (17/46, 18/47, 24/48, 44/49, 80/96, 82/94, 83/95,
// 84/97).
//
// Coordinates are device pixels of the attached surface, y downward. Integer rectangles given to
// shape operations include their right and bottom edge when outlined. Pens, brushes, gradients
// and paints are only read; a null pen means no outline. Without a surface an operation draws
// nothing and a query answers null, false or its documented default.
//
// Clip modes: 0 and 2 intersect, 1 excludes, any other value replaces the clip.
#pragma once

#include <cstdint>
#include <functional>

#include "draw/model/colour.h"
#include "draw/model/dbl_point.h"
#include "draw/model/rects.h"
#include "platform/win32/gdi_types.h"

class CDrawBrush;
class CDrawFont;
class CDrawParams;
class CDrawPath;
class CDrawPen;
class CGradientDesc;
class CHtmlRenderHost;
class CMatrix;
class CNinePartDesc;
class CPathList;
class CPathPaint;
class CPicture;
class CTextFormat;
class CTextLayout;
class CTextStyle;
class CXString;
class IDrawContext;
class IDrawSurface;
class ITextRun;
struct STGlyphRun;

// Options of IDrawContext::BlitSurface; a size-versioned record.
struct CBlitParams {
    static constexpr int32_t kBlendConstantAlpha = 0x1;
    static constexpr int32_t kStretch = 0x8;

    int32_t nSize = sizeof(CBlitParams);
    int32_t nFlags = 0;  // 0: a plain copy at the destination position
    uint8_t nAlpha = 255;
};

// The soft drop shadow of IDrawContext::PaintWithShadow.
struct CShadowParams {
    int32_t nOffsetX = 0;
    int32_t nOffsetY = 0;
    ColourValue colour{0x000000};
    int32_t nOpacity = 100;  // percent; 100 and above: opaque
    int32_t nBlur = 0;       // pixels; 0: sharp
};

// The rectangles of IDrawContext::FillRectList.
struct CDblRectList {
    int32_t nCount = 0;
    const CDblRect* pRects = nullptr;
};

// Draws the content of a drop shadow on the context it is given, in the caller's coordinates.
using ContentPainter = std::function<void(IDrawContext*)>;

class IDrawContext {
public:
    // ---- Object and surface
    virtual int32_t AddRef() = 0;   // 0: the new count
    virtual int32_t Release() = 0;  // 1: the count before the decrement; destroys at 0
    // 2: false for null or a surface without the side this back-end draws on; the context
    // keeps a reference to the surface and drops the one it had.
    virtual bool bAttachSurface(IDrawSurface* surface) = 0;

    // ---- Lines, shapes and fills
    virtual void DrawLineSegment(const CDrawPen* pen, const POINT* from, const POINT* to) = 0;  // 3
    // 4: a cardinal spline through the points (GDI+ only).
    virtual void DrawSmoothCurve(const CDrawPen* pen, const POINT* points, int32_t count) = 0;
    virtual void DrawRectOutline(const CDrawPen* pen, const CIntRect* rect) = 0;  // 5
    virtual void DrawRectFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                const CIntRect* rect) = 0;                                   // 6
    virtual void FillRectGradient(const CGradientDesc* gradient, const CIntRect* rect) = 0;  // 7
    virtual void DrawPolygonOutline(const CDrawPen* pen, const POINT* points,
                                    int32_t count) = 0;  // 8
    // 9: closed, alternate filling.
    virtual void DrawPolygonFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                   const POINT* points, int32_t count) = 0;
    // 10: three corners and their colours; GDI ignores the alpha.
    virtual void FillTriangleGradient(const POINT* corners, const ColourValue* colours,
                                      uint8_t alpha) = 0;
    virtual void DrawEllipseOutline(const CDrawPen* pen, const CDblRect* box) = 0;  // 11
    virtual void DrawEllipseFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                   const CDblRect* box) = 0;  // 12
    // 13: counter-clockwise from the ray through start to the ray through end.
    virtual void DrawArcOutline(const CDrawPen* pen, const CIntRect* box, const POINT* start,
                                const POINT* end) = 0;
    virtual void DrawPieOutline(const CDrawPen* pen, const CIntRect* box, const POINT* start,
                                const POINT* end) = 0;  // 14
    virtual void DrawPieFilled(const CDrawBrush* brush, const CDrawPen* pen, const CIntRect* box,
                               const POINT* start, const POINT* end) = 0;  // 15
    // 16: angles in radians, clockwise from 12 o'clock; the gradient's first colour at the
    // centre, its second at the rim.
    virtual void DrawPieSector(const CGradientDesc* gradient, const CDrawPen* pen,
                               const POINT* centre, int32_t radius, double startAngle,
                               double endAngle) = 0;

    // ---- Text (legacy slots)
    virtual void DrawTextInRectLegacy(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                                      const CIntRect* box) = 0;  // 17
    virtual void DrawTextAtLegacy(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                                  const POINT* origin, const CIntRect* box) = 0;  // 18

    // ---- Clipping and state
    virtual void ClipToRect(const CIntRect* rect, int32_t mode) = 0;                   // 19
    virtual void ClipToPolygon(const POINT* points, int32_t count, int32_t mode) = 0;  // 20
    virtual void ClipToEllipse(const CIntRect* box, int32_t mode) = 0;                 // 21
    virtual void SaveState() = 0;                                                      // 22
    virtual void RestoreState() = 0;  // 23: nothing when no state is pushed
    virtual void MeasureTextLegacy(CDrawFont* font, const WCHAR* text, SIZE* out) = 0;  // 24

    // ---- Surface, fonts, pictures
    virtual IDrawSurface* pGetSurface() = 0;  // 25: with a reference added, or null
    virtual CDrawFont* pCreateFont() = 0;     // 26: a new font with one reference
    // 27: at natural size at the rectangle's corner, clipped to it; at (0, 0) without one.
    virtual void PaintImageInRect(CPicture* picture, const CIntRect* rect) = 0;
    // 28: nothing for a pen of style none.
    virtual void PlotPixel(const CDrawPen* pen, const POINT* point) = 0;
    virtual void DrawChordFilled(const CDrawBrush* brush, const CDrawPen* pen, const CIntRect* box,
                                 const POINT* start,
                                 const POINT* end) = 0;  // 29
    virtual void DrawRoundRectOutline(const CDrawPen* pen, const CIntRect* rect,
                                      int32_t corner) = 0;  // 30
    virtual void DrawRoundRectFilled(const CDrawBrush* brush, const CDrawPen* pen,
                                     const CIntRect* rect, int32_t corner) = 0;  // 31
    virtual void PaintImageClipped(CPicture* picture, CDrawParams* params, const CIntRect* source,
                                   const CDblRect* destination,
                                   const CDblRect* clip) = 0;  // 32
    virtual void PaintImageClippedInt(CPicture* picture, CDrawParams* params,
                                      const CIntRect* source, const CIntRect* destination,
                                      const CIntRect* clip) = 0;  // 33
    virtual void PaintImagePart(CPicture* picture, CDrawParams* params, const CIntRect* source,
                                const CDblRect* destination) = 0;  // 34
    virtual void PaintImagePartInt(CPicture* picture, CDrawParams* params, const CIntRect* source,
                                   const CIntRect* destination) = 0;  // 35
    virtual void PaintImage(CPicture* picture, CDrawParams* params,
                            const CDblRect* destination) = 0;  // 36
    virtual void PaintImageInt(CPicture* picture, CDrawParams* params,
                               const CIntRect* destination) = 0;  // 37
    virtual int32_t nReserved38() = 0;                            // 38: 0

    // ---- Selections, paths, transform
    virtual void SelectBrush(const CDrawBrush* brush) = 0;  // 39
    virtual void SelectPen(const CDrawPen* pen) = 0;        // 40: style none clears it
    // 41: strokes the path under its own matrix.
    virtual void DrawPathOutline(const CDrawPen* pen, const CDrawPath* path) = 0;
    virtual void DrawPathFilled(const CPathPaint* paint, const CDrawPath* path) = 0;  // 42
    // 43: the matrix acts on coordinates before the transform already in force.
    virtual void ConcatTransform(const CMatrix* matrix) = 0;
    virtual void MeasureTextExLegacy(CDrawFont* font, const CTextFormat* format,
                                     const CIntRect* box, const WCHAR* text, SIZE* out,
                                     int32_t* fitted) = 0;  // 44

    // ---- Text
    virtual bool bIsFontFamilyAvailable(const WCHAR* family) = 0;  // 45
    virtual void DrawTextInRect(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                                const CIntRect* box) = 0;  // 46
    virtual void DrawTextAt(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                            const POINT* origin, const CIntRect* box) = 0;  // 47
    // 48: lines split at CR LF.
    virtual void MeasureText(CDrawFont* font, const WCHAR* text, SIZE* out) = 0;
    // 49: empty or null text gives {0, 0} and 0 fitted.
    virtual void MeasureTextEx(CDrawFont* font, const CTextFormat* format, const CIntRect* box,
                               const WCHAR* text, SIZE* out, int32_t* fitted) = 0;
    virtual void DrawPolylineOutline(const CDrawPen* pen, const POINT* points,
                                     int32_t count) = 0;  // 50

    // ---- Colours, lists, pixels
    // 51: 0x00BBGGRR with system colours resolved.
    virtual COLORREF nResolveColour(const ColourValue* colour) = 0;
    virtual void GetImageFormatList(CXString* out) = 0;      // 52
    virtual int32_t nGetPixelAlpha(const POINT* point) = 0;  // 53: 255 without a surface
    virtual void GetImageExtensionList(CXString* out) = 0;   // 54
    virtual void PaintNinePartImage(CPicture* picture, CDrawParams* params,
                                    const CNinePartDesc* parts, const CIntRect* destination,
                                    const CIntRect* clip) = 0;  // 55
    // 56: start, then the Bezier chain (1 + 3n points), then end, closed back to start.
    virtual void FillBezierArea(const CDrawBrush* brush, const POINT* start, const POINT* end,
                                const POINT* points, int32_t count, const CPathPaint* gradient) = 0;
    // 57: 0 when the device does not report its size.
    virtual double dGetPixelsPerMillimetre(bool horizontal) = 0;
    virtual void SelectFont(CDrawFont* font) = 0;  // 58: the context keeps a reference
    virtual void DrawBezierChain(const CDrawPen* pen, const POINT* points,
                                 int32_t count) = 0;                     // 59
    virtual bool bReadPixel(const POINT* point, PackedColour* out) = 0;  // 60
    // 61: GDI+ only.
    virtual void FillCurveArea(const CDrawBrush* brush, const POINT* base, bool toLastX,
                               const POINT* points, int32_t count) = 0;
    virtual void ClipToRoundRect(const CIntRect* rect, int32_t corner, int32_t mode) = 0;  // 62
    virtual void SetReferenceSurface(IDrawSurface* surface) = 0;       // 63: null ignored
    virtual void ClipToPath(const CDrawPath* path, int32_t mode) = 0;  // 64
    virtual void DrawGlyphIndices(CDrawFont* font, const STGlyphRun* glyphs, const POINT* origin,
                                  const CIntRect* clip) = 0;  // 65
    virtual void ClipToRoundRectXY(const CIntRect* rect, int32_t cornerWidth, int32_t cornerHeight,
                                   int32_t mode) = 0;  // 66
    // 67: stretched into the rectangle.
    virtual void PaintImageInRectEx(CPicture* picture, const CDblRect* rect) = 0;
    // 68: the bounds of the path under the matrix, in whole pixels; answers out.
    virtual CIntRect* GetPathBounds(CIntRect* out, const CDrawPath* path,
                                    const CMatrix* matrix) = 0;
    // 69: the union of the paths, each under its own matrix, intersected with the clip.
    virtual void ClipToPathList(const CPathList* list) = 0;
    // 70: a new run with one reference; length -1 runs to the terminator; flags bit 0: the
    // run may keep the caller's text.
    virtual ITextRun* pCreateTextRun(CDrawFont* font, const WCHAR* text, int32_t length,
                                     int32_t flags) = 0;
    virtual void DrawTextRun(ITextRun* run, const CTextStyle* style,
                             const CDblPoint* origin) = 0;  // 71: at the baseline
    virtual void BlitSurface(IDrawSurface* source, const CDblRect* sourceRect,
                             const CDblRect* destination, const CBlitParams* params) = 0;  // 72
    virtual void BlitSurfaceInt(IDrawSurface* source, const CIntRect* sourceRect,
                                const CIntRect* destination,
                                const CBlitParams* params) = 0;  // 73

    // ---- Rendering brackets
    virtual void BeginRendering() = 0;                                                  // 74
    virtual void EndRendering() = 0;                                                    // 75
    virtual bool bIsRendering() = 0;                                                    // 76
    virtual void SetViewOrigin(const POINT* origin) = 0;                                // 77
    virtual int32_t nReserved78() = 0;                                                  // 78: 2
    virtual void FillRectList(const CPathPaint* paint, const CDblRectList* rects) = 0;  // 79

    // ---- Text layouts and boxes
    virtual CTextLayout* pCreateTextLayoutNoFlags(const WCHAR* text, CDrawFont* font,
                                                  const CTextFormat* format,
                                                  const double* maxSize) = 0;  // 80
    virtual void Reserved81() = 0;                                             // 81
    virtual void DrawTextBoxNoFlags(const WCHAR* text, CDrawFont* font, const CTextStyle* style,
                                    const CTextFormat* format, const CDblRect* box) = 0;  // 82
    virtual void DrawTextBoxLenNoFlags(const WCHAR* text, int32_t length, CDrawFont* font,
                                       const CTextStyle* style, const CTextFormat* format,
                                       const CDblRect* box) = 0;  // 83
    virtual CTextLayout* pCreateTextLayoutLenNoFlags(const WCHAR* text, int32_t length,
                                                     CDrawFont* font, const CTextFormat* format,
                                                     const double* maxSize) = 0;  // 84
    virtual void DrawTextLayout(CTextLayout* layout, const CTextStyle* style,
                                const CDblPoint* anchor, int32_t anchorCode) = 0;  // 85
    virtual void DrawTextRunAnchored(ITextRun* run, const CTextStyle* style,
                                     const CDblPoint* anchor, int32_t anchorCode) = 0;  // 86
    virtual bool bGetTransform(CMatrix* out) = 0;    // 87: true when there is a surface
    virtual void SetGdiTextRuns(int32_t value) = 0;  // 88: GDI+ only

    // ---- More fills, shadows, boxes
    virtual void FillBetweenBeziers(const CDrawBrush* brush, const POINT* first,
                                    const POINT* second, int32_t count,
                                    const CPathPaint* gradient) = 0;  // 89
    virtual void FillPolygonGradient(const CDrawBrush* brush, const CDrawPen* pen,
                                     const POINT* points, int32_t count,
                                     const CPathPaint* gradient) = 0;  // 90
    virtual void Reserved91(int32_t value) = 0;                        // 91
    virtual bool bIsDirect2D() = 0;                                    // 92
    virtual void PaintWithShadow(int32_t x, int32_t y, int32_t width, int32_t height,
                                 const CShadowParams* shadow, bool drawContent,
                                 const ContentPainter& painter) = 0;  // 93
    virtual void DrawTextBox(const WCHAR* text, CDrawFont* font, const CTextStyle* style,
                             const CTextFormat* format, const CDblRect* box,
                             int32_t flags) = 0;  // 94
    virtual void DrawTextBoxLen(const WCHAR* text, int32_t length, CDrawFont* font,
                                const CTextStyle* style, const CTextFormat* format,
                                const CDblRect* box, int32_t flags) = 0;  // 95
    // 96 and 97: maxSize is {width, height} or null.
    virtual CTextLayout* pCreateTextLayout(const WCHAR* text, CDrawFont* font,
                                           const CTextFormat* format, const double* maxSize,
                                           int32_t flags) = 0;
    virtual CTextLayout* pCreateTextLayoutLen(const WCHAR* text, int32_t length, CDrawFont* font,
                                              const CTextFormat* format, const double* maxSize,
                                              int32_t flags) = 0;
    virtual CHtmlRenderHost* pCreateHtmlRenderer() = 0;  // 98
    virtual void BeginTargetRendering() = 0;             // 99: Direct2D only
    virtual void EndTargetRendering() = 0;               // 100: Direct2D only

protected:
    // Destroyed through the object's own destructor interface, never through this one.
    ~IDrawContext() = default;
};
