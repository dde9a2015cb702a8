// CDrawContextBase: what the three drawing contexts share: the reference count, the rendering
// brackets, the owner image library, the forwarding of old and integer slots to their newer and
// double siblings, the rectangle list, text boxes and layouts, text decorations and the drop
// shadow. A back-end overrides what it does otherwise.
#pragma once

#include <atomic>
#include <cstdint>

#include "draw/destructible.h"
#include "draw/draw_context.h"

class CImageLibrary;

class CDrawContextBase : public IDrawContext, public IDestructible {
public:
    CDrawContextBase(const CDrawContextBase&) = delete;
    CDrawContextBase& operator=(const CDrawContextBase&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;

    // Old slots: the same as their newer siblings.
    void DrawTextInRectLegacy(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                              const CIntRect* box) override;
    void DrawTextAtLegacy(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                          const POINT* origin, const CIntRect* box) override;
    void MeasureTextLegacy(CDrawFont* font, const WCHAR* text, SIZE* out) override;
    void MeasureTextExLegacy(CDrawFont* font, const CTextFormat* format, const CIntRect* box,
                             const WCHAR* text, SIZE* out, int32_t* fitted) override;

    // Pictures draw themselves on the context (a null picture never draws).
    void PaintImageInRect(CPicture* picture, const CIntRect* rect) override;
    void PaintImageInRectEx(CPicture* picture, const CDblRect* rect) override;
    void PaintImageClipped(CPicture* picture, CDrawParams* params, const CIntRect* source,
                           const CDblRect* destination, const CDblRect* clip) override;
    void PaintImagePart(CPicture* picture, CDrawParams* params, const CIntRect* source,
                        const CDblRect* destination) override;
    void PaintImage(CPicture* picture, CDrawParams* params, const CDblRect* destination) override;
    // Integer siblings: each field converted exactly to a double, null staying null.
    void PaintImageClippedInt(CPicture* picture, CDrawParams* params, const CIntRect* source,
                              const CIntRect* destination, const CIntRect* clip) override;
    void PaintImagePartInt(CPicture* picture, CDrawParams* params, const CIntRect* source,
                           const CIntRect* destination) override;
    void PaintImageInt(CPicture* picture, CDrawParams* params,
                       const CIntRect* destination) override;
    void BlitSurfaceInt(IDrawSurface* source, const CIntRect* sourceRect,
                        const CIntRect* destination, const CBlitParams* params) override;

    int32_t nReserved38() override { return 0; }
    int32_t nReserved78() override { return 2; }
    void Reserved81() override {}
    void Reserved91(int32_t) override {}

    // Only the outermost bracket reaches the target.
    void BeginRendering() override;
    void EndRendering() override;
    bool bIsRendering() override;

    // Every rectangle, in order, as a closed figure of one path filled with the paint.
    void FillRectList(const CPathPaint* paint, const CDblRectList* rects) override;

    // Text layouts: the layout engine builds them for this context; without it no layout is
    // made (null) and the boxes draw nothing.
    CTextLayout* pCreateTextLayoutNoFlags(const WCHAR* text, CDrawFont* font,
                                          const CTextFormat* format,
                                          const double* maxSize) override;
    CTextLayout* pCreateTextLayoutLenNoFlags(const WCHAR* text, int32_t length, CDrawFont* font,
                                             const CTextFormat* format,
                                             const double* maxSize) override;
    CTextLayout* pCreateTextLayout(const WCHAR* text, CDrawFont* font, const CTextFormat* format,
                                   const double* maxSize, int32_t flags) override;
    CTextLayout* pCreateTextLayoutLen(const WCHAR* text, int32_t length, CDrawFont* font,
                                      const CTextFormat* format, const double* maxSize,
                                      int32_t flags) override;
    void DrawTextBoxNoFlags(const WCHAR* text, CDrawFont* font, const CTextStyle* style,
                            const CTextFormat* format, const CDblRect* box) override;
    void DrawTextBoxLenNoFlags(const WCHAR* text, int32_t length, CDrawFont* font,
                               const CTextStyle* style, const CTextFormat* format,
                               const CDblRect* box) override;
    void DrawTextBox(const WCHAR* text, CDrawFont* font, const CTextStyle* style,
                     const CTextFormat* format, const CDblRect* box, int32_t flags) override;
    void DrawTextBoxLen(const WCHAR* text, int32_t length, CDrawFont* font, const CTextStyle* style,
                        const CTextFormat* format, const CDblRect* box, int32_t flags) override;
    void DrawTextLayout(CTextLayout* layout, const CTextStyle* style, const CDblPoint* anchor,
                        int32_t anchorCode) override;
    void DrawTextRunAnchored(ITextRun* run, const CTextStyle* style, const CDblPoint* anchor,
                             int32_t anchorCode) override;

    // The shadow is drawn from offscreen contexts of the drawing services; a context that
    // cannot have them draws neither shadow nor content. An empty painter draws nothing.
    void PaintWithShadow(int32_t x, int32_t y, int32_t width, int32_t height,
                         const CShadowParams* shadow, bool drawContent,
                         const ContentPainter& painter) override;

    CImageLibrary* pGetOwner() const { return m_pOwner; }

    // Underline, strike-out and background of drawn text, in that order, with a baseline origin
    // (x, y), a width and a height; ascent, descent and height are the font's metrics.
    void DrawTextDecorations(double ascent, double descent, double metricsHeight,
                             const CTextStyle* style, double x, double y, double width,
                             double height);
    // Thickness of the decoration lines: metrics height / 24, at least 1, truncated.
    static int32_t nDecorationThickness(double metricsHeight);

    // Where a drop shadow goes: the shadow rectangle around the content {x, y, w, h}, and the
    // content's position inside it.
    static void GetShadowLayout(int32_t x, int32_t y, int32_t width, int32_t height,
                                const CShadowParams* shadow, CIntRect* shadowRect,
                                POINT* contentOffset);

    // Widens the running bounds max/min (both started at one of the points) by the points.
    static void GetPointsBounds(POINT* max, POINT* min, const POINT* points, int32_t count);

protected:
    // With one reference, for the creator.
    explicit CDrawContextBase(CImageLibrary* owner) : m_pOwner(owner) {}
    ~CDrawContextBase() override = default;

private:
    std::atomic<int32_t> m_nRefCount{1};
    int32_t m_nRenderingDepth = 0;
    CImageLibrary* m_pOwner;
};
