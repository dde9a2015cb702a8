/*
 * Measures a string once with GDI+ at creation, then answers size, caret and hit-test queries from
 * the stored numbers and draws with the same string format. pCreate settles the length, constructs
 * the run and calls Measure, which fills m_carets, m_dWidth and m_dHeight; the queries read only
 * these and need no graphics. Draw looks the font up again for the context it is given, while the
 * metrics remain those of the creating context. Without a usable graphics or font the measured
 * values stay 0.
 */
#include "draw/gdiplus/text_run_gdiplus.h"

#include <algorithm>

#include "draw/draw_font.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_colour.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus/gdip_font_maker.h"
#include "draw/gdiplus/gdip_font_source.h"
#include "draw/gdiplus/gdip_graphics.h"
#include "draw/gdiplus/gdip_text_hint_scope.h"
#include "draw/model/dbl_point.h"
#include "draw/model/text_style.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace {

// GdipMeasureString needs a layout rectangle; one far larger than usual text keeps the rectangle
// from limiting the measured box.
constexpr REAL kLayoutExtent = 10000.0f;

// The surface's GDI+ side and the font's GDI+ font on it, for one operation.
struct STRunTarget {
    IDrawSurface* pSurface = nullptr;  // referenced
    ISurfaceGdiPlus* pSide = nullptr;
    GpFont* hFont = nullptr;
    double dPoints = 0.0;

    // Each step needs the one before it, so a null anywhere in the chain or a failed font leaves
    // hFont null. Callers therefore test hFont alone. The font handle is borrowed from its source
    // and is not deleted here.
    STRunTarget(CDrawContextGdiPlus* context, CDrawFont* font) {
        pSurface = context != nullptr ? context->pGetSurface() : nullptr;
        pSide = pSurface != nullptr ? pSurface->pGetGdiPlusSide() : nullptr;
        IGdipFontSource* source = font != nullptr ? pGdipFontSource(font) : nullptr;
        const STGdipFont* made =
            source != nullptr && pSide != nullptr ? source->pGetGdipFont(pSide, &dPoints) : nullptr;
        if (made != nullptr && made->nStatus == 0) hFont = made->hFont;
    }
    ~STRunTarget() {
        if (pSurface != nullptr) pSurface->Release();
    }
    // A copy would release the same surface reference a second time.
    STRunTarget(const STRunTarget&) = delete;
    STRunTarget& operator=(const STRunTarget&) = delete;
};

}  // namespace

CTextRunGdiPlus* CTextRunGdiPlus::pCreate(CDrawContextGdiPlus* context, CDrawFont* font,
                                          const WCHAR* text, int32_t length, int32_t flags) {
    // A null text forces length 0 whatever the caller passed, and negative lengths other than -1
    // are clamped to 0 below. For "abc", -1 gives 3 and -5 gives 0.
    if (text == nullptr) {
        length = 0;
    } else if (length == -1) {
        length = 0;
        while (text[length] != 0)
            ++length;
    }
    auto* run = new CTextRunGdiPlus(font, text, std::max(length, 0), (flags & 1) != 0);
    run->Measure(context);
    return run;
}

CTextRunGdiPlus::CTextRunGdiPlus(CDrawFont* font, const WCHAR* text, int32_t length, bool keepText)
    : m_pFont(font), m_nLength(length) {
    if (m_pFont != nullptr) m_pFont->AddRef();
    // An empty run stores the pointer as it is, even null, because the other methods check
    // m_nLength before they read m_pText.
    if (keepText || length == 0) {
        m_pText = text;
    } else {
        m_ownedText.nAssignN(text, length);
        m_pText = m_ownedText.pGetText();
    }
    // Sized before Measure runs, so a position that cannot be measured answers 0.0 and the vector
    // always matches m_nLength.
    m_carets.assign(static_cast<size_t>(length), 0.0);
}

CTextRunGdiPlus::~CTextRunGdiPlus() {
    if (m_pFormat != nullptr) GdipDeleteStringFormat(m_pFormat);
    if (m_pFont != nullptr) m_pFont->Release();
}

int32_t CTextRunGdiPlus::Release() {
    // The count is kept in a local because the object may be gone after DeleteThis, when m_nRefs
    // can no longer be read.
    const int32_t left = --m_nRefs;
    if (left == 0) DeleteThis();
    return left;
}

GpStringFormat* CTextRunGdiPlus::pGetStringFormat() {
    if (m_pFormat != nullptr) return m_pFormat;
    // GDI+ hands out a shared generic format, so it is cloned before being changed and only the
    // clone is deleted by the destructor.
    GpStringFormat* generic = nullptr;
    if (GdipStringFormatGetGenericTypographic(&generic) != Ok ||
        GdipCloneStringFormat(generic, &m_pFormat) != Ok)
        return nullptr;
    GdipSetStringFormatAlign(m_pFormat, StringAlignmentNear);
    // The existing flags are read and extended, so the typographic format keeps its own. Without
    // trailing spaces measured, the prefix "a " would be as wide as "a" and the caret after the
    // space would be misplaced.
    INT flags = 0;
    GdipGetStringFormatFlags(m_pFormat, &flags);
    GdipSetStringFormatFlags(
        m_pFormat, flags | StringFormatFlagsMeasureTrailingSpaces | StringFormatFlagsNoWrap);
    return m_pFormat;
}

double CTextRunGdiPlus::dSpacing() const {
    // Converts points to pixels at 96 per inch: a spacing of 3 points becomes 4 pixels.
    const double spacing = m_pFont != nullptr ? m_pFont->rDesc().dLetterSpacing / 72.0 * 96.0 : 0;
    return spacing > 0 ? spacing : 0.0;
}

void CTextRunGdiPlus::Measure(CDrawContextGdiPlus* context) {
    STRunTarget target(context, m_pFont);
    CGraphicsHolder* holder = context != nullptr ? context->pGetGraphics() : nullptr;
    GpGraphics* graphics = holder != nullptr ? pGraphicsOf(*holder) : nullptr;
    if (graphics != nullptr && target.hFont != nullptr) {
        GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
        GdipSetTextRenderingHint(graphics, TextRenderingHintSystemDefault);
        const GpRectF layout{0, 0, kLayoutExtent, kLayoutExtent};
        GpStringFormat* format = pGetStringFormat();
        GpRectF box{};
        // Slot i takes the width of the first i characters, which is the left edge of character i.
        // For "abc" the slots hold the widths of "", "a" and "ab", and the full width goes to
        // m_dWidth. Measuring whole prefixes rather than single characters keeps GDI+'s own
        // placement between neighbours.
        for (int32_t i = 0; i < m_nLength; ++i) {
            if (GdipMeasureString(graphics, m_pText, i, target.hFont, &layout, format, &box,
                                  nullptr, nullptr) == Ok)
                m_carets[size_t(i)] = box.Width;
        }
        if (m_nLength > 0 && GdipMeasureString(graphics, m_pText, m_nLength, target.hFont, &layout,
                                               format, &box, nullptr, nullptr) == Ok) {
            m_dWidth = box.Width;
            m_dHeight = box.Height;
        }
        // Sets fixed default modes; the modes in force before the measurement are not saved.
        GdipSetSmoothingMode(graphics, SmoothingModeDefault);
        GdipSetTextRenderingHint(graphics, TextRenderingHintSystemDefault);
    }
    // Each caret moves by one spacing for every character before it. With spacing 4, carets 0, 10,
    // 20 and width 30 become 0, 14, 28 and 42: the width also counts the gap after the last
    // character. An empty run becomes one spacing wide.
    if (const double spacing = dSpacing(); spacing > 0) {
        for (size_t j = 1; j < m_carets.size(); ++j)
            m_carets[j] += double(j) * spacing;
        m_dWidth += std::max(m_nLength, 1) * spacing;
    }
}

void CTextRunGdiPlus::GetSize(double out[2]) {
    if (out == nullptr) return;
    out[0] = m_dWidth;
    out[1] = m_dHeight;
}

double CTextRunGdiPlus::CharToX(int32_t index) {
    // The index equal to the length is refused too; the end of the text is the width from GetSize.
    if (index < 0 || static_cast<size_t>(index) >= m_carets.size()) return -1.0;
    return m_carets[size_t(index)];
}

int32_t CTextRunGdiPlus::nXToChar(double x, int32_t* trailing) {
    if (trailing != nullptr) *trailing = 0;
    // Cells are half-open, from one caret up to the next, and the last ends at m_dWidth. With
    // carets 0, 10, 24 and width 30, x = 18 falls in cell 1, past its middle 17, so the answer is
    // 1 with trailing 1; x = 30 gives -1.
    for (size_t i = 0; i < m_carets.size(); ++i) {
        const double left = m_carets[i];
        const double right = i + 1 < m_carets.size() ? m_carets[i + 1] : m_dWidth;
        if (x < left || x >= right) continue;
        if (trailing != nullptr) *trailing = x >= (left + right) / 2 ? 1 : 0;
        return static_cast<int32_t>(i);
    }
    return -1;
}

void CTextRunGdiPlus::GetText(CXString& out) {
    out.Empty();
    if (m_nLength > 0) out.nAssignN(m_pText, m_nLength);
}

void CTextRunGdiPlus::Draw(CDrawContextGdiPlus* context, const CTextStyle* style,
                           const CDblPoint* origin) {
    if (context == nullptr || origin == nullptr || m_nLength == 0) return;
    // Lives until the method returns, so it spans every draw call below.
    CGdipTextHintScope scope(context);
    CGraphicsHolder* holder = context->pGetGraphics();
    STRunTarget target(context, m_pFont);
    if (holder == nullptr || target.hFont == nullptr) return;
    GpGraphics* graphics = pGraphicsOf(*holder);
    double y = origin->y;
    GpFontFamily* family = nullptr;
    INT fontStyle = 0;
    // GDI+ places text by the top of its cell while the origin is the baseline, so the ascent is
    // taken off y. Ascent and em height are in design units: 1800 of 2000 at 12 points is 10.8
    // points or 14.4 pixels, so a baseline at 100 starts at 85.6. If a query fails, y stays at the
    // origin.
    if (GdipGetFamily(target.hFont, &family) == Ok) {
        UINT16 ascent = 0, em = 0;
        if (GdipGetFontStyle(target.hFont, &fontStyle) == Ok &&
            GdipGetCellAscent(family, fontStyle, &ascent) == Ok &&
            GdipGetEmHeight(family, fontStyle, &em) == Ok && em != 0)
            y -= ascent * target.dPoints / em * 96.0 / 72.0;
    }
    // Every colour that resolves to none, not only the two transparent codes, draws nothing.
    const ColourValue colour = style != nullptr ? style->brush.colour : gDefaultColour;
    // Without a style the text is drawn opaque in the default colour.
    const uint8_t alpha = style != nullptr ? style->brush.nAlpha : 255;
    GpSolidFill* brush = nullptr;
    if (GdipCreateSolidFill(nGdipFillColour(colour, alpha), &brush) == Ok) {
        GpStringFormat* format = pGetStringFormat();
        // GDI+ draws a string without extra spacing, so a spaced run is drawn one character at a
        // time at the carets Measure already widened. The rectangles have zero width and height,
        // which GDI+ takes as no limit.
        if (dSpacing() > 0) {
            for (int32_t i = 0; i < m_nLength; ++i) {
                const GpRectF at{static_cast<REAL>(origin->x + m_carets[size_t(i)]),
                                 static_cast<REAL>(y), 0, 0};
                bKeepStatus(*holder, GdipDrawString(graphics, m_pText + i, 1, target.hFont, &at,
                                                    format, brush));
            }
        } else {
            const GpRectF at{static_cast<REAL>(origin->x), static_cast<REAL>(y), 0, 0};
            bKeepStatus(*holder, GdipDrawString(graphics, m_pText, m_nLength, target.hFont, &at,
                                                format, brush));
        }
        GdipDeleteBrush(brush);
    }
    // GdipGetFamily gives the caller a family object of its own, to be deleted even when no brush
    // could be made.
    if (family != nullptr) GdipDeleteFontFamily(family);
}
