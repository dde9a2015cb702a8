// CDrawContextGdiPlus: text in boxes and at points, text runs, fonts and nine-part pictures.
// Text goes to GDI+ when it is translucent, transformed or on a GDI+ bitmap; otherwise to the
// GDI fall-back, which draws opaque text as GDI does.
#include <cmath>
#include <cstring>

#include "draw/draw_font.h"
#include "draw/draw_surface.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdiplus/gdip_colour.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus/gdip_font_maker.h"
#include "draw/gdiplus/gdip_font_source.h"
#include "draw/gdiplus/gdip_graphics.h"
#include "draw/gdiplus/gdip_text_hint_scope.h"
#include "draw/gdiplus/gdiplus_session.h"
#include "draw/gdiplus/text_run_gdiplus.h"
#include "draw/model/draw_params.h"
#include "draw/model/text_format.h"
#include "draw/model/text_style.h"
#include "draw/nine_part_renderer.h"
#include "draw/picture.h"
#include "draw/run_text_relay.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/logfont.h"

namespace {

constexpr int32_t kFormatWithAlphaSize = 44;  // records from this size hold alpha and prefix
// Stands for "no limit" where a layout needs a finite size.
constexpr REAL kLargeExtent = 10000.0f;

// Holds a GDI+ object until the end of a scope.
template <class T, GpStatus (*Delete)(T*)>
struct CGdipOwned {
    // Public so that GDI+ creation calls can write straight into it. Null means there is nothing
    // to delete.
    T* p = nullptr;
    CGdipOwned() = default;
    // Two copies would delete the same object twice.
    CGdipOwned(const CGdipOwned&) = delete;
    CGdipOwned& operator=(const CGdipOwned&) = delete;
    ~CGdipOwned() {
        if (p != nullptr) Delete(p);
    }
};
GpStatus DeleteFormat(GpStringFormat* f) {
    return GdipDeleteStringFormat(f);
}
// GdipDeleteBrush takes the base brush type, so this wrapper supplies the exact signature that the
// template argument asks for.
GpStatus DeleteBrush(GpSolidFill* b) {
    return GdipDeleteBrush(b);
}
GpStatus DeleteFont(GpFont* f) {
    return GdipDeleteFont(f);
}
GpStatus DeleteFamily(GpFontFamily* f) {
    return GdipDeleteFontFamily(f);
}
using COwnedFormat = CGdipOwned<GpStringFormat, DeleteFormat>;
using COwnedBrush = CGdipOwned<GpSolidFill, DeleteBrush>;
using COwnedFont = CGdipOwned<GpFont, DeleteFont>;
using COwnedFamily = CGdipOwned<GpFontFamily, DeleteFamily>;

// The generic format is one shared object inside GDI+, so callers get a clone they may change and
// must delete. False means that no usable clone was made.
bool bCloneTypographic(COwnedFormat* out) {
    GpStringFormat* generic = nullptr;
    return GdipStringFormatGetGenericTypographic(&generic) == Ok &&
           GdipCloneStringFormat(generic, &out->p) == Ok;
}

// Reads the present flags first, since setting replaces the whole set and would drop those that
// the typographic format brings along.
void AddFormatFlags(GpStringFormat* format, INT flags) {
    INT current = 0;
    GdipGetStringFormatFlags(format, &current);
    GdipSetStringFormatFlags(format, current | flags);
}

// The font's own GDI+ font for the side (the font keeps it), or null.
GpFont* pFontFor(CDrawFont* font, ISurfaceGdiPlus* side, double* points = nullptr) {
    IGdipFontSource* source = font != nullptr ? pGdipFontSource(font) : nullptr;
    const STGdipFont* made =
        source != nullptr && side != nullptr ? source->pGetGdipFont(side, points) : nullptr;
    // Status 0 is the GDI+ Ok; a font whose creation failed is treated like none.
    return made != nullptr && made->nStatus == 0 ? made->hFont : nullptr;
}

int32_t nFormatAlpha(const CTextFormat* format) {
    return format != nullptr ? format->nGetAlpha() : 255;
}

// Rounds up so that a box made from a measured size is not narrower than its text: 50.2 becomes
// 51.
int32_t nCeil(REAL value) {
    return static_cast<int32_t>(std::ceil(value));
}

}  // namespace

// The order matters: the two refusals come first and outweigh each reason for GDI+ below them.
// After that a rotation, a scale other than 1, a bitmap target or translucent text is enough by
// itself.
bool CDrawContextGdiPlus::bUseGdiPlusForText(const CTextFormat* format) {
    // While GDI holds the bitmap's device context the graphics cannot draw.
    if (bGdiHoldsBitmapDc() || !bGdiPlusAllowedInSession()) return false;
    if (bHasRotationOrShear()) return true;
    if (m_pSurface != nullptr) {
        // The tolerance lets a scale such as 1.00005, off by rounding alone, count as 1.
        if (std::fabs(m_pSurface->dGetScale() - 1.0) > 0.0001) return true;
        if (bIsBitmapTarget()) return true;
    }
    return nFormatAlpha(format) != 255;
}

// The result is cleared first, so a failed measurement leaves a size of 0 x 0. The callers here
// test for that size instead of the return value.
bool CDrawContextGdiPlus::bMeasureString(CDrawFont* font, const WCHAR* text, const GpRectF& layout,
                                         GpRectF* out) {
    *out = GpRectF{};
    CGraphicsHolder* holder = pGetGraphics();
    GpFont* gdipFont = pFontFor(font, m_pSide);
    if (holder == nullptr || gdipFont == nullptr) return false;
    // A length of -1 makes GDI+ read up to the terminating null. No string format is passed, so
    // the default layout applies, not the typographic one used for drawing.
    return bKeepStatus(
        *holder, GdipMeasureString(pGraphicsOf(*holder), text != nullptr ? text : u"", -1, gdipFont,
                                   &layout, nullptr, out, nullptr, nullptr));
}

// The last step of both DrawTextInRectCore and DrawTextAtCore, which have already worked out the
// box. It changes the smoothing mode, the text hint and possibly the transform of the shared
// graphics, so new code must not return between those changes and the resets at the end.
void CDrawContextGdiPlus::DrawStringInBox(CDrawFont* font, const CTextFormat* format,
                                          const WCHAR* text, const GpRectF& box) {
    CGraphicsHolder* holder = pGetGraphics();
    if (holder == nullptr || font == nullptr) return;
    GpGraphics* graphics = pGraphicsOf(*holder);
    COwnedFormat stringFormat;
    if (!bCloneTypographic(&stringFormat)) return;
    // Checks the record's size before the prefix field is read, as a shorter record does not hold
    // it. With the prefix shown, "&File" is drawn as "File" with the F underlined; otherwise the
    // ampersand is drawn as it stands.
    const bool recordWithPrefix = format != nullptr && format->nSize >= kFormatWithAlphaSize;
    if (recordWithPrefix && format->nGetNoPrefix() == 0)
        GdipSetStringFormatHotkeyPrefix(stringFormat.p, HotkeyPrefixShow);
    const int32_t horizontal = format != nullptr ? format->nGetHorizontalAlign() : 0;
    GdipSetStringFormatAlign(stringFormat.p, horizontal == 1   ? StringAlignmentCenter
                                             : horizontal == 2 ? StringAlignmentFar
                                                               : StringAlignmentNear);
    GpRectF layout = box;
    // A missing format counts as one without wrapping but with clipping.
    if (format == nullptr || format->nGetWordWrap() == 0) {
        AddFormatFlags(stringFormat.p, StringFormatFlagsNoWrap);
        if (format == nullptr || format->nGetClip() != 0) {
            layout.Width += 1.0f;
            // The typographic format lays out whole lines alone, so a box lower than its line
            // would show no text. The large height prevents that.
            layout.Height = kLargeExtent;
        }
    }
    COwnedBrush brush;
    const ColourValue colour = format != nullptr ? format->GetColour() : gDefaultColour;
    GdipCreateSolidFill(nGdipFillColour(colour, static_cast<uint8_t>(nFormatAlpha(format))),
                        &brush.p);
    // A font in logical units is made from its LOGFONT on the surface's device context.
    COwnedFont temporary;
    GpFont* gdipFont = nullptr;
    // Two kinds of ownership meet here: a font made from the LOGFONT belongs to this call and is
    // deleted with it, while one from pFontFor stays with the font object. gdipFont therefore just
    // points at whichever is used.
    if (font->rDesc().nSizeUnit == CFontDesc::kUnitLogical) {
        LOGFONTW logFont{};
        font->GetLogFont(&logFont);
        ISurfaceDc* dcSide = m_pSurface != nullptr ? m_pSurface->pGetDcSide() : nullptr;
        HDC dc = dcSide != nullptr ? dcSide->hGetDC() : nullptr;
        if (dc != nullptr) {
            if (GdipCreateFontFromLogfontW(dc, &logFont, &temporary.p) != Ok) temporary.p = nullptr;
            dcSide->ReleaseDC(dc);
        }
        // Reached without a device context as well as after a failed creation. The substitute goes
        // into the same owner and is deleted in the same way.
        if (temporary.p == nullptr) {
            STGdipFont made;
            CreateGdipFontOrSansSerif(&made, 10.0f, u"", 0);
            temporary.p = made.hFont;
        }
        gdipFont = temporary.p;
    } else {
        gdipFont = pFontFor(font, m_pSide);
    }
    // The last early exit. Nothing on the graphics has been changed so far, so there is nothing to
    // undo.
    if (gdipFont == nullptr || brush.p == nullptr) return;
    const bool gridFit = font->rDesc().nQuality == NONANTIALIASED_QUALITY ||
                         (m_pSide != nullptr && m_pSide->nGetKind() == 4);
    GdipSetSmoothingMode(graphics, gridFit ? SmoothingModeDefault : SmoothingModeAntiAlias);
    GdipSetTextRenderingHint(
        graphics, gridFit ? TextRenderingHintAntiAliasGridFit : TextRenderingHintSystemDefault);
    // A font angle turns the text counter-clockwise about the box's top-left corner.
    GpMatrix* rotation = nullptr;
    const double angle = font->rDesc().dAngle;
    if (angle != 0.0 && GdipCreateMatrix(&rotation) == Ok) {
        GdipTranslateMatrix(rotation, box.X, box.Y, MatrixOrderPrepend);
        // Positive GDI+ angles turn clockwise, hence the minus sign: an angle of 90 makes the text
        // run upwards.
        GdipRotateMatrix(rotation, static_cast<REAL>(-angle), MatrixOrderPrepend);
        // With prepending, the step added last acts first: the corner moves to the origin, the
        // turn happens there, and the first translation moves it back, so the corner itself stays
        // in place.
        GdipTranslateMatrix(rotation, -box.X, -box.Y, MatrixOrderPrepend);
        GdipMultiplyWorldTransform(graphics, rotation, MatrixOrderPrepend);
    }
    // Null text becomes an empty string of length 0, so GDI+ is not given a null pointer.
    const INT length =
        text != nullptr ? static_cast<INT>(std::char_traits<WCHAR>::length(text)) : 0;
    bKeepStatus(*holder, GdipDrawString(graphics, text != nullptr ? text : u"", length, gdipFont,
                                        &layout, stringFormat.p, brush.p));
    if (rotation != nullptr) {
        // Prepending the inverse cancels the rotation and leaves the transform that was there
        // before. Resetting the transform instead would lose the caller's own.
        if (GdipInvertMatrix(rotation) == Ok)
            GdipMultiplyWorldTransform(graphics, rotation, MatrixOrderPrepend);
        GdipDeleteMatrix(rotation);
    }
    GdipSetSmoothingMode(graphics, SmoothingModeDefault);
    GdipSetTextRenderingHint(graphics, TextRenderingHintSystemDefault);
}

// Measures the text and shrinks the box to it, so that alignment becomes a matter of position.
// Without centre, right, middle or bottom alignment the measuring is skipped. The font must not be
// null; DrawTextInRect checks that.
void CDrawContextGdiPlus::DrawTextInRectCore(CDrawFont* font, const CTextFormat* format,
                                             const WCHAR* text, const CIntRect& box) {
    pGetFallback()->SelectFont(nullptr);  // no GDI font stays in the shared device context
    int32_t x = box.x, y = box.y;
    int32_t width = box.width + 1, height = box.height;
    const int32_t vertical = format != nullptr ? format->nGetVerticalAlign() : 0;
    const int32_t horizontal = format != nullptr ? format->nGetHorizontalAlign() : 0;
    if (vertical == 1 || vertical == 2 || horizontal == 1 || horizontal == 2) {
        GpRectF measured{};
        bMeasureString(font, text, GpRectF{0, 0, REAL(width), REAL(box.height)}, &measured);
        // A failed measurement, like an empty text, leaves 0 here; the full box then stands in for
        // the text's size.
        if (measured.Width == 0 || measured.Height == 0) {
            measured.Width = REAL(width);
            measured.Height = REAL(box.height);
        }
        const int32_t mw = nCeil(measured.Width), mh = nCeil(measured.Height);
        if (vertical == 2) {
            // Text higher than the box begins above it: a box of 20 and text of 30 move y up by
            // 10.
            y = y + box.height - mh;
            height = mh;
        } else if (vertical == 1) {
            // Both halves are rounded down separately: a box of 25 and text of 10 give 12 - 5, so
            // the text starts 7 below the top.
            y = y + box.height / 2 - mh / 2;
            height = mh;
        }
        if (horizontal == 2) {
            x = x + box.width - mw;
            // The width shrinks along with the move, because DrawStringInBox aligns once more
            // within the box it is given. In a box 200 wide, right-aligned text of 51 starts at x
            // + 149 and keeps a width of 51.
            width = mw;
        } else if (horizontal == 1) {
            x = x + box.width / 2 - mw / 2;
            width = mw;
        }
    }
    DrawStringInBox(font, format, text, GpRectF{REAL(x), REAL(y), REAL(width), REAL(height)});
}

// The origin is the anchor and the format says which point of the text lies on it. The box
// supplies a size alone; its own x and y are not read. The font must not be null, which DrawTextAt
// makes sure of.
void CDrawContextGdiPlus::DrawTextAtCore(CDrawFont* font, const CTextFormat* format,
                                         const WCHAR* text, const POINT& origin,
                                         const CIntRect* box) {
    const CFontDesc& desc = font->rDesc();
    if (desc.dScale != 1.0 || desc.dLetterSpacing != 0.0) {
        // Scaled or spaced text goes through the text layout, in the box or a large one.
        const ColourValue colour = format != nullptr ? format->GetColour() : gDefaultColour;
        CTextStyle style(&colour);
        style.brush.nAlpha = static_cast<uint8_t>(nFormatAlpha(format));
        style.nUnderline = static_cast<uint8_t>(desc.nUnderline != 0);
        style.nStrikeOut = static_cast<uint8_t>(desc.nStrikeOut != 0);
        double width = box != nullptr ? box->width + 1.0 : 0.0;
        double height = box != nullptr ? box->height : 0.0;
        // Zero means that the side has no limit. The width gets there without a box, the height
        // also with a box of height 0.
        if (width == 0.0) width = kLargeExtent;
        if (height == 0.0) height = kLargeExtent;
        const CDblRect layout{double(origin.x), double(origin.y), width, height};
        DrawTextBox(text, font, &style, format, &layout, 0);
        return;
    }
    pGetFallback()->SelectFont(nullptr);
    // Positions near the int range's ends stay exact once the alignment moves them.
    double x = origin.x, y = origin.y;
    int32_t width = box != nullptr ? box->width + 1 : 0;
    int32_t height = box != nullptr ? box->height : 0;
    // Without a box the width is 0, and with an empty one it is 1 because of the added unit. Both
    // mean that the size has to come from the text.
    if ((width == 0 || width == 1) && height == 0) {
        GpRectF measured{};
        if (box != nullptr) {
            const GpRectF layout{0, 0, REAL(box->width), REAL(box->height)};
            bMeasureString(font, text, layout, &measured);
            if (measured.Width == 0 || measured.Height == 0) {
                measured.Width = layout.Width;
                measured.Height = layout.Height;
            }
        } else {
            // GDI+ takes a layout of size 0 as unlimited, so the text is measured without
            // wrapping.
            bMeasureString(font, text, GpRectF{0, 0, 0, 0}, &measured);
        }
        width = nCeil(measured.Width);
        height = nCeil(measured.Height);
    }
    const int32_t horizontal = format != nullptr ? format->nGetHorizontalAlign() : 0;
    const int32_t vertical = format != nullptr ? format->nGetVerticalAlign() : 0;
    // The box is shifted by its own width, so the origin ends up at its centre or right edge. With
    // x 100 and width 51 it starts at 75 when centred and at 49 when right-aligned.
    if (horizontal == 1) x -= width / 2;
    if (horizontal == 2) x -= width;
    if (vertical == 2) y -= height;
    // Alignment 3 puts the baseline on the origin by moving the text up by the ascent, cut to a
    // whole number: 12.8 moves it by 12.
    if (vertical == 3) {
        STFontMetrics metrics;
        font->GetMetrics(&metrics, m_pSurface, 0);
        y -= static_cast<int32_t>(metrics.dAscent);
    }
    DrawStringInBox(font, format, text, GpRectF{REAL(x), REAL(y), REAL(width), REAL(height)});
}

// Tries to create the family and deletes it at once. The null collection makes GDI+ search the
// installed fonts.
bool CDrawContextGdiPlus::bIsFontFamilyAvailable(const WCHAR* family) {
    GpFontFamily* made = nullptr;
    if (family == nullptr || GdipCreateFontFamilyFromName(family, nullptr, &made) != Ok)
        return false;
    GdipDeleteFontFamily(made);
    return true;
}

void CDrawContextGdiPlus::DrawTextInRect(CDrawFont* font, const CTextFormat* format,
                                         const WCHAR* text, const CIntRect* box) {
    // Fonts come from other modules too: without one nothing is drawn.
    if (font == nullptr || box == nullptr) return;
    // The fall-back draws and returns here, so the SyncFallbackDc call below follows GDI+ drawing
    // alone. DrawTextAt works the same way.
    if (!bUseGdiPlusForText(format)) return pGetFallback()->DrawTextInRect(font, format, text, box);
    DrawTextInRectCore(font, format, text, *box);
    SyncFallbackDc(false);
}

void CDrawContextGdiPlus::DrawTextAt(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                                     const POINT* origin, const CIntRect* box) {
    if (font == nullptr || origin == nullptr) return;
    if (!bUseGdiPlusForText(format))
        return pGetFallback()->DrawTextAt(font, format, text, origin, box);
    DrawTextAtCore(font, format, text, *origin, box);
    SyncFallbackDc(false);
}

// Goes to GDI whichever back-end will draw the text, whereas MeasureTextEx chooses by format and
// target.
void CDrawContextGdiPlus::MeasureText(CDrawFont* font, const WCHAR* text, SIZE* out) {
    pGetFallback()->MeasureText(font, text, out);
}

// Lays the text out as a run, takes the size from it and, on request, counts the leading
// characters that fit the box's width. The box's height plays no part. Either output may be null.
void CDrawContextGdiPlus::MeasureTextEx(CDrawFont* font, const CTextFormat* format,
                                        const CIntRect* box, const WCHAR* text, SIZE* out,
                                        int32_t* fitted) {
    if (!bUseGdiPlusForText(format))
        return pGetFallback()->MeasureTextEx(font, format, box, text, out, fitted);
    CTextRunGdiPlus* run = CTextRunGdiPlus::pCreate(this, font, text, -1, 0);
    double size[2] = {0.0, 0.0};
    run->GetSize(size);
    // The casts drop fractions: a width of 45.9 is reported as 45, while the comparison with the
    // box below uses the exact value.
    if (out != nullptr) *out = SIZE{static_cast<LONG>(size[0]), static_cast<LONG>(size[1])};
    if (fitted != nullptr) {
        const int32_t length = run->nGetLength();
        int32_t count = length;
        if (box != nullptr && size[0] > box->width) {
            count = 0;
            while (count < length) {
                // The right edge of a character is where the next one starts; the last has no
                // successor and takes the full width. With edges at 10, 20 and 30 and a box of 25,
                // the third character breaks the loop and the count is 2.
                const double right = count + 1 < length ? run->CharToX(count + 1) : size[0];
                if (right > box->width) break;
                ++count;
            }
        }
        *fitted = count;
    }
    run->Release();
}

void CDrawContextGdiPlus::DrawGlyphIndices(CDrawFont* font, const STGlyphRun* glyphs,
                                           const POINT* origin, const CIntRect* clip) {
    pGetFallback()->DrawGlyphIndices(font, glyphs, origin, clip);
}

// While the counter is not 0, runs come from GDI. DrawTextRun must therefore accept runs that are
// not its own.
ITextRun* CDrawContextGdiPlus::pCreateTextRun(CDrawFont* font, const WCHAR* text, int32_t length,
                                              int32_t flags) {
    if (m_nGdiTextRuns != 0) return pGetFallback()->pCreateTextRun(font, text, length, flags);
    return CTextRunGdiPlus::pCreate(this, font, text, length, flags);
}

void CDrawContextGdiPlus::DrawTextRun(ITextRun* run, const CTextStyle* style,
                                      const CDblPoint* origin) {
    if (run == nullptr) return;
    const CDrawBrush* brush = style != nullptr ? &style->brush : nullptr;
    // A Uniscribe run goes to GDI when the switch is on and the brush does not call for GDI+. This
    // is tested before the run's own kind, as GDI can take it directly.
    if (m_bFallbackSwitch && !bUseGdiPlus(brush, nullptr, false) &&
        run->pAsUniscribeRun() != nullptr)
        return pGetFallback()->DrawTextRun(run, style, origin);
    // GDI, holding the bitmap's device context, draws any run (relaying other back-ends').
    if (bGdiHoldsBitmapDc()) return pGetFallback()->DrawTextRun(run, style, origin);
    CTextRunGdiPlus* own = run->pAsGdiPlusRun();
    // A run of another back-end cannot draw itself here, so the relay passes its text on to this
    // context.
    if (own == nullptr) {
        CRunTextRelay(run, this).bDraw(style, origin);
        return;
    }
    own->Draw(this, style, origin);
    SyncFallbackDc(false);
}

// The base class does the work unless the switch is on and the brush can do without GDI+; then the
// fall-back takes over the whole box.
void CDrawContextGdiPlus::DrawTextBoxLen(const WCHAR* text, int32_t length, CDrawFont* font,
                                         const CTextStyle* style, const CTextFormat* format,
                                         const CDblRect* box, int32_t flags) {
    const CDrawBrush* brush = style != nullptr ? &style->brush : nullptr;
    if (!m_bFallbackSwitch || bUseGdiPlus(brush, nullptr, false))
        return CDrawContextBase::DrawTextBoxLen(text, length, font, style, format, box, flags);
    pGetFallback()->DrawTextBoxLen(text, length, font, style, format, box, flags);
}

// Draws one piece of laid-out text at a baseline position. It works on a font of its own with a
// copied description, so the GDI+ font is made for that copy and the caller's font is just read.
void CDrawContextGdiPlus::DrawRunText(CDrawFont* font, const CDrawBrush* brush,
                                      const CDblPoint* origin, const STRunText* run) {
    CGraphicsHolder* holder = pGetGraphics();
    if (holder == nullptr || font == nullptr || origin == nullptr || run == nullptr ||
        run->pText == nullptr)
        return;
    CGdipTextHintScope scope(this);
    CDrawFont* own = pCreateFont();
    if (own == nullptr) return;
    CFontDesc desc;
    font->GetDesc(&desc);
    own->SetDesc(&desc);
    double points = 0.0;
    GpFont* gdipFont = pFontFor(own, m_pSide, &points);
    if (gdipFont != nullptr) {
        GpGraphics* graphics = pGraphicsOf(*holder);
        // The run's origin is on the baseline; GDI+ places the line's top.
        double y = origin->y;
        COwnedFamily family;
        INT style = 0;
        UINT16 ascent = 0, em = 0;
        // Ascent and em height are in the font's design units, so their ratio times the point size
        // gives points, and 96 / 72 turns these into pixels. With ascent 1536, em 2048 and 12
        // points that is 9 points or 12 pixels, so a baseline at 100 puts the top at 88. If a
        // query fails, y stays as it came; the test of em guards the division.
        if (GdipGetFamily(gdipFont, &family.p) == Ok && GdipGetFontStyle(gdipFont, &style) == Ok &&
            GdipGetCellAscent(family.p, style, &ascent) == Ok &&
            GdipGetEmHeight(family.p, style, &em) == Ok && em != 0)
            y -= ascent * points / em * 96.0 / 72.0;
        COwnedFormat format;
        COwnedBrush fill;
        const ColourValue colour = brush != nullptr ? brush->colour : gDefaultColour;
        const uint8_t alpha = brush != nullptr ? brush->nAlpha : 255;
        if (bCloneTypographic(&format) &&
            GdipCreateSolidFill(nGdipFillColour(colour, alpha), &fill.p) == Ok) {
            GdipSetStringFormatAlign(format.p, StringAlignmentNear);
            AddFormatFlags(format.p,
                           StringFormatFlagsNoWrap | StringFormatFlagsMeasureTrailingSpaces);
            // With a size of 0 the rectangle is just a starting point and sets no limit to the
            // text.
            const GpRectF at{static_cast<REAL>(origin->x), static_cast<REAL>(y), 0, 0};
            bKeepStatus(*holder, GdipDrawString(graphics, run->pText, run->nCount, gdipFont, &at,
                                                format.p, fill.p));
        }
    }
    // Reached whether or not a GDI+ font was made; returning earlier from here on would leak the
    // copy.
    own->Release();
}

// Draws a picture through the nine-part renderer, swapping SVG and PDF pictures for a substitute
// from the render provider first.
void CDrawContextGdiPlus::PaintNinePartImage(CPicture* picture, CDrawParams* params,
                                             const CNinePartDesc* parts,
                                             const CIntRect* destination, const CIntRect* source) {
    if (picture == nullptr || destination == nullptr) return;
    CPicture* drawn = picture;
    CPicture* substitute = nullptr;
    const WCHAR* name = picture->pGetFormatName();
    // A null name has to become an empty string, because a string view must not be built from a
    // null pointer.
    const std::u16string_view format = name != nullptr ? name : u"";
    if (format == u"SVG" || format == u"PDF") {
        IRenderProvider* provider = params != nullptr ? params->pGetRenderProvider() : nullptr;
        // SVG and PDF need a provider, and without one nothing is drawn. A provider that returns
        // no substitute is different: the original picture is then drawn.
        if (provider == nullptr) return;
        const SIZE size{picture->nGetWidth(), picture->nGetHeight()};
        const CDblRect target{double(destination->x), double(destination->y),
                              double(destination->width), double(destination->height)};
        substitute = provider->pGetSubstitute(this, picture, &size, &target);
        if (substitute != nullptr) drawn = substitute;
    }
    {
        // The block ends the renderer's life before the substitute is released, since the renderer
        // has been given a pointer to it.
        CNinePartRenderer renderer;
        if (source != nullptr) {
            // RECT holds edges, not sizes: x 10 and width 30 give a right edge of 40.
            const RECT part{source->x, source->y, source->x + source->width,
                            source->y + source->height};
            renderer.SetSourceRect(&part);
        }
        renderer.SetPicture(drawn, params);
        renderer.SetDescriptor(parts);
        renderer.DrawAt(this, destination->x, destination->y, destination->width,
                        destination->height);
    }
    // The reference to the substitute belongs to this call; the caller's picture is not released.
    if (substitute != nullptr) substitute->Release();
}
