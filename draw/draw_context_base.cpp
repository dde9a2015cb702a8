/*
 * Supplies the parts of a drawing context that need no particular back-end, by reducing many
 * operations to a few virtual ones. Legacy and integer variants forward to their fuller forms, and
 * pictures are handed the context to draw themselves on. Text boxes become layouts and layouts
 * become runs for DrawTextRun, with decorations added as paths. Shadows are composed in off-screen
 * bitmaps and painted back. The object carries a reference count, whose last Release destroys it,
 * and a rendering depth, for which BeginRendering and EndRendering must be paired.
 */
#include "draw/draw_context_base.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "draw/bitmap_effects.h"
#include "draw/box_anchor.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/gdi_alpha_marks.h"
#include "draw/model/draw_path.h"
#include "draw/model/draw_pen.h"
#include "draw/model/matrix.h"
#include "draw/model/path_paint.h"
#include "draw/model/text_style.h"
#include "draw/picture.h"
#include "draw/text_layout.h"
#include "draw/text_run.h"

namespace {

CDblRect ToDouble(const CIntRect& rect) {
    return CDblRect{static_cast<double>(rect.x), static_cast<double>(rect.y),
                    static_cast<double>(rect.width), static_cast<double>(rect.height)};
}

// A double copy of an integer rectangle in `storage`, or null for null.
const CDblRect* pToDouble(const CIntRect* rect, CDblRect* storage) {
    // Null stays null, so the callee can still tell a missing rectangle from an empty one.
    // Otherwise the answer points into `storage`, which must outlive the call that reads it.
    if (!rect) return nullptr;
    *storage = ToDouble(*rect);
    return storage;
}

// Needs a style that is not null. Zero opacity or one of the three colour values that stand for no
// colour rules the background out.
bool bPaintsBackground(const CTextStyle* style) {
    const uint32_t colour = style->backgroundColour.nValue;
    return style->nBackgroundOpacity != 0 && colour != kColourNotGiven && colour != kColourNone &&
           colour != kColourNoneAllBits;
}

}  // namespace

int32_t CDrawContextBase::AddRef() {
    return m_nRefCount.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int32_t CDrawContextBase::Release() {
    const int32_t before = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel);
    // The drawing interface's destructor is protected and not virtual, so the delete goes through
    // IDestructible to reach the most derived object. Both the test and the answer use the local
    // copy, because the member may be gone once the count has dropped.
    if (before == 1) delete static_cast<IDestructible*>(this);
    return before;
}

// The four legacy text slots forward through virtual calls, so a back-end that implements the
// newer slot serves both.
void CDrawContextBase::DrawTextInRectLegacy(CDrawFont* font, const CTextFormat* format,
                                            const WCHAR* text, const CIntRect* box) {
    DrawTextInRect(font, format, text, box);
}

void CDrawContextBase::DrawTextAtLegacy(CDrawFont* font, const CTextFormat* format,
                                        const WCHAR* text, const POINT* origin,
                                        const CIntRect* box) {
    DrawTextAt(font, format, text, origin, box);
}

void CDrawContextBase::MeasureTextLegacy(CDrawFont* font, const WCHAR* text, SIZE* out) {
    MeasureText(font, text, out);
}

void CDrawContextBase::MeasureTextExLegacy(CDrawFont* font, const CTextFormat* format,
                                           const CIntRect* box, const WCHAR* text, SIZE* out,
                                           int32_t* fitted) {
    MeasureTextEx(font, format, box, text, out, fitted);
}

// The pictures draw themselves on this context.
void CDrawContextBase::PaintImageInRect(CPicture* picture, const CIntRect* rect) {
    CPicture* drawable = picture != nullptr ? picture->pGetDrawable() : nullptr;
    if (drawable == nullptr) return;
    CDblRect box;
    // The last argument is what separates this from PaintImageInRectEx: 0 keeps the natural size,
    // 1 stretches into the rectangle.
    drawable->DrawInRect(this, pToDouble(rect, &box), 0);
}

void CDrawContextBase::PaintImageInRectEx(CPicture* picture, const CDblRect* rect) {
    if (CPicture* drawable = picture != nullptr ? picture->pGetDrawable() : nullptr)
        drawable->DrawInRect(this, rect, 1);
}

void CDrawContextBase::PaintImageClipped(CPicture* picture, CDrawParams* params,
                                         const CIntRect* source, const CDblRect* destination,
                                         const CDblRect* clip) {
    // Draw takes the destination before the source. Destination and clip have the same type, so
    // the compiler would not catch those two being swapped.
    if (CPicture* drawable = picture != nullptr ? picture->pGetDrawable() : nullptr)
        drawable->Draw(this, params, destination, source, clip);
}

void CDrawContextBase::PaintImagePart(CPicture* picture, CDrawParams* params,
                                      const CIntRect* source, const CDblRect* destination) {
    // The qualified call stays in this class even when a back-end overrides PaintImageClipped;
    // PaintImage does the same. The integer variants call virtually and do reach an override.
    CDrawContextBase::PaintImageClipped(picture, params, source, destination, nullptr);
}

void CDrawContextBase::PaintImage(CPicture* picture, CDrawParams* params,
                                  const CDblRect* destination) {
    CDrawContextBase::PaintImageClipped(picture, params, nullptr, destination, nullptr);
}

void CDrawContextBase::PaintImageClippedInt(CPicture* picture, CDrawParams* params,
                                            const CIntRect* source, const CIntRect* destination,
                                            const CIntRect* clip) {
    CDblRect destinationD;
    CDblRect clipD;
    PaintImageClipped(picture, params, source, pToDouble(destination, &destinationD),
                      pToDouble(clip, &clipD));
}

void CDrawContextBase::PaintImagePartInt(CPicture* picture, CDrawParams* params,
                                         const CIntRect* source, const CIntRect* destination) {
    CDblRect destinationD;
    PaintImagePart(picture, params, source, pToDouble(destination, &destinationD));
}

void CDrawContextBase::PaintImageInt(CPicture* picture, CDrawParams* params,
                                     const CIntRect* destination) {
    CDblRect destinationD;
    PaintImage(picture, params, pToDouble(destination, &destinationD));
}

void CDrawContextBase::BlitSurfaceInt(IDrawSurface* source, const CIntRect* sourceRect,
                                      const CIntRect* destination, const CBlitParams* params) {
    CDblRect sourceD;
    CDblRect destinationD;
    BlitSurface(source, pToDouble(sourceRect, &sourceD), pToDouble(destination, &destinationD),
                params);
}

// Brackets nest, and only the outermost pair reaches the target. Two begins and two ends take the
// depth through 0, 1, 2, 1, 0, with BeginTargetRendering at the first step and EndTargetRendering
// at the last.
void CDrawContextBase::BeginRendering() {
    // The target is started before the depth rises, so bIsRendering still answers false inside
    // BeginTargetRendering.
    if (m_nRenderingDepth <= 0) BeginTargetRendering();
    ++m_nRenderingDepth;
}

void CDrawContextBase::EndRendering() {
    // A surplus end is ignored; otherwise the depth would go negative and the next pair would not
    // balance.
    if (m_nRenderingDepth <= 0) return;
    if (--m_nRenderingDepth == 0) EndTargetRendering();
}

bool CDrawContextBase::bIsRendering() {
    return m_nRenderingDepth > 0;
}

// Gathers the rectangles in one path and fills it with a single call, so overlaps are settled by
// the path's filling and not by painting twice. An empty list draws nothing.
void CDrawContextBase::FillRectList(const CPathPaint* paint, const CDblRectList* rects) {
    if (!rects || rects->nCount <= 0 || !rects->pRects) return;
    CDrawPath path;
    for (int32_t i = 0; i < rects->nCount; ++i)
        path.AddRectangle(&rects->pRects[i]);
    DrawPathFilled(paint, &path);
}

// The four layout creators meet in pCreateTextLayoutLen through virtual calls, with flags 0 and
// length -1 filled in where the caller gives none. A back-end that overrides that one method
// therefore changes the others too.
CTextLayout* CDrawContextBase::pCreateTextLayoutNoFlags(const WCHAR* text, CDrawFont* font,
                                                        const CTextFormat* format,
                                                        const double* maxSize) {
    return pCreateTextLayout(text, font, format, maxSize, 0);
}

CTextLayout* CDrawContextBase::pCreateTextLayoutLenNoFlags(const WCHAR* text, int32_t length,
                                                           CDrawFont* font,
                                                           const CTextFormat* format,
                                                           const double* maxSize) {
    return pCreateTextLayoutLen(text, length, font, format, maxSize, 0);
}

CTextLayout* CDrawContextBase::pCreateTextLayout(const WCHAR* text, CDrawFont* font,
                                                 const CTextFormat* format, const double* maxSize,
                                                 int32_t flags) {
    return pCreateTextLayoutLen(text, -1, font, format, maxSize, flags);
}

CTextLayout* CDrawContextBase::pCreateTextLayoutLen(const WCHAR* text, int32_t length,
                                                    CDrawFont* font, const CTextFormat* format,
                                                    const double* maxSize, int32_t flags) {
    // The smart pointer frees the layout if Build throws. After release() the caller owns the
    // reference and gives it back with Release, as DrawTextBoxLen does.
    auto layout = std::make_unique<CTextLayout>();
    layout->Build(this, text, length, font, format, maxSize, flags);
    return layout.release();
}

void CDrawContextBase::DrawTextBoxNoFlags(const WCHAR* text, CDrawFont* font,
                                          const CTextStyle* style, const CTextFormat* format,
                                          const CDblRect* box) {
    DrawTextBox(text, font, style, format, box, 0);
}

void CDrawContextBase::DrawTextBoxLenNoFlags(const WCHAR* text, int32_t length, CDrawFont* font,
                                             const CTextStyle* style, const CTextFormat* format,
                                             const CDblRect* box) {
    DrawTextBoxLen(text, length, font, style, format, box, 0);
}

void CDrawContextBase::DrawTextBox(const WCHAR* text, CDrawFont* font, const CTextStyle* style,
                                   const CTextFormat* format, const CDblRect* box, int32_t flags) {
    DrawTextBoxLen(text, -1, font, style, format, box, flags);
}

void CDrawContextBase::DrawTextBoxLen(const WCHAR* text, int32_t length, CDrawFont* font,
                                      const CTextStyle* style, const CTextFormat* format,
                                      const CDblRect* box, int32_t flags) {
    if (!box) return;
    // The box's size limits the layout, while its corner serves only as the anchor; no clip is set
    // here.
    const double maxSize[2] = {box->width, box->height};
    CTextLayout* layout = pCreateTextLayoutLen(text, length, font, format, maxSize, flags);
    if (!layout) return;
    const CDblPoint anchor{box->x, box->y};
    // Code 1 puts the top left corner at the anchor. With the box at y = 10 and an ascent of 12,
    // the layout's origin becomes the baseline at y = 22.
    DrawTextLayout(layout, style, &anchor, 1);
    layout->Release();
}

void CDrawContextBase::DrawTextLayout(CTextLayout* layout, const CTextStyle* style,
                                      const CDblPoint* anchor, int32_t anchorCode) {
    if (!layout || !anchor) return;
    const int32_t runs = layout->nGetRunCount();
    double size[2] = {0.0, 0.0};
    layout->GetSize(size);
    const STFontMetrics* metrics = layout->pGetMetrics();
    // Run and line positions are relative to one origin, so the anchor is worked out once from the
    // whole layout's size. For anchor (100, 50), size 40 x 20, ascent 12 and code 6 (centre,
    // middle), x is 100 - 20 = 80 and y is 50 + 12 - 10 = 52.
    const CDblPoint origin =
        AlignBoxToAnchor(*anchor, &metrics->dAscent, size[0], size[1], anchorCode);
    for (int32_t i = 0; i < runs; ++i) {
        CPlacedRun* placed = layout->pGetRun(i);
        if (!placed) continue;
        // The run comes with a reference that is given back after drawing; the placed run around
        // it is only borrowed from the layout.
        ITextRun* run = placed->pGetRun();
        if (!run) continue;
        const CDblPoint* offset = placed->pGetPosition();
        const CDblPoint at{origin.x + offset->x, origin.y + offset->y};
        DrawTextRun(run, style, &at);
        run->Release();
    }
    if (!style || (!style->nUnderline && !style->nStrikeOut)) return;
    // Decorations follow the layout's lines, not its runs, so each line gets a stroke of its own
    // width however many runs it is made of.
    for (int32_t line = 0; line < layout->nGetLineCount(); ++line) {
        double lineOrigin[2] = {0.0, 0.0};
        double lineSize[2] = {0.0, 0.0};
        layout->GetLineOrigin(lineOrigin, line);
        layout->GetLineSize(lineSize, line);
        DrawTextDecorations(metrics->dAscent, metrics->dDescent, metrics->dHeight, style,
                            origin.x + lineOrigin[0], origin.y + lineOrigin[1], lineSize[0],
                            lineSize[1]);
    }
}

void CDrawContextBase::DrawTextRunAnchored(ITextRun* run, const CTextStyle* style,
                                           const CDblPoint* anchor, int32_t anchorCode) {
    if (!run || !anchor) return;
    // A run without a font keeps these default metrics for both the alignment and the decorations.
    STFontMetrics metrics;
    if (CDrawFont* font = run->pGetFont()) {
        // pGetSurface adds a reference, which has to be given back. Without a surface the font is
        // still asked, with null.
        IDrawSurface* surface = pGetSurface();
        font->GetMetrics(&metrics, surface, 0);
        if (surface) surface->Release();
    }
    double size[2] = {0.0, 0.0};
    run->GetSize(size);
    const CDblPoint origin =
        AlignBoxToAnchor(*anchor, &metrics.dAscent, size[0], size[1], anchorCode);
    DrawTextRun(run, style, &origin);
    DrawTextDecorations(metrics.dAscent, metrics.dDescent, metrics.dHeight, style, origin.x,
                        origin.y, size[0], size[1]);
}

namespace {

// A counted reference given back at the end of a scope.
struct ReleaseReference {
    template <class T>
    void operator()(T* object) const {
        if (object != nullptr) object->Release();
    }
};
// Held takes over an existing reference and adds none, so it suits calls that hand one out, such
// as pGetSurface and pCreateBitmapContext.
template <class T>
using Held = std::unique_ptr<T, ReleaseReference>;

// A 32-bit GDI bitmap with alpha: every context can blit its device context, which a GDI+
// bitmap's does not offer with its alpha. GDI's writes are made opaque by the alpha marks.
IDrawContext* pNewAlphaBitmapContext(CDrawServices& services, const SIZE& size) {
    return services.pCreateBitmapContext(&size, draw_bitmap_types::kDib32Alpha,
                                         draw_services_flags::kGdi);
}

}  // namespace

// Runs the painter once into a bitmap, makes the shadow from a copy of the result, then draws the
// shadow and, on request, the content over it. Without the content bitmap nothing is drawn;
// without the shadow bitmap the content still is.
void CDrawContextBase::PaintWithShadow(int32_t x, int32_t y, int32_t width, int32_t height,
                                       const CShadowParams* shadow, bool drawContent,
                                       const ContentPainter& painter) {
    // An empty painter is the caller's error, but no exception may cross this interface.
    if (!painter || !shadow) return;
    CDrawServices services(m_pOwner);
    const SIZE contentSize{width, height};
    Held<IDrawContext> content(pNewAlphaBitmapContext(services, contentSize));
    if (!content) return;
    Held<IDrawSurface> contentSurface(content->pGetSurface());
    if (!contentSurface) return;
    CIntRect shadowRect;
    POINT contentOffset{};
    GetShadowLayout(x, y, width, height, shadow, &shadowRect, &contentOffset);
    // Content drawn at (x, y) lands at the bitmap's origin; the shift goes again before the
    // bitmap is read through its device context, whose transform would move the reads too.
    content->SaveState();
    CMatrix shift;
    shift.SetTranslation(-static_cast<double>(x), -static_cast<double>(y));
    content->ConcatTransform(&shift);
    CGdiAlphaMarks marks;
    // The marks enclose the painter alone and must end before the bitmap is first read, because
    // plain GDI drawing does not leave usable alpha behind.
    marks.Begin(content.get());
    painter(content.get());
    marks.End();
    content->RestoreState();

    const CIntRect whole(0, 0, width, height);
    CBlitParams blend;
    // Blending lets the content's own alpha count, and 255 adds no further fading. Flags of 0
    // would ask for a plain copy, empty pixels included.
    blend.nFlags = CBlitParams::kBlendConstantAlpha;
    blend.nAlpha = 255;
    const SIZE shadowSize{shadowRect.width, shadowRect.height};
    if (Held<IDrawContext> shade{pNewAlphaBitmapContext(services, shadowSize)}) {
        // The shadow bitmap has room for the blur and the offset, so the content is placed inside
        // it at the offset from GetShadowLayout, not at its corner.
        const CIntRect placed(contentOffset.x, contentOffset.y, width, height);
        shade->BlitSurfaceInt(contentSurface.get(), &whole, &placed, &blend);
        Held<IDrawSurface> shadeSurface(shade->pGetSurface());
        Held<CPicture> picture(shadeSurface ? shadeSurface->pSnapshotImage() : nullptr);
        if (picture) {
            // The effects object is released at the end of this block, before the picture is
            // painted. A blur of 0 and an opacity of 100 or more skip their steps; an opacity of
            // 40 multiplies the alpha by 0.4.
            if (Held<CBitmapEffects> effects{picture->pCreateBitmapEffects(nullptr, 0, nullptr)}) {
                if (shadow->nBlur > 0) effects->bBoxBlur(shadow->nBlur, shadow->nBlur);
                if (shadow->nOpacity < 100) effects->bMultiplyAlpha(shadow->nOpacity / 100.0);
                effects->bSetColor(shadow->colour, false);
            }
            // The bitmap was made in this rectangle's size, so painting at natural size fills it
            // exactly.
            PaintImageInRect(picture.get(), &shadowRect);
        }
    }
    // The content comes last so that it covers the shadow where the two overlap.
    if (drawContent) {
        const CIntRect target(x, y, width, height);
        BlitSurfaceInt(contentSurface.get(), &whole, &target, &blend);
    }
}

// One twenty-fourth of the font height, cut to whole pixels and at least 1: a height of 60 gives
// 2.5 and so 2, a height of 12 gives 0.5 and so 1.
int32_t CDrawContextBase::nDecorationThickness(double metricsHeight) {
    return static_cast<int32_t>(std::max(metricsHeight / 24.0, 1.0));
}

// Takes y as the baseline and draws around it; a null style draws nothing. With y = 100, ascent
// 12, descent 4 and height 16, the underline lies at 104, the strike-out at 104 - 8 = 96, and the
// background runs from 88 to 104.
void CDrawContextBase::DrawTextDecorations(double ascent, double descent, double metricsHeight,
                                           const CTextStyle* style, double x, double y,
                                           double width, double height) {
    if (!style) return;
    const int32_t thickness = nDecorationThickness(metricsHeight);
    // The lines take the text brush's colour, so they match the glyphs.
    const ColourValue textColour = style->brush.GetColour();
    const CDrawPen pen(CDrawPen::kSolid, thickness, &textColour);
    if (style->nUnderline) {
        CDrawPath path;
        path.AddLine(x, y + descent, x + width, y + descent);
        DrawPathOutline(&pen, &path);
    }
    if (style->nStrikeOut) {
        const double lineY = y + descent - height / 2.0;
        CDrawPath path;
        path.AddLine(x, lineY, x + width, lineY);
        DrawPathOutline(&pen, &path);
    }
    if (bPaintsBackground(style)) {
        // Clamped before the cast, which would otherwise wrap: 300 becomes 255 and not 44, and a
        // negative opacity becomes 0.
        const uint8_t alpha = static_cast<uint8_t>(std::clamp(style->nBackgroundOpacity, 0, 255));
        const CPathPaint paint(&style->backgroundColour, alpha);
        const CDblRect box{x, y - ascent, width, height};
        CDrawPath path;
        path.AddRectangle(&box);
        DrawPathFilled(&paint, &path);
    }
}

// Finds a rectangle that covers both the content and its blurred, shifted copy, and where the copy
// starts inside it. With x = 10, width 100, offset 3 and blur 5, left is 2 and right is 8, so the
// rectangle starts at 8 and is 110 wide. The copy starts at 3 + 2 = 5 inside it, which is 13
// outside, or x plus the offset. Either output may be null, but the shadow may not.
void CDrawContextBase::GetShadowLayout(int32_t x, int32_t y, int32_t width, int32_t height,
                                       const CShadowParams* shadow, CIntRect* shadowRect,
                                       POINT* contentOffset) {
    const int32_t blur = shadow->nBlur;
    // The margin stops at 0 once the offset exceeds the blur, so the rectangle never shrinks below
    // the content: offset 20 and blur 5 give left 0 and right 25.
    const int32_t left = std::max(blur - shadow->nOffsetX, 0);
    const int32_t right = std::max(shadow->nOffsetX + blur, 0);
    const int32_t top = std::max(blur - shadow->nOffsetY, 0);
    const int32_t bottom = std::max(shadow->nOffsetY + blur, 0);
    if (shadowRect)
        *shadowRect = CIntRect(x - left, y - top, width + left + right, height + top + bottom);
    if (contentOffset) *contentOffset = POINT{shadow->nOffsetX + left, shadow->nOffsetY + top};
}

// Widens bounds that the caller has already set, and note that the maximum comes first. Both
// should start from a real point: a value that lowers the minimum is not compared with the
// maximum, so extreme starting values could leave the maximum unset. Starting from 5 and 5, the
// values 3 and 9 give 3 and 9. A count of 0 changes nothing.
void CDrawContextBase::GetPointsBounds(POINT* max, POINT* min, const POINT* points, int32_t count) {
    if (!max || !min || !points) return;
    for (int32_t i = 0; i < count; ++i) {
        const POINT& p = points[i];
        if (p.y < min->y) {
            min->y = p.y;
        } else if (p.y > max->y) {
            max->y = p.y;
        }
        if (p.x < min->x) {
            min->x = p.x;
        } else if (p.x > max->x) {
            max->x = p.x;
        }
    }
}
