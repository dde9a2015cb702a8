// CDrawFont: the font object the drawing contexts hand to text output, runs and layouts: a
// font description with a colour, a size unit, a scale and a DPI override. The back-end
// classes make their own objects from it on demand. Callers outside the module reach it by
// slot, so the operations keep their order.
#pragma once

#include <atomic>
#include <cstdint>

#include "draw/destructible.h"
#include "draw/model/colour.h"
#include "draw/model/font_desc.h"
#include "platform/win32/gdi_types.h"

class CImageLibrary;
class CMemBlock;
class IDrawContext;
class IDrawSurface;
struct LOGFONTW;

// A font's metrics in pixels for one surface.
struct STFontMetrics {
    double dAscent = 0.0;
    double dDescent = 0.0;
    double dHeight = 0.0;  // ascent + descent
    double dExternalLeading = 0.0;
    double dWeight = 0.0;
    double dAverageWidth = 0.0;
    double dMaximumWidth = 0.0;
    int32_t nPitchAndFamily = 0;
    int32_t nItalic = 0;  // DirectWrite fonts: whether the font is a symbol font
    int32_t nStruckOut = 0;
    int32_t nUnderlined = 0;
    uint8_t nCharSet = 0;
    uint8_t nFirstChar = 0;
    uint8_t nLastChar = 0;
};

// The extent of one character (CDrawFont::GetCharExtent).
struct STCharExtent {
    int32_t nCharacter = 0;
    int32_t nExists = 0;
    SIZE size{0, 0};
};

// CDrawFont::GetCharExtent measures the character as UTF-16 with this code, else as one byte.
inline constexpr int32_t kCharExtentWide = 800000;

class CDrawFont {
public:
    virtual int32_t AddRef();                              // 0
    virtual int32_t Release();                             // 1: destroys at 0
    virtual void SetFromLogFont(const LOGFONTW* logFont);  // 2
    virtual void GetLogFont(LOGFONTW* out) = 0;            // 3
    virtual void SetColor(const ColourValue* colour);      // 4
    virtual void GetColor(ColourValue* out);               // 5
    virtual bool bGetFontFileData(CMemBlock* out) = 0;     // 6: appended
    virtual const WCHAR* pGetFaceName() = 0;               // 7
    virtual bool bSetFlag(int32_t flag);                   // 8
    virtual int32_t nReserved9() { return 0; }             // 9
    virtual void GetCharExtent(IDrawContext* context, int32_t character, int32_t code,
                               STCharExtent* out) = 0;  // 10
    virtual int32_t nReserved11() { return 0; }         // 11
    virtual void* pGetTextFormat() { return nullptr; }  // 12: DirectWrite only
    virtual bool bGetGlyphIndices(IDrawContext* context, const WCHAR* text, WORD* out,
                                  int32_t count) = 0;  // 13
    virtual bool bGetGlyphMetrics(IDrawContext* context, uint32_t glyph, RECT* box,
                                  POINT* advance) = 0;  // 14
    virtual void InitUnitSize(double size);             // 15
    virtual double dGetEffectiveUnitSize();             // 16
    virtual bool bGetCharacterPlacement(IDrawContext* context, const WCHAR* text, int32_t* advances,
                                        int32_t count) = 0;                                 // 17
    virtual CDrawFont* pClone() = 0;                                                        // 18
    virtual void GetMetricsDefault(STFontMetrics* out, IDrawSurface* surface);              // 19
    virtual int32_t SetDesc(const CFontDesc* desc);                                         // 20: 1
    virtual void GetDesc(CFontDesc* out);                                                   // 21
    virtual void ToString(CXString* out);                                                   // 22
    virtual void SetUnitSize(double size);                                                  // 23
    virtual double dGetUnitSize();                                                          // 24
    virtual void SetFontScale(double scale);                                                // 25
    virtual double dGetFontScale();                                                         // 26
    virtual void SetDpiOverride(int32_t dpi);                                               // 27
    virtual void GetMetrics(STFontMetrics* out, IDrawSurface* surface, int32_t flags) = 0;  // 28
    virtual double dGetDpiScale() { return 1.0; }                                           // 29
    virtual void ResetCaches() = 0;                                                         // 30
    virtual double dGetUnitBase() { return 1.0; }                                           // 31

    // The description as it stands, without the back-end's defaults applied.
    const CFontDesc& rDesc() const { return m_desc; }
    int32_t nGetDpiOverride() const { return m_nDpiOverride; }
    int32_t nGetCreatorTag() const { return m_nCreatorTag; }
    void SetCreatorTag(int32_t tag) { m_nCreatorTag = tag; }

protected:
    // One reference, the module's default colour, an empty description; with the default-UI
    // option, "Tahoma" -11 in logical units, weight 400, swiss family, fixed pitch.
    CDrawFont(CImageLibrary* owner, bool defaultUiFont);
    virtual ~CDrawFont() = default;
    CDrawFont(const CDrawFont&) = delete;
    CDrawFont& operator=(const CDrawFont&) = delete;
    // The common fields of another font (for clones).
    void CopyCommon(const CDrawFont& other);

    CImageLibrary* m_pOwner;
    std::atomic<int32_t> m_nRefCount{1};
    int32_t m_nCreatorTag = 0;
    ColourValue m_colour;
    CFontDesc m_desc;
    double m_dExplicitUnitSize = 0.0;  // 0: the unit base applies
    double m_dFontScale = 1.0;
    int32_t m_nDpiOverride = -1;
    bool m_bFlag = false;
};

// The GDI and GDI+ font object, which lives in the text layer: it registers its maker when it
// is loaded. With one reference; null when memory runs out or no maker is registered.
CDrawFont* pNewGdiFont(CImageLibrary* owner);
using GdiFontMaker = CDrawFont* (*)(CImageLibrary* owner);
// Called once, while the process loads the text layer.
void RegisterGdiFontMaker(GdiFontMaker maker);
