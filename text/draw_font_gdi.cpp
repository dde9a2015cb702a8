/*
 * Implements a font that draws through GDI and, on request, supplies a matching GDI+ font. The
 * description in m_desc and the scale fields drive everything: they become a LOGFONTW for the
 * HFONT, and a size in points for the GDI+ holder. Both are made on first use and kept, together
 * with the selected face name, until ResetCaches drops them, which has to happen when the
 * description changes. The queries borrow a DC from a surface, the screen or memory, select the
 * HFONT for their duration and restore the DC afterwards. Font metrics come from GDI+ design units
 * for bitmap targets and otherwise from GDI.
 */
#include "text/draw_font_gdi.h"

#include <cmath>
#include <memory>
#include <string>

#include "draw/draw_context.h"
#include "draw/gdi/character_placement.h"
#include "draw/gdiplus/gdip_font_maker.h"
#include "draw/surface_dc_scope.h"
#include "foundation/mem_block.h"
#include "foundation/proc_as.h"
#include "foundation/text_helpers.h"
#include "foundation/wide_case.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_glyph_data.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/kernel.h"
#include "platform/win32/logfont.h"
#include "platform/win32/mul_div.h"
#include "platform/win32/user.h"
#include "text/gdip_font_holder.h"

namespace {

CDrawFont* pMakeGdiFont(CImageLibrary* owner) {
    // Allocation failure yields null instead of an exception, so the caller has to test the
    // result.
    return new (std::nothrow) CDrawFontGDI(owner);
}

using GetDpiForWindowProc = UINT(WINAPI*)(HWND);

// Looked up once: older systems have no such call.
GetDpiForWindowProc pGetDpiForWindow() {
    // A null result is remembered as well, so nGetDeviceDpi falls through to GetDeviceCaps without
    // repeating the lookup. The library is not freed, which keeps the stored address valid.
    static const GetDpiForWindowProc proc = []() -> GetDpiForWindowProc {
        HMODULE user32 = LoadLibraryW(u"user32.dll");
        if (user32 == nullptr) return nullptr;
        return ProcAs<GetDpiForWindowProc>(GetProcAddress(user32, "GetDpiForWindow"));
    }();
    return proc;
}

// A memory DC for the length of one query.
class CMemoryDC {
public:
    // A null argument makes the DC compatible with the screen. It belongs to no window, so
    // WindowFromDC gives null for it and nGetDeviceDpi reads its device caps instead.
    CMemoryDC() : m_hDc(CreateCompatibleDC(nullptr)) {}
    ~CMemoryDC() {
        if (m_hDc != nullptr) DeleteDC(m_hDc);
    }
    // A copy would delete the same DC a second time.
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;
    HDC hGet() const { return m_hDc; }

private:
    HDC m_hDc;
};

// The screen's DC for the length of one query.
class CScreenDC {
public:
    CScreenDC() : m_hDc(GetDC(nullptr)) {}
    ~CScreenDC() {
        // A DC from GetDC goes back through ReleaseDC, whereas one from CreateCompatibleDC, as in
        // CMemoryDC, is ended by DeleteDC.
        if (m_hDc != nullptr) ::ReleaseDC(nullptr, m_hDc);
    }
    CScreenDC(const CScreenDC&) = delete;
    CScreenDC& operator=(const CScreenDC&) = delete;
    HDC hGet() const { return m_hDc; }

private:
    HDC m_hDc;
};

// A font selected into a DC for one query.
class CSelected {
public:
    CSelected(HDC dc, HFONT font) : m_hDc(dc), m_hPrevious(SelectObject(dc, font)) {}
    // Has to run before the DC is released and before the font is deleted. Declaring the CSelected
    // after its DC object gives that order, since locals are destroyed in reverse.
    ~CSelected() { SelectObject(m_hDc, m_hPrevious); }
    CSelected(const CSelected&) = delete;
    CSelected& operator=(const CSelected&) = delete;

private:
    HDC m_hDc;
    HGDIOBJ m_hPrevious;
};

}  // namespace

// Named for the linker (qx_text's link options keep this unit in every binary that links the
// text layer, so the engine's contexts make fonts whenever the layer is there).
extern "C" const bool gbGdiFontMakerRegistered;
// The comma expression performs the registration as a side effect of initialising the constant
// during start-up, then yields true.
extern "C" const bool gbGdiFontMakerRegistered = (RegisterGdiFontMaker(&pMakeGdiFont), true);

CDrawFontGDI::~CDrawFontGDI() {
    ResetCaches();
}

void CDrawFontGDI::SetFromLogFont(const LOGFONTW* logFont) {
    // The HFONT, the GDI+ holder and the face name were all derived from the old description, so
    // they go before it is replaced.
    ResetCaches();
    CDrawFont::SetFromLogFont(logFont);
}

void CDrawFontGDI::ApplyDefaultGuiFont() {
    // Either a size or a face name marks the description as set; the default fills in just when
    // both are absent.
    if (m_desc.dSize != 0.0 || m_desc.sFaceName.nGetLength() != 0) return;
    LOGFONTW logFont{};
    if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont) == 0) return;
    CScreenDC screen;
    const int dpi = GetDeviceCaps(screen.hGet(), LOGPIXELSY);
    // The stock font's height is in pixels at the screen's resolution, while the description is
    // kept at 96 dpi. At 144 dpi a height of -18 becomes -18 * 96 / 144 = -12.
    if (dpi > 96) logFont.lfHeight = MulDiv(logFont.lfHeight, 96, dpi);
    SetFromLogFont(&logFont);
}

int32_t CDrawFontGDI::nGetDeviceDpi(HDC dc) const {
    // An override of -1 means none is set. Any other value wins over the window and the device.
    if (m_nDpiOverride != -1) return m_nDpiOverride;
    if (GetDpiForWindowProc proc = pGetDpiForWindow()) {
        // A null or memory DC has no window, so the call returns 0 and the device caps below
        // decide.
        const UINT dpi = proc(WindowFromDC(dc));
        if (dpi != 0) return static_cast<int32_t>(dpi);
    }
    if (dc != nullptr) return GetDeviceCaps(dc, LOGPIXELSY);
    // Without a DC the sizes are those of the screen.
    CScreenDC screen;
    return GetDeviceCaps(screen.hGet(), LOGPIXELSY);
}

// Gives the unrounded height for a LOGFONT. Points and pixels come out negative, which GDI reads
// as the em height rather than the cell height: 12 points at 96 dpi with scale 1 give -(96 * 12 /
// 72) = -16, and 16 pixels at 144 dpi give -24. GetMetrics also needs the fraction that
// GetLogFontForDC cuts off.
double CDrawFontGDI::dLogFontHeight(int32_t dpi) const {
    const double s = m_desc.dSize;
    const double k = m_dFontScale;
    const double w = m_dExplicitUnitSize > 0.0 ? m_dExplicitUnitSize : 1.0;  // the unit base
    switch (m_desc.nSizeUnit) {
        case CFontDesc::kUnitPoints:
            return -(k * dpi * s / 72);
        case CFontDesc::kUnitPixels:
            return -(k * dpi * s / 96);
        default:
            // Logical sizes keep their sign and ignore the dpi argument; just an override scales
            // them. Size -12 with an override of 144 gives -18.
            return s * w * (m_nDpiOverride != -1 ? m_nDpiOverride / 96.0 : 1.0) * k;
    }
}

void CDrawFontGDI::GetLogFontForDC(LOGFONTW* out, HDC dc) {
    if (out == nullptr) return;
    ApplyDefaultGuiFont();
    // Fills the whole structure, including a height, so the DC-dependent height has to be written
    // after it.
    m_desc.ToLogFont(out);
    const double height = std::trunc(dLogFontHeight(nGetDeviceDpi(dc)));
    // Converting a double outside LONG's range is undefined, so such a height, or a NaN, becomes
    // 0, which asks GDI for its default height.
    out->lfHeight = (height > -2147483648.0 && height < 2147483648.0) ? LONG(height) : 0;
}

void CDrawFontGDI::GetLogFont(LOGFONTW* out) {
    // With no DC the height follows the override or, failing that, the screen's dpi.
    GetLogFontForDC(out, nullptr);
}

// The first call fixes the height and width from its DC; later calls return the same handle
// whatever DC they pass, until ResetCaches. The object keeps ownership, so callers must not delete
// the handle or hold it past a reset.
HFONT CDrawFontGDI::hGetFont(HDC dc) {
    if (m_hFont != nullptr) return m_hFont;
    LOGFONTW logFont{};
    GetLogFontForDC(&logFont, dc);
    // A width factor is relative to the font's natural average width, which is known only once a
    // font of the right height has been made and measured. Without a DC there is nothing to
    // measure with, and the width stays as the description gave it.
    if (m_desc.dWidthFactor > 0.0 && dc != nullptr) {
        HFONT plain = CreateFontIndirectW(&logFont);
        TEXTMETRICW metrics{};
        bool measured = false;
        {
            // The inner scope puts the old font back before DeleteObject, because a font must not
            // be deleted while selected into a DC.
            CSelected selected(dc, plain);
            measured = GetTextMetricsW(dc, &metrics) != FALSE;
        }
        DeleteObject(plain);
        if (measured) {
            // Rounds to the nearest whole unit: an average of 7 with factor 1.5 is 10.5 and
            // becomes 11. The floor of 1 below matters because lfWidth 0 would tell GDI to choose
            // the width itself.
            const double width = std::floor(metrics.tmAveCharWidth * m_desc.dWidthFactor + 0.5);
            logFont.lfWidth = width > 1.0 ? LONG(std::fmin(width, 2147483647.0)) : 1;
        }
    }
    m_hFont = CreateFontIndirectW(&logFont);
    return m_hFont;
}

// Reports the face GDI really selected, which differs from the requested one when that font is not
// installed. If no DC or font can be had, the empty name is remembered too, until ResetCaches.
const WCHAR* CDrawFontGDI::pGetFaceName() {
    if (!m_bSelectedFaceKnown) {
        CMemoryDC memory;
        HFONT font = hGetFont(memory.hGet());
        WCHAR face[LF_FACESIZE] = {};
        if (memory.hGet() != nullptr && font != nullptr) {
            CSelected selected(memory.hGet(), font);
            GetTextFaceW(memory.hGet(), LF_FACESIZE, face);
        }
        m_sSelectedFace = face;
        m_bSelectedFaceKnown = true;
    }
    return m_sSelectedFace.pGetText();
}

// Appends the font's data to whatever the block already holds. Table 0 at offset 0 stands for the
// entire file, and the first call, with no buffer, just asks for its size.
bool CDrawFontGDI::bGetFontFileData(CMemBlock* out) {
    if (out == nullptr) return false;
    CMemoryDC memory;
    HFONT font = hGetFont(memory.hGet());
    if (memory.hGet() == nullptr || font == nullptr) return false;
    CSelected selected(memory.hGet(), font);
    const DWORD size = GetFontData(memory.hGet(), 0, 0, nullptr, 0);
    // The last test keeps the old size plus the new within a positive int32_t, so the sum passed
    // to Resize cannot overflow.
    if (size == GDI_ERROR || size == 0 || size > 0x7FFFFFFF - DWORD(out->nGetSize())) return false;
    const int32_t start = out->nGetSize();
    if (!out->Resize(start + int32_t(size))) return false;
    const DWORD read =
        GetFontData(memory.hGet(), 0, 0, static_cast<uint8_t*>(out->pGetData()) + start, size);
    return read != GDI_ERROR && read > 0;
}

void CDrawFontGDI::GetCharExtent(IDrawContext* context, int32_t character, int32_t code,
                                 STCharExtent* out) {
    if (out == nullptr || context == nullptr) return;
    CSurfaceDcScope dc(context);
    if (dc.hGet() == nullptr) return;
    CSelected selected(dc.hGet(), hGetFont(dc.hGet()));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.hGet(), &metrics);
    out->nCharacter = character;
    // Existence is judged by the font's first-to-last character range. Outside it the size in out
    // is left untouched, so callers should look at nExists first.
    if (character < metrics.tmFirstChar || character > metrics.tmLastChar) {
        out->nExists = 0;
        return;
    }
    out->nExists = 1;
    if (code == kCharExtentWide) {
        const WCHAR unit = static_cast<WCHAR>(character);
        GetTextExtentPoint32W(dc.hGet(), &unit, 1, &out->size);
    } else {
        // For other codes the character is cut to a single byte and measured through the ANSI
        // call.
        const char byte = static_cast<char>(character);
        GetTextExtentPoint32A(dc.hGet(), &byte, 1, &out->size);
    }
}

bool CDrawFontGDI::bGetGlyphIndices(IDrawContext* context, const WCHAR* text, WORD* out,
                                    int32_t count) {
    if (text == nullptr || out == nullptr) return false;
    // Shared by the screen and the surface paths, so the DC's owner outlives the selection made
    // inside.
    auto indices = [&](HDC dc) {
        CSelected selected(dc, hGetFont(dc));
        // A count below 1 means the text is null-terminated and is measured here; out must then
        // have room for its full length. Characters the font lacks are marked with 0xFFFF.
        const int n = count < 1 ? lstrlenW(text) : count;
        return GetGlyphIndicesW(dc, text, n, out, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
    };
    if (context == nullptr) {
        CScreenDC screen;
        return screen.hGet() != nullptr && indices(screen.hGet());
    }
    CSurfaceDcScope dc(context);
    return dc.hGet() != nullptr && indices(dc.hGet());
}

bool CDrawFontGDI::bGetGlyphMetrics(IDrawContext* context, uint32_t glyph, RECT* box,
                                    POINT* advance) {
    auto metrics = [&](HDC dc) {
        CSelected selected(dc, hGetFont(dc));
        GLYPHMETRICS gm{};
        // GetGlyphOutlineW requires a transform; each FIXED is written fraction first, so {0, 1}
        // is 1.0 and the matrix is the identity.
        const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        if (GetGlyphOutlineW(dc, glyph, GGO_METRICS | GGO_GLYPH_INDEX, &gm, 0, nullptr,
                             &identity) == GDI_ERROR) {
            return false;
        }
        // GDI measures the glyph's origin upward from the baseline, so y is negated for a downward
        // axis. The last two members carry the black box's width and height, not its right and
        // bottom edges.
        if (box != nullptr)
            *box = RECT{gm.gmptGlyphOrigin.x, -gm.gmptGlyphOrigin.y, LONG(gm.gmBlackBoxX),
                        LONG(gm.gmBlackBoxY)};
        if (advance != nullptr) *advance = POINT{gm.gmCellIncX, gm.gmCellIncY};
        return true;
    };
    if (context == nullptr) {
        CScreenDC screen;
        return screen.hGet() != nullptr && metrics(screen.hGet());
    }
    CSurfaceDcScope dc(context);
    return dc.hGet() != nullptr && metrics(dc.hGet());
}

bool CDrawFontGDI::bGetCharacterPlacement(IDrawContext* context, const WCHAR* text,
                                          int32_t* advances, int32_t count) {
    if (text == nullptr) return false;
    auto place = [&](HDC dc) {
        CSelected selected(dc, hGetFont(dc));
        GCP_RESULTSW results{};
        results.lStructSize = 36;
        results.lpDx = advances;
        results.nGlyphs = static_cast<UINT>(count);
        // Kerning is requested just when the selected font reports it, so the font has to be in
        // the DC before this call.
        const DWORD flags = GetFontLanguageInfo(dc) & GCP_USEKERNING;
        return bGetCharacterPlacementFixed(dc, text, count, &results, flags);
    };
    if (context == nullptr) {
        CScreenDC screen;
        return screen.hGet() != nullptr && place(screen.hGet());
    }
    CSurfaceDcScope dc(context);
    return dc.hGet() != nullptr && place(dc.hGet());
}

CDrawFont* CDrawFontGDI::pClone() {
    CDrawFontGDI* clone = new (std::nothrow) CDrawFontGDI(m_pOwner);
    if (clone != nullptr) clone->CopyCommon(*this);
    return clone;
}

void CDrawFontGDI::GetDesc(CFontDesc* out) {
    // Makes a still empty description report the default GUI font rather than a zero size and no
    // name.
    ApplyDefaultGuiFont();
    CDrawFont::GetDesc(out);
}

// The size in points before any override. 16 pixels give 16 / 96 * 72 = 12 points. A logical size
// is divided by the surface's dpi, so 16 at 144 dpi gives 8, and its sign is dropped because a
// GDI+ size must be positive.
double CDrawFontGDI::dGdipPoints(int32_t surfaceDpi) const {
    const double s = m_desc.dSize;
    const double k = m_dFontScale;
    const double w = m_dExplicitUnitSize > 0.0 ? m_dExplicitUnitSize : 1.0;  // the unit base
    switch (m_desc.nSizeUnit) {
        case CFontDesc::kUnitPoints:
            return k * s;
        case CFontDesc::kUnitPixels:
            return s / 96 * 72 * k;
        default:
            return surfaceDpi > 0 ? std::fabs(s * 72 / 96 * w * k * 96 / surfaceDpi) : 0.0;
    }
}

namespace {

// The face a GDI+ font was made with, as the graphics reports it.
bool bFontHasFace(GpFont* font, void* graphics, const WCHAR* face) {
    // Without a graphics the face cannot be read back, so no candidate counts as a match.
    if (font == nullptr || graphics == nullptr) return false;
    LOGFONTW logFont{};
    if (GdipGetLogFontW(font, static_cast<GpGraphics*>(graphics), &logFont) != Ok) return false;
    return bEqualsNoCase(logFont.lfFaceName, face);
}

// The face begins with "Arial" (its first five characters after leading blanks, compared as
// the locale compares names).
bool bIsArialFace(const WCHAR* face) {
    while (*face == u' ')
        ++face;
    WCHAR prefix[6] = {};
    for (int i = 0; i < 5 && face[i] != 0; ++i)
        prefix[i] = face[i];
    return nCompareTextNoCase(prefix, u"Arial") == 2;
}

// Moves ownership: the font held before is deleted, and the source is blanked so that one handle
// does not end up with two owners.
void Replace(STGdipFont* into, STGdipFont* with) {
    if (into->hFont != nullptr) GdipDeleteFont(into->hFont);
    *into = *with;
    *with = STGdipFont();
}

}  // namespace

// Tries the requested face, then the alternates in order, then the face GDI chose. Each font made
// is asked for its real face, since creation may have substituted another family. If nothing
// matches, a font is still kept.
CGdipFontHolder* CDrawFontGDI::pMakeGdipHolder(ISurfaceGdiPlus* side) {
    CGdipFontHolder* holder = new (std::nothrow) CGdipFontHolder();
    if (holder == nullptr) return nullptr;
    const int32_t dpi = side->nGetDpi();
    double size = dGdipPoints(dpi);
    // Moves the size from the surface's dpi to the override's: 12 points with an override of 192
    // on a 96 dpi surface become 24.
    if (m_nDpiOverride != -1 && dpi > 0) size = m_nDpiOverride * size / dpi;
    // GDI+ has no numeric weights, so anything above 400, such as 500, turns into bold.
    int32_t style = m_desc.nWeight > 400 ? FontStyleBold : 0;
    if (m_desc.nItalic != 0) style += FontStyleItalic;
    if (m_desc.nUnderline != 0) style |= FontStyleUnderline;
    if (m_desc.nStrikeOut != 0) style |= FontStyleStrikeout;
    CGraphicsHolder* graphicsHolder = side->pGetGraphics();
    void* graphics = graphicsHolder != nullptr ? graphicsHolder->hGraphics : nullptr;
    const WCHAR* face = m_desc.sFaceName.pGetText();

    CreateGdipFontOrSansSerif(&holder->font, float(size), face, style);
    bool matched = bFontHasFace(holder->font.hFont, graphics, face);
    if (!matched && m_desc.sAltFaceNames.nGetLength() > 0) {
        std::u16string names = reinterpret_cast<const char16_t*>(m_desc.sAltFaceNames.pGetText());
        size_t start = 0;
        // Walks the comma-separated names, which are used as written, blanks included. For
        // "Tahoma,Verdana" the second pass ends at 14 and sets start to 15, past the size, which
        // stops the loop.
        while (!matched && start <= names.size()) {
            size_t end = names.find(u',', start);
            if (end == std::u16string::npos) end = names.size();
            const std::u16string name = names.substr(start, end - start);
            start = end + 1;
            STGdipFont alternate;
            CreateGdipFontOrSansSerif(&alternate, float(size),
                                      reinterpret_cast<const WCHAR*>(name.c_str()), style);
            if (bFontHasFace(alternate.hFont, graphics,
                             reinterpret_cast<const WCHAR*>(name.c_str()))) {
                Replace(&holder->font, &alternate);
                matched = true;
            } else if (alternate.hFont != nullptr) {
                GdipDeleteFont(alternate.hFont);
            }
        }
    }
    // A face that begins with Arial keeps the first font made; for others GDI's own substitute is
    // used, so both kinds of drawing agree on the face.
    if (!matched && !bIsArialFace(face)) {
        const CXString gdiFace = pGetFaceName();
        if (!bEqualsNoCase(gdiFace.pGetText(), face)) {
            STGdipFont remade;
            CreateGdipFontOrSansSerif(&remade, float(size), gdiFace.pGetText(), style);
            Replace(&holder->font, &remade);
        }
    }
    // Reads back the size the font really has and scales it by dpi / 96, the form bGdipMetrics
    // expects: 12 points at 144 dpi are stored as 18.
    REAL points = 0;
    if (holder->font.hFont != nullptr && GdipGetFontSize(holder->font.hFont, &points) == Ok)
        holder->dSize = points * dpi / 96.0;
    return holder;
}

// The returned pointer lies inside the holder and lasts until the next ResetCaches, which a call
// with another dpi can trigger. The size argument is optional.
const STGdipFont* CDrawFontGDI::pGetGdipFont(ISurfaceGdiPlus* side, double* size) {
    if (side == nullptr) return nullptr;
    // Comes before the holder is examined, because filling in the default description resets the
    // caches.
    ApplyDefaultGuiFont();
    const int32_t surfaceDpi = side->nGetDpi();
    const int32_t effectiveDpi = m_nDpiOverride != -1 ? m_nDpiOverride : surfaceDpi;
    if (m_pGdipHolder != nullptr &&
        (surfaceDpi != m_nSurfaceDpi || effectiveDpi != m_nEffectiveDpi)) {
        // Drops the HFONT and face name along with the holder.
        ResetCaches();
    }
    if (m_pGdipHolder == nullptr) {
        const double points = dGdipPoints(surfaceDpi);
        if (IFontCacheHolder* hit =
                FontCacheLookup(surfaceDpi, kFontCacheGdiplus, points, m_desc, effectiveDpi)) {
            // Takes this object's own reference to a shared holder, balanced by Release in
            // ResetCaches. The cast below relies on entries of kind kFontCacheGdiplus being
            // CGdipFontHolder, as the insertion here makes them.
            hit->AddRef();
            m_pGdipHolder = static_cast<CGdipFontHolder*>(hit);
        } else {
            m_pGdipHolder = pMakeGdipHolder(side);
            if (m_pGdipHolder == nullptr) return nullptr;
            FontCacheInsert(m_desc, m_pGdipHolder, points, effectiveDpi, surfaceDpi,
                            kFontCacheGdiplus);
        }
        // Recorded after any reset, which sets both to -1; the next call compares against them.
        m_nSurfaceDpi = surfaceDpi;
        m_nEffectiveDpi = effectiveDpi;
    }
    if (size != nullptr) *size = m_pGdipHolder->dSize;
    return &m_pGdipHolder->font;
}

bool CDrawFontGDI::bGdipMetrics(ISurfaceGdiPlus* side, STFontMetrics* out) {
    double z = 0.0;
    const STGdipFont* font = pGetGdipFont(side, &z);
    // A font that could not be made has no em height to divide by.
    if (font == nullptr || font->hFont == nullptr || font->nStatus != 0) return false;
    GpFontFamily* family = nullptr;
    INT style = 0;
    if (GdipGetFamily(font->hFont, &family) != Ok) return false;
    UINT16 em = 0, ascent = 0, descent = 0, spacing = 0;
    const bool read = GdipGetFontStyle(font->hFont, &style) == Ok &&
                      GdipGetEmHeight(family, style, &em) == Ok &&
                      GdipGetCellAscent(family, style, &ascent) == Ok &&
                      GdipGetCellDescent(family, style, &descent) == Ok &&
                      GdipGetLineSpacing(family, style, &spacing) == Ok && em != 0;
    GdipDeleteFontFamily(family);
    if (!read) return false;
    // Turns design units into pixels, 4/3 being 96 / 72. With z = 12 and em = 2048, f is
    // 0.0078125, so an ascent of 1854 gives about 14.48.
    const double f = z / em * 1.3333333333333333;
    out->dAscent = ascent * f;
    out->dDescent = descent * f;
    out->dHeight = out->dAscent + out->dDescent;
    // Line spacing covers ascent, descent and the gap between lines, so the gap is what remains.
    out->dExternalLeading = spacing * f - out->dHeight;
    return true;
}

void CDrawFontGDI::GetMetrics(STFontMetrics* out, IDrawSurface* surface, int32_t flags) {
    if (out == nullptr) return;
    ApplyDefaultGuiFont();
    ISurfaceGdiPlus* side = surface != nullptr ? surface->pGetGdiPlusSide() : nullptr;
    // The GDI+ path fills just ascent, descent, height and external leading and ignores flags. If
    // it fails, GDI supplies the metrics.
    if (side != nullptr && side->bIsBitmapTarget() && bGdipMetrics(side, out)) return;
    auto fill = [&](HDC dc) {
        CSelected selected(dc, hGetFont(dc));
        TEXTMETRICW tm{};
        if (!GetTextMetricsW(dc, &tm)) return;
        double c = 1.0;
        // Bit 0 of flags asks for GDI's figures unstretched.
        if ((flags & 1) == 0) {
            // Stretches back the size GDI rounded; a height that truncates to 0 has nothing
            // to stretch.
            const double h = dLogFontHeight(nGetDeviceDpi(dc));
            const double whole = std::trunc(h);
            // 10 points at 96 dpi want -13.33 but GDI was given -13, so c is about 1.0256 and an
            // ascent of 13 is reported as about 13.33.
            if (whole != 0.0) c = h / whole;
        }
        out->dAscent = tm.tmAscent * c;
        out->dDescent = tm.tmDescent * c;
        out->dHeight = tm.tmHeight * c;
        out->dExternalLeading = tm.tmExternalLeading * c;
        out->dWeight = tm.tmWeight * c;
        out->dAverageWidth = tm.tmAveCharWidth * c;
        out->dMaximumWidth = tm.tmMaxCharWidth * c;
        out->nPitchAndFamily = tm.tmPitchAndFamily;
        out->nItalic = tm.tmItalic;
        out->nUnderlined = tm.tmUnderlined;
        out->nStruckOut = tm.tmStruckOut;
        out->nCharSet = tm.tmCharSet;
        out->nFirstChar = static_cast<uint8_t>(tm.tmFirstChar);
        // The field holds one byte, so a higher last character is capped at 255 instead of
        // wrapping.
        out->nLastChar = static_cast<uint8_t>(tm.tmLastChar < 255 ? tm.tmLastChar : 255);
    };
    CSurfaceDcScope dc(surface);
    if (dc.hGet() != nullptr) {
        fill(dc.hGet());
        return;
    }
    CScreenDC screen;
    if (screen.hGet() != nullptr) fill(screen.hGet());
}

double CDrawFontGDI::dGetDpiScale() {
    // The same factor that dLogFontHeight applies to logical sizes, 1.5 for an override of 144.
    // Points and pixels take the override in through nGetDeviceDpi, hence 1.0.
    if (m_desc.nSizeUnit == CFontDesc::kUnitLogical && m_nDpiOverride != -1)
        return m_nDpiOverride / 96.0;
    return 1.0;
}

// Can be called repeatedly, as each handle is cleared once given up. The description is left
// alone, so the next query rebuilds from it.
void CDrawFontGDI::ResetCaches() {
    if (m_hFont != nullptr) {
        DeleteObject(m_hFont);
        m_hFont = nullptr;
    }
    if (m_pGdipHolder != nullptr) {
        // The font cache may share this holder, so it is released rather than deleted.
        m_pGdipHolder->Release();
        m_pGdipHolder = nullptr;
    }
    m_nEffectiveDpi = -1;
    m_nSurfaceDpi = -1;
    m_sSelectedFace.Empty();
    m_bSelectedFaceKnown = false;
}
