// CDrawContextGdi: text output and measurement, glyph runs, relayed runs and the image
// library's lists.
#include <cmath>
#include <numbers>
#include <vector>

#include "draw/colour_for_context.h"
#include "draw/draw_font.h"
#include "draw/draw_surface.h"
#include "draw/gdi/character_placement.h"
#include "draw/gdi/context_dc.h"
#include "draw/gdi/context_text_helper.h"
#include "draw/gdi/draw_text_flags.h"
#include "draw/gdi/font_selection.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/text_run_uniscribe.h"
#include "draw/glyph_run.h"
#include "draw/image_format_lists.h"
#include "draw/model/draw_brush.h"
#include "draw/model/text_format.h"
#include "draw/model/text_style.h"
#include "draw/run_text_relay.h"
#include "draw/text_run.h"
#include "foundation/xstring.h"
#include "platform/win32/draw_text.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/kernel.h"

namespace {

// Scaled and letter-spaced fonts are laid out by the layout engine, not by GDI.
bool bNeedsLayout(CDrawFont* font) {
    const CFontDesc& desc = font->rDesc();
    return desc.dScale != 1.0 || desc.dLetterSpacing != 0.0;
}

// The default lives in a function static, so the returned reference stays valid after the call and
// callers can hold it for a whole method.
const CTextFormat& FormatOrDefault(const CTextFormat* format) {
    static const CTextFormat kDefault(0, 0);
    return format != nullptr ? *format : kDefault;
}

bool bHasCrLf(const WCHAR* text) {
    // At the last character text[1] reads the terminating null, so the scan stays inside the
    // string. A lone CR or a lone LF does not count.
    for (; *text != 0; ++text)
        if (text[0] == u'\r' && text[1] == u'\n') return true;
    return false;
}

LONG nClamp(double v) {
    // Casting an out-of-range double to LONG is undefined, hence the clamp. The negated test also
    // catches NaN, which fails every comparison and so gives INT32_MIN. In-range values truncate
    // toward zero: 7.9 gives 7 and -7.9 gives -7.
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    return static_cast<LONG>(v);
}

// Advances handed to ExtTextOutW: the format's own table, or an array made for the call.
struct STAdvances {
    // Points either into owned or at a table that belongs to the format, so owned must neither
    // change nor go away before the draw call. Null lets GDI use the font's own widths.
    const int32_t* pData = nullptr;
    std::vector<int32_t> owned;
};

// Text colour and background mode of a DC, restored when the guard goes.
class CTextColourScope {
public:
    // Declare the guard after the CContextDC it uses: destructors run in reverse order, so the
    // colour and mode go back while the DC is still held.
    explicit CTextColourScope(HDC dc) : m_hDc(dc), m_nMode(SetBkMode(dc, TRANSPARENT)) {}
    ~CTextColourScope() {
        // Without the flag, a guard whose SetColour was never called would write the initial 0
        // over the DC's real colour.
        if (m_bColourSet) SetTextColor(m_hDc, m_nColour);
        SetBkMode(m_hDc, m_nMode);
    }
    CTextColourScope(const CTextColourScope&) = delete;
    CTextColourScope& operator=(const CTextColourScope&) = delete;
    void SetColour(COLORREF colour) {
        const COLORREF previous = SetTextColor(m_hDc, colour);
        // Only the first call saves the old colour. A second call would otherwise save the guard's
        // own colour and restore that.
        if (!m_bColourSet) m_nColour = previous;
        m_bColourSet = true;
    }

private:
    HDC m_hDc;
    int m_nMode;
    COLORREF m_nColour = 0;
    bool m_bColourSet = false;
};

}  // namespace

void CDrawContextGdi::SelectFont(CDrawFont* font) {
    // The new reference is taken before the old one is released, so selecting the font that is
    // already current cannot drop its last reference in between.
    if (font != nullptr) font->AddRef();
    // The old font leaves the device context before its reference is given up, as the HFONT
    // belongs to the font object.
    m_fontSelection.Restore();
    if (m_pFont != nullptr) m_pFont->Release();
    m_pFont = font;
    if (font == nullptr) return;
    CContextDC dc(this);
    m_fontSelection.Select(dc.hGet(), font, nDepth());
}

void CDrawContextGdi::DrawTextInRect(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                                     const CIntRect* box) {
    if (font == nullptr || text == nullptr || box == nullptr) return;
    const CTextFormat& fmt = FormatOrDefault(format);
    if (bNeedsLayout(font)) {
        // The layout path takes colour and decoration from a style object instead of DC state, so
        // the font's underline and strike-out are carried over as 0 or 1.
        const ColourValue colour = fmt.GetColour();
        CTextStyle style(&colour);
        style.nUnderline = static_cast<uint8_t>(font->rDesc().nUnderline != 0);
        style.nStrikeOut = static_cast<uint8_t>(font->rDesc().nStrikeOut != 0);
        const CDblRect rect{double(box->x), double(box->y), double(box->width),
                            double(box->height)};
        DrawTextBox(text, font, &style, &fmt, &rect, 1);
        return;
    }
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CFontSelection selection(dc.hGet(), font);
    RECT rect{box->x, box->y, box->x + box->width, box->y + box->height};
    uint32_t flags = 0;
    // GDI centres vertically only for single-line text, so a multi-line block is measured and its
    // top moved by hand. A text 40 high in a box of 100 starts 30 lower; a text taller than the
    // box keeps the box's top.
    if (fmt.nGetMultiLine() != 0 && fmt.nGetVerticalAlign() == 1) {
        SIZE size{0, 0};
        // MeasureTextEx opens its own CContextDC while this one is still held, so the two must be
        // able to nest.
        MeasureTextEx(font, &fmt, box, text, &size, nullptr);
        if (box->height - size.cy > 0) rect.top += (box->height - size.cy) / 2;
        flags = nDrawTextFlags(&fmt, true);
    } else {
        flags = nDrawTextFlags(&fmt, false);
    }
    if (font->rDesc().nItalic != 0 && fmt.nGetHorizontalAlign() == 2) {
        // An italic's last letter leans past its advance.
        SIZE size{0, 0};
        MeasureText(font, text, &size);
        // The right edge moves in by a quarter of the text height, 5 for a height of 20, and
        // clipping is turned off so that the lean may still cross the narrowed edge. MeasureTextEx
        // adds the same quarter to its width.
        rect.right -= size.cy / 4;
        flags |= DT_NOCLIP;
    }
    CTextColourScope colour(dc.hGet());
    const ColourValue value = fmt.GetColour();
    colour.SetColour(nResolveColourFor(&value, this));
    DrawTextW(dc.hGet(), const_cast<WCHAR*>(text), -1, &rect, flags);
}

void CDrawContextGdi::DrawTextAt(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                                 const POINT* origin, const CIntRect* box) {
    if (font == nullptr || text == nullptr || origin == nullptr) return;
    const CTextFormat& fmt = FormatOrDefault(format);
    const bool layout = font->rDesc().dScale != 1.0 || font->rDesc().dLetterSpacing > 0.0;
    // On this path the box alone places the text and the origin is not used.
    if (box != nullptr && ((fmt.nGetMultiLine() != 0 && fmt.nGetWordWrap() != 0) || layout)) {
        DrawTextInRect(font, &fmt, text, box);
        return;
    }
    if (box == nullptr && layout) {
        // The layout needs a box: one large enough for any line from the origin.
        const CIntRect large{origin->x, origin->y, 10000, 10000};
        DrawTextInRect(font, &fmt, text, &large);
        return;
    }
    // Declared at method level because text may point into it until the final ExtTextOutW.
    CXString shortened;
    if (box != nullptr && fmt.nGetEllipsis() != 0) {
        CContextTextHelper helper(this);
        helper.FitWithEllipsis(shortened, font, &fmt, box, text);
        text = shortened.pGetText();
    }
    STAdvances advances;
    // Fetched after the shortening, so that the advances match the characters that are really
    // drawn.
    GetAdvances(font, &fmt, text, &advances.pData, &advances.owned);
    // Alignment 3 goes to the helper only when no explicit advances apply; with them the text is
    // drawn below as one left-aligned line.
    if (advances.pData == nullptr && box != nullptr && fmt.nGetHorizontalAlign() == 3) {
        CContextTextHelper helper(this);
        helper.DrawWrappedText(font, &fmt, text, origin->x, origin->y, box->width, box->height);
        return;
    }
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CFontSelection selection(dc.hGet(), font);
    // The alignment says which point of the text sits on the origin: with TA_RIGHT the text ends
    // at origin->x, with TA_BOTTOM it stands on origin->y. The box plays no part in placing it
    // here.
    UINT align = TA_LEFT;
    if (fmt.nGetHorizontalAlign() == 1) align = TA_CENTER;
    if (fmt.nGetHorizontalAlign() == 2) align = TA_RIGHT;
    if (fmt.nGetVerticalAlign() == 2) align |= TA_BOTTOM;
    const UINT previousAlign = SetTextAlign(dc.hGet(), align);
    CTextColourScope colour(dc.hGet());
    const ColourValue value = fmt.GetColour();
    // For a transparent colour the DC keeps the text colour it already has.
    if (!bIsTransparentColour(&value)) colour.SetColour(nResolveColourFor(&value, this));
    UINT options = 0;
    if (fmt.nGetClip() != 0) options |= ETO_CLIPPED;
    if (fmt.nGetRightToLeft() != 0) options |= ETO_RTLREADING;
    RECT rect{};
    if (box != nullptr) rect = RECT{box->x, box->y, box->x + box->width, box->y + box->height};
    ExtTextOutW(dc.hGet(), origin->x, origin->y, options, box != nullptr ? &rect : nullptr, text,
                static_cast<UINT>(lstrlenW(text)), advances.pData);
    // The alignment has no guard object, so any new early return after SetTextAlign must restore
    // it too.
    SetTextAlign(dc.hGet(), previousAlign);
}

void CDrawContextGdi::GetAdvances(CDrawFont* font, const CTextFormat* format, const WCHAR* text,
                                  const int32_t** out, std::vector<int32_t>* owned) {
    *out = nullptr;
    // The sources are tried in order: widths measured on the reference device, the format's table,
    // then its fixed advance. If none applies, *out stays null. The format must not be null here;
    // DrawTextAt passes its resolved one.
    const int length = lstrlenW(text);
    if (m_pReferenceDcSide != nullptr) {
        HDC dc = m_pReferenceDcSide->hGetDC();
        if (dc != nullptr) {
            CFontSelection selection(dc, font);
            // One entry more than the text has characters, because the placement call below is
            // given the terminating null as well.
            owned->assign(static_cast<size_t>(length) + 1, 0);
            GCP_RESULTSW results{};
            results.lStructSize = 36;
            results.lpDx = owned->data();
            results.nGlyphs = static_cast<UINT>(length + 1);
            // Masking keeps just the kerning bit, so kerning is requested only for a font that
            // reports kerning pairs.
            const DWORD flags = GetFontLanguageInfo(dc) & GCP_USEKERNING;
            const bool placed = bGetCharacterPlacementFixed(dc, text, length + 1, &results, flags);
            // Restored by hand because the destructor would run at the end of the block, after the
            // DC has been released.
            selection.Restore();
            m_pReferenceDcSide->ReleaseDC(dc);
            // A first advance of 0 is treated like a failed call: the array is emptied and the
            // format's own settings are tried next.
            if (placed && (*owned)[0] != 0) {
                *out = owned->data();
                return;
            }
            owned->clear();
        } else {
            m_pReferenceDcSide->ReleaseDC(dc);
        }
    }
    // The table is lent, not copied, so the format must outlive the draw. ExtTextOutW reads one
    // entry per character, so the table must be at least as long as the text.
    if (const int32_t* table = format->pGetAdvances()) {
        *out = table;
        return;
    }
    if (format->nGetFixedAdvance() > 0) {
        // A fixed advance of 12 for "abc" gives four entries of 12, the last one for the
        // terminator.
        owned->assign(static_cast<size_t>(length) + 1, format->nGetFixedAdvance());
        *out = owned->data();
    }
}

void CDrawContextGdi::MeasureText(CDrawFont* font, const WCHAR* text, SIZE* out) {
    if (out == nullptr) return;
    *out = SIZE{0, 0};
    if (font == nullptr || text == nullptr) return;
    if (bNeedsLayout(font)) {
        MeasureThroughLayout(font, CTextFormat(1, 1), text, 10000, 10000, out, nullptr);
        return;
    }
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CFontSelection selection(dc.hGet(), font);
    // GetTextExtentPoint32W measures a single line and ignores line breaks, so text with CR LF
    // goes through DrawTextW. DT_CALCRECT only computes the rectangle, and DT_NOPREFIX counts an
    // ampersand as an ordinary character.
    if (bHasCrLf(text)) {
        RECT rect{0, 0, 10000, 10000};
        const int height =
            DrawTextW(dc.hGet(), const_cast<WCHAR*>(text), -1, &rect, DT_CALCRECT | DT_NOPREFIX);
        *out = SIZE{rect.right - rect.left, height};
        return;
    }
    GetTextExtentPoint32W(dc.hGet(), text, lstrlenW(text), out);
}

void CDrawContextGdi::MeasureThroughLayout(CDrawFont*, const CTextFormat&, const WCHAR*, double,
                                           double, SIZE* out, int32_t* fitted) {
    // Scaled and letter-spaced fonts are measured by the layout engine, which this build does
    // not carry yet: such texts measure empty, as the layouts they would draw through.
    *out = SIZE{0, 0};
    if (fitted != nullptr) *fitted = 0;
}

void CDrawContextGdi::MeasureTextEx(CDrawFont* font, const CTextFormat* format, const CIntRect* box,
                                    const WCHAR* text, SIZE* out, int32_t* fitted) {
    if (out == nullptr) return;
    *out = SIZE{0, 0};
    if (text == nullptr || *text == 0 || font == nullptr) {
        if (fitted != nullptr) *fitted = 0;
        return;
    }
    const CTextFormat& fmt = FormatOrDefault(format);
    const CIntRect area = box != nullptr ? *box : CIntRect();
    if (bNeedsLayout(font)) {
        // Single-line text gets a width of at least 10000 so that the box does not limit it;
        // multi-line text keeps the box's width, where its lines must break.
        const double width = fmt.nGetMultiLine() != 0 ? area.width : std::fmax(area.width, 10000);
        MeasureThroughLayout(font, fmt, text, width, std::fmax(area.height, 10000), out, fitted);
        return;
    }
    CContextDC contextDc(this);
    if (fmt.nGetExpandTabs() != 0) {
        if (contextDc.hGet() == nullptr) return;
        CFontSelection selection(contextDc.hGet(), font);
        // The result packs both sizes into one DWORD, width in the low word and height in the high
        // word: 0x00100064 is 100 wide and 16 high.
        const DWORD extent = GetTabbedTextExtentW(contextDc.hGet(), text, lstrlenW(text),
                                                  fmt.nGetTabStopCount(), fmt.pGetTabStops());
        *out = SIZE{LONG(extent & 0xFFFF), LONG(extent >> 16)};
        return;
    }
    // Tab expansion above leaves the count as it was.
    if (fitted != nullptr) *fitted = 0;
    // Measuring on a memory DC leaves the state of the context's own DC alone. For a null handle
    // GDI makes one compatible with the screen.
    HDC memory = CreateCompatibleDC(contextDc.hGet());
    if (memory == nullptr) return;
    {
        // The inner block ends the font selection before DeleteDC below.
        CFontSelection selection(memory, font);
        RECT rect{area.x, area.y, area.x + area.width, area.y + area.height};
        uint32_t flags = nDrawTextFlags(&fmt, false) & ~static_cast<uint32_t>(DT_VCENTER);
        if (font->rDesc().dAngle != 0.0 && fmt.nGetVerticalAlign() == 2)
            flags &= ~static_cast<uint32_t>(DT_BOTTOM);
        // The 20 is the structure's size in bytes, five fields of four. A tab length of -1 means
        // the usual 8 characters.
        DRAWTEXTPARAMS params{20, fmt.nGetTabLength() == -1 ? 8 : fmt.nGetTabLength(), 0, 0, 0};
        // DT_CALCRECT rewrites rect to the text's extent, which the width and the second pass
        // below rely on; the height comes from the return value.
        const int height =
            DrawTextExW(memory, const_cast<WCHAR*>(text), -1, &rect,
                        flags | DT_CALCRECT | DT_EDITCONTROL | DT_TABSTOP | DT_EXPANDTABS, &params);
        if (fitted != nullptr) {
            // Drawn off the bitmap: only the count of characters drawn is wanted.
            RECT off{-rect.right, -rect.bottom, -rect.left, -rect.top};
            DRAWTEXTPARAMS counted{20, params.iTabLength, 0, 0, 0};
            DrawTextExW(memory, const_cast<WCHAR*>(text), -1, &off,
                        flags | DT_TABSTOP | DT_EXPANDTABS, &counted);
            *fitted = static_cast<int32_t>(counted.uiLengthDrawn);
        }
        double w = rect.right - rect.left;
        double h = height;
        if (font->rDesc().nItalic != 0 && fmt.nGetHorizontalAlign() == 2) w += height / 4;
        // The size becomes that of the upright box around the turned text. 100 by 20 at 30 degrees
        // gives 96.6 by 67.3, cut to 96 by 67. The absolute values make it hold in every quadrant.
        if (font->rDesc().dAngle != 0.0) {
            const double a = font->rDesc().dAngle * std::numbers::pi / 180.0;
            const double c = std::fabs(std::cos(a));
            const double s = std::fabs(std::sin(a));
            // Kept apart from w because the next line still needs the unturned width.
            const double turnedW = w * c + h * s;
            h = w * s + h * c;
            w = turnedW;
        }
        *out = SIZE{nClamp(w), nClamp(h)};
    }
    DeleteDC(memory);
}

void CDrawContextGdi::DrawGlyphIndices(CDrawFont* font, const STGlyphRun* run, const POINT* origin,
                                       const CIntRect* clip) {
    if (font == nullptr || run == nullptr || origin == nullptr || run->pGlyphs == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    CFontSelection selection(dc.hGet(), font);
    // With TA_BASELINE origin->y is the baseline of the glyphs, not their top as in DrawTextAt.
    const UINT previousAlign = SetTextAlign(dc.hGet(), TA_BASELINE);
    CTextColourScope colour(dc.hGet());
    colour.SetColour(nResolveColourFor(&run->colour, this));
    RECT rect{};
    if (clip != nullptr)
        rect = RECT{clip->x, clip->y, clip->x + clip->width, clip->y + clip->height};
    // ETO_GLYPH_INDEX makes GDI read the array as glyph indices of the selected font and skip
    // character mapping; the cast only satisfies the parameter type.
    ExtTextOutW(dc.hGet(), origin->x, origin->y, ETO_GLYPH_INDEX, clip != nullptr ? &rect : nullptr,
                reinterpret_cast<const WCHAR*>(run->pGlyphs), static_cast<UINT>(run->nCount),
                run->pAdvances);
    SetTextAlign(dc.hGet(), previousAlign);
}

void CDrawContextGdi::DrawRunText(CDrawFont* font, const CDrawBrush* brush, const CDblPoint* origin,
                                  const STRunText* run) {
    if (font == nullptr || run == nullptr || origin == nullptr || run->pText == nullptr) return;
    // The run is drawn with a private font built from the caller's description, so the caller's
    // object is never selected. The reference is given back at the end.
    CDrawFont* own = pCreateFont();
    if (own == nullptr) return;
    CFontDesc desc;
    font->GetDesc(&desc);
    own->SetDesc(&desc);
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    std::vector<int32_t> advances(static_cast<size_t>(std::max(run->nCount, 0)), 0);
    // Each advance is the gap to the next caret, rounded up: carets 0, 7.2 and 15 give 8, 8 and 0.
    // The last entry stays 0 since no character follows it, and pCaretX is read only up to index
    // nCount - 1.
    for (int32_t i = 0; i + 1 < run->nCount; ++i)
        advances[size_t(i)] = nClamp(std::ceil(run->pCaretX[i + 1] - run->pCaretX[i]));
    {
        CContextDC dc(this);
        if (dc.hGet() != nullptr) {
            CTextColourScope colour(dc.hGet());
            const ColourValue value = brush != nullptr ? brush->colour : gDefaultColour;
            colour.SetColour(nResolveColourFor(&value, this));
            CFontSelection selection(dc.hGet(), own);
            // Adding 0.5 before floor rounds to the nearest pixel with halves going up, also below
            // zero: 2.5 gives 3 and -2.5 gives -2.
            ExtTextOutW(dc.hGet(), nClamp(std::floor(origin->x + 0.5)),
                        nClamp(std::floor(origin->y + 0.5)), 0, nullptr, run->pText,
                        static_cast<UINT>(run->nCount), advances.data());
        }
    }
    // The block above has already ended the selection and the DC, so the font is no longer in use
    // when its reference goes.
    own->Release();
}

void CDrawContextGdi::GetImageFormatList(CXString* out) {
    if (out != nullptr) GetLibraryFilterTexts(pGetOwner(), *out);
}

void CDrawContextGdi::GetImageExtensionList(CXString* out) {
    if (out != nullptr) GetLibraryExtensionList(pGetOwner(), *out);
}

ITextRun* CDrawContextGdi::pCreateTextRun(CDrawFont* font, const WCHAR* text, int32_t length,
                                          int32_t flags) {
    return CUniscribeTextHelper::pCreateRun(this, font, text, length, flags);
}

void CDrawContextGdi::DrawTextRun(ITextRun* run, const CTextStyle* style, const CDblPoint* origin) {
    if (!run) return;
    // Null means a run of another implementation. It is drawn through a relay object that lives
    // just for that one statement.
    if (CTextRunUniscribe* own = run->pAsUniscribeRun()) {
        CUniscribeTextHelper::DrawRun(this, own, style, origin);
        return;
    }
    CRunTextRelay(run, this).bDraw(style, origin);
}
