/*
 * Keeps the state that font back-ends share: description, colour, unit size, scale and DPI
 * override, plus the reference count. Setters that change the description, unit size, scale or DPI
 * call the back-end's ResetCaches first, so objects derived from the old values are not reused.
 * Colour and the flag change without that reset. GDI fonts are made through a function pointer
 * that must be registered before pNewGdiFont can return a font.
 */
#include "draw/draw_font.h"

#include <cmath>

#include "platform/win32/logfont.h"

namespace {
// Set during static initialisation, before any thread can make a font.
constinit GdiFontMaker gpGdiFontMaker = nullptr;
}  // namespace

void RegisterGdiFontMaker(GdiFontMaker maker) {
    gpGdiFontMaker = maker;
}

CDrawFont* pNewGdiFont(CImageLibrary* owner) {
    return gpGdiFontMaker != nullptr ? gpGdiFontMaker(owner) : nullptr;
}

CDrawFont::CDrawFont(CImageLibrary* owner, bool defaultUiFont)
    : m_pOwner(owner), m_colour(gDefaultColour) {
    if (defaultUiFont) {
        m_desc.sFaceName = u"Tahoma";
        m_desc.dSize = -11.0;
        m_desc.nSizeUnit = CFontDesc::kUnitLogical;
        m_desc.nWeight = 400;
        m_desc.nFamily = 5;
        m_desc.nPitch = 1;
    }
}

int32_t CDrawFont::AddRef() {
    return ++m_nRefCount;
}

// The count is held in a local because the members are gone once the object deletes itself.
int32_t CDrawFont::Release() {
    const int32_t count = --m_nRefCount;
    if (count == 0) delete this;
    return count;
}

// Starts from a fresh description, so nothing set earlier is merged in, and hands it to SetDesc,
// which also resets the caches. The height keeps its sign; the escapement is in tenths of a
// degree, so 905 becomes 90.5.
void CDrawFont::SetFromLogFont(const LOGFONTW* logFont) {
    if (logFont == nullptr) return;
    CFontDesc desc;
    desc.sFaceName = logFont->lfFaceName;
    desc.dSize = logFont->lfHeight;
    desc.nSizeUnit = CFontDesc::kUnitLogical;
    desc.nWeight = logFont->lfWeight;
    desc.nItalic = logFont->lfItalic;
    desc.nUnderline = logFont->lfUnderline;
    desc.nStrikeOut = logFont->lfStrikeOut;
    desc.nCharSet = logFont->lfCharSet;
    desc.nQuality = logFont->lfQuality;
    desc.dAngle = logFont->lfEscapement / 10.0;
    desc.SetPitchAndFamily(logFont->lfPitchAndFamily);
    SetDesc(&desc);
}

void CDrawFont::SetColor(const ColourValue* colour) {
    if (colour != nullptr) m_colour = *colour;
}

void CDrawFont::GetColor(ColourValue* out) {
    if (out != nullptr) *out = m_colour;
}

bool CDrawFont::bSetFlag(int32_t flag) {
    m_bFlag = flag != 0;
    return m_bFlag;
}

// Unlike SetUnitSize, this puts the scale back to 1.0 and leaves the caches alone.
void CDrawFont::InitUnitSize(double size) {
    m_dExplicitUnitSize = size;
    m_dFontScale = 1.0;
}

// With scale 1.5, an explicit size of 2.0 gives 3.0; at zero or below, a unit base of 1.0 gives
// 1.5.
double CDrawFont::dGetEffectiveUnitSize() {
    return m_dExplicitUnitSize > 0.0 ? m_dFontScale * m_dExplicitUnitSize
                                     : m_dFontScale * dGetUnitBase();
}

void CDrawFont::GetMetricsDefault(STFontMetrics* out, IDrawSurface* surface) {
    GetMetrics(out, surface, 0);
}

// A null description still resets the caches and returns 1, but keeps the current description.
int32_t CDrawFont::SetDesc(const CFontDesc* desc) {
    ResetCaches();
    if (desc != nullptr) m_desc.Assign(*desc);
    return 1;
}

void CDrawFont::GetDesc(CFontDesc* out) {
    if (out != nullptr) out->Assign(m_desc);
}

void CDrawFont::ToString(CXString* out) {
    if (out == nullptr) return;
    const WCHAR* unit = u"";
    switch (m_desc.nSizeUnit) {
        case CFontDesc::kUnitPoints:
            unit = u"pt";
            break;
        case CFontDesc::kUnitPixels:
            unit = u"px";
            break;
        case CFontDesc::kUnitLogical:
            unit = u"uw";
            break;
        default:
            break;
    }
    // The default UI font reads "Tahoma,-11.00 uw"; an unknown unit leaves a trailing space.
    const WCHAR* face = m_desc.sFaceName.pGetText();
    out->nFormat(u"%s,%.2f %s", face != nullptr ? face : u"", m_desc.dSize, unit);
}

void CDrawFont::SetUnitSize(double size) {
    ResetCaches();
    m_dExplicitUnitSize = size;
}

double CDrawFont::dGetUnitSize() {
    return m_dExplicitUnitSize;
}

void CDrawFont::SetFontScale(double scale) {
    ResetCaches();
    m_dFontScale = scale;
}

double CDrawFont::dGetFontScale() {
    return m_dFontScale;
}

void CDrawFont::SetDpiOverride(int32_t dpi) {
    ResetCaches();
    m_nDpiOverride = dpi;
}

// The owner and reference count stay the clone's own, and no caches are reset here.
void CDrawFont::CopyCommon(const CDrawFont& other) {
    m_nCreatorTag = other.m_nCreatorTag;
    m_colour = other.m_colour;
    m_desc.Assign(other.m_desc);
    m_dExplicitUnitSize = other.m_dExplicitUnitSize;
    m_dFontScale = other.m_dFontScale;
    m_nDpiOverride = other.m_nDpiOverride;
    m_bFlag = other.m_bFlag;
}
