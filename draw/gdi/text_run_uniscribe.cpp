/*
 * Shapes, measures and draws text with Uniscribe. pCreateRun picks one of two forms: without
 * letter spacing a whole-string analysis, with it an item layout whose advances can be widened;
 * the run's methods then use whichever form is present. DrawRun reuses the analysis only on the
 * device context it was shaped on, and otherwise makes a temporary one from the run's text and
 * font. The lower part chooses fallback faces by script for the item layout.
 */
#include "draw/gdi/text_run_uniscribe.h"

#include <cmath>
#include <string>

#include "draw/colour_for_context.h"
#include "draw/draw_font.h"
#include "draw/gdi/context_dc.h"
#include "draw/gdi/font_selection.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/model/dbl_point.h"
#include "draw/model/text_style.h"
#include "draw/text_layout.h"
#include "draw/text_run_empty.h"
#include "foundation/text_helpers.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"

// Takes over the analysis and the item layout, and adds its own reference to the font. With
// keepText the run only points at the caller's characters; otherwise it copies them and redirects
// the pointer to the copy, which lives as long as the run.
CTextRunUniscribe::CTextRunUniscribe(SCRIPT_STRING_ANALYSIS analysis,
                                     std::unique_ptr<CUniscribeItemLayout> itemLayout,
                                     CDrawFont* font, const WCHAR* text, int32_t length, HDC dc,
                                     bool keepText)
    : m_analysis(analysis),
      m_pItemLayout(std::move(itemLayout)),
      m_pFont(font),
      m_nLength(length),
      m_hDC(dc),
      m_pText(text) {
    if (m_pFont) m_pFont->AddRef();
    if (!keepText) {
        m_ownedText.nAssignN(text, length);
        m_pText = m_ownedText.pGetText();
    }
}

CTextRunUniscribe::~CTextRunUniscribe() {
    if (m_analysis) ScriptStringFree(&m_analysis);
    if (m_pFont) m_pFont->Release();
}

int32_t CTextRunUniscribe::Release() {
    // The count goes into a local because the object no longer exists once DeleteThis returns.
    const int32_t left = --m_nRefs;
    if (left == 0) DeleteThis();
    return left;
}

void CTextRunUniscribe::GetSize(double out[2]) {
    if (m_pItemLayout) {
        int32_t width = 0, height = 0;
        m_pItemLayout->GetSize(&width, &height);
        out[0] = width;
        out[1] = height;
        return;
    }
    // The size pointer refers to memory inside the analysis, so it is read at once and not kept; a
    // null pointer gives a size of 0 by 0.
    const SIZE* size = ScriptString_pSize(m_analysis);
    out[0] = size ? size->cx : 0.0;
    out[1] = size ? size->cy : 0.0;
}

// Returns the leading edge of the character, or -1 when the run has neither form or the query
// fails.
double CTextRunUniscribe::CharToX(int32_t index) {
    int32_t x = 0;
    if (m_analysis) return ScriptStringCPtoX(m_analysis, index, FALSE, &x) == S_OK ? x : -1.0;
    if (m_pItemLayout) return m_pItemLayout->bCaretX(index, false, &x) ? x : -1.0;
    return -1.0;
}

int32_t CTextRunUniscribe::nXToChar(double x, int32_t* trailing) {
    if (trailing) *trailing = 0;
    // Only the whole-string form can map a position to a character; a letter-spaced run answers
    // -1.
    if (!m_analysis) return -1;
    int cp = -1, isTrailing = 0;
    if (ScriptStringXtoCP(m_analysis, static_cast<int>(std::floor(x + 0.5)), &cp, &isTrailing) !=
        S_OK)
        return -1;
    // A position beside the text can yield an index outside 0 to length - 1. That counts as no
    // hit, and trailing keeps the 0 set at the start.
    if (cp < 0 || cp >= m_nLength) return -1;
    if (trailing) *trailing = isTrailing;
    return cp;
}

void CTextRunUniscribe::GetText(CXString& out) {
    out.Empty();
    if (m_nLength > 0) out.nAssignN(m_pText, m_nLength);
}

namespace {

SCRIPT_STRING_ANALYSIS AnalyseOn(HDC dc, const WCHAR* text, int32_t length) {
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    // Room for more glyphs than characters, with a fixed margin for short strings: 10 characters
    // give 15 + 16 = 31.
    const int glyphs = static_cast<int>(length * 1.5) + 16;
    if (ScriptStringAnalyse(dc, text, length, glyphs, -1, SSA_GLYPHS | SSA_FALLBACK, 10000, nullptr,
                            nullptr, nullptr, nullptr, nullptr, &analysis) != S_OK)
        return nullptr;
    return analysis;
}

}  // namespace

// A negative length means the text is null-terminated and is counted here. If shaping fails, a run
// is still returned, with neither form set; it measures 0 by 0 and DrawRun skips it.
ITextRun* CUniscribeTextHelper::pCreateRun(const CDrawContextGdi* context, CDrawFont* font,
                                           const WCHAR* text, int32_t length, int32_t flags) {
    if (length < 0) length = text ? static_cast<int32_t>(std::char_traits<WCHAR>::length(text)) : 0;
    if (!text || length == 0) return CTextRunEmpty::pCreate(font);
    CContextDC dc(context);
    // Declared after the device context holder, so it is destroyed first and the font selection
    // ends while the holder still exists.
    CFontSelection selection(dc.hGet(), font);
    const double spacing = font ? font->rDesc().dLetterSpacing : 0.0;
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    std::unique_ptr<CUniscribeItemLayout> items;
    if (spacing == 0.0) {
        analysis = dc.hGet() ? AnalyseOn(dc.hGet(), text, length) : nullptr;
    } else {
        items = CUniscribeItemLayout::pBuild(dc.hGet(), text, length, font);
        // Whole units of the DC, unlike the GDI+ run's points.
        if (items) items->AddLetterSpacing(static_cast<int32_t>(std::trunc(spacing)));
    }
    return new CTextRunUniscribe(analysis, std::move(items), font, text, length, dc.hGet(),
                                 (flags & 1) != 0);
}

void CUniscribeTextHelper::DrawRun(const CDrawContextGdi* context, CTextRunUniscribe* run,
                                   const CTextStyle* style, const CDblPoint* origin) {
    if (!run || !origin || (!run->pGetStringAnalysis() && !run->pGetItemLayout())) return;
    CContextDC dc(context);
    if (!dc.hGet()) return;
    CFontSelection selection(dc.hGet(), run->pGetFont());
    const ColourValue colour = style ? style->brush.GetColour() : ColourValue(0);
    // The old colour, background mode and alignment are kept because the device context may be
    // used by others; they are put back at the end.
    const COLORREF previousColour =
        SetTextColor(dc.hGet(), nResolveColourFor(&colour, const_cast<CDrawContextGdi*>(context)));
    const int previousMode = SetBkMode(dc.hGet(), TRANSPARENT);
    const UINT previousAlign = SetTextAlign(dc.hGet(), TA_BASELINE | TA_LEFT);
    // Adding 0.5 and taking the floor rounds halves upwards for both signs: 2.5 becomes 3 and -2.5
    // becomes -2.
    const int x = static_cast<int>(std::floor(origin->x + 0.5));
    const int y = static_cast<int>(std::floor(origin->y + 0.5));
    SCRIPT_STRING_ANALYSIS analysis =
        static_cast<SCRIPT_STRING_ANALYSIS>(run->pGetStringAnalysis());
    if (run->pGetItemLayout()) run->pGetItemLayout()->Draw(dc.hGet(), x, y);
    // Another DC may have another mapping or font: the text is analysed again for this call.
    SCRIPT_STRING_ANALYSIS fresh = nullptr;
    if (analysis && dc.hGet() != run->hGetShapedDC()) {
        fresh = AnalyseOn(dc.hGet(), run->pGetTextPointer(), run->nGetLength());
        analysis = fresh;
    }
    if (analysis) ScriptStringOut(analysis, x, y, ETO_OPAQUE, nullptr, 0, 0, FALSE);
    // Only the temporary analysis is freed here; the run's own one stays with the run until its
    // destructor.
    if (fresh) ScriptStringFree(&fresh);
    SetTextAlign(dc.hGet(), previousAlign);
    SetBkMode(dc.hGet(), previousMode);
    SetTextColor(dc.hGet(), previousColour);
}

namespace {

struct STFallbackFaces {
    int32_t nScript;
    const WCHAR* const* pFaces;
    int32_t nCount;
};

// The array length is deduced from the argument, so the count in an entry cannot drift from its
// list when faces are added.
template <size_t N>
constexpr STFallbackFaces Faces(int32_t script, const WCHAR* const (&faces)[N]) {
    return {script, faces, static_cast<int32_t>(N)};
}

constexpr const WCHAR* kTahoma[] = {u"tahoma"};
constexpr const WCHAR* kSylfaen[] = {u"sylfaen"};
constexpr const WCHAR* kVrinda[] = {u"vrinda"};
constexpr const WCHAR* kCherokee[] = {u"plantagenet cherokee"};
constexpr const WCHAR* kTimes[] = {u"times new roman"};
constexpr const WCHAR* kMangal[] = {u"mangal"};
constexpr const WCHAR* kShruti[] = {u"shruti"};
constexpr const WCHAR* kRaavi[] = {u"raavi"};
constexpr const WCHAR* kSimSun[] = {u"simsun"};
constexpr const WCHAR* kGulim[] = {u"gulim"};
constexpr const WCHAR* kDavid[] = {u"david"};
constexpr const WCHAR* kGothic[] = {u"ms pgothic"};
constexpr const WCHAR* kTunga[] = {u"tunga"};
constexpr const WCHAR* kMongolian[] = {u"mongolian balti"};
constexpr const WCHAR* kLatha[] = {u"latha"};
constexpr const WCHAR* kGautami[] = {u"gautami"};
constexpr const WCHAR* kMvBoli[] = {u"mv boli"};
constexpr const WCHAR* kEuphemia[] = {u"euphemia"};
constexpr const WCHAR* kMingLiu[] = {u"pmingliu"};
constexpr const WCHAR* kEthiopic[] = {u"Nyala", u"Abyssinica SIL", u"Ethiopia Jiret",
                                      u"Visual Geez Unicode", u"GF Zemen Unicode"};
constexpr const WCHAR* kKhmer[] = {u"Khmer OS", u"MoolBoran", u"DaunPenh", u"Code2000"};
constexpr const WCHAR* kLao[] = {u"DokChampa", u"Saysettha OT", u"Phetsarath OT", u"Code2000"};
constexpr const WCHAR* kMalayalam[] = {u"AnjaliOldLipi", u"Lohit Malayalam", u"Kartika",
                                       u"Rachana"};
constexpr const WCHAR* kMyanmar[] = {u"Padauk", u"Parabaik", u"Myanmar3", u"Code2000"};
constexpr const WCHAR* kOriya[] = {u"Kalinga", u"ori1Uni", u"Lohit Oriya"};
constexpr const WCHAR* kSinhala[] = {u"Iskoola Pota", u"AksharUnicode"};
constexpr const WCHAR* kSyriac[] = {u"Estrangelo Edessa", u"Estrangelo Nisibin", u"Code2000"};
constexpr const WCHAR* kTibetan[] = {u"Microsoft Himalaya", u"Jomolhari", u"Tibetan Machine Uni"};
constexpr const WCHAR* kYi[] = {u"Microsoft Yi Balti", u"Nuosu SIL", u"Code2000"};
constexpr const WCHAR* kOther[] = {u"lucida sans unicode"};

// Searched from the start by script code, and the first match decides, so a second entry for the
// same script would never be reached. Several scripts may share one list.
constexpr STFallbackFaces kFallbacks[] = {
    Faces(2, kTahoma),     Faces(38, kTahoma),    Faces(3, kSylfaen),   Faces(12, kSylfaen),
    Faces(4, kVrinda),     Faces(6, kCherokee),   Faces(8, kTimes),     Faces(14, kTimes),
    Faces(25, kTimes),     Faces(10, kMangal),    Faces(15, kShruti),   Faces(16, kRaavi),
    Faces(17, kSimSun),    Faces(73, kSimSun),    Faces(18, kGulim),    Faces(19, kDavid),
    Faces(20, kGothic),    Faces(22, kGothic),    Faces(54, kGothic),   Faces(21, kTunga),
    Faces(27, kMongolian), Faces(35, kLatha),     Faces(36, kGautami),  Faces(37, kMvBoli),
    Faces(40, kEuphemia),  Faces(74, kMingLiu),   Faces(11, kEthiopic), Faces(23, kKhmer),
    Faces(24, kLao),       Faces(26, kMalayalam), Faces(28, kMyanmar),  Faces(31, kOriya),
    Faces(33, kSinhala),   Faces(34, kSyriac),    Faces(39, kTibetan),  Faces(41, kYi),
};

}  // namespace

// Callers count the index up until null comes back. Script 11 has five faces, so index 4 gives the
// last and index 5 gives null; a script missing from the table has one general face at index 0.
const WCHAR* GetFallbackFontName(int32_t script, int32_t index) {
    if (index < 0) return nullptr;
    for (const STFallbackFaces& entry : kFallbacks)
        if (entry.nScript == script) return index < entry.nCount ? entry.pFaces[index] : nullptr;
    return index == 0 ? kOther[0] : nullptr;
}

int32_t nGetTextScript(const WCHAR* text, int32_t length) {
    if (!text) return 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint32_t c = nCodePointAt(text, length, i);
        // A code point from 0x10000 up takes two UTF-16 units, so the second one is stepped over
        // and not looked up by itself.
        if (c >= 0x10000) ++i;
        const int32_t script = nGetLayoutScriptCode(c);
        if (script == -1) return 0;  // no component
        if (script != 0) return script;
    }
    return 0;
}
