// CDrawFontGDI: the font object of the GDI and GDI+ contexts: one HFONT, made for the first
// device context that asks and kept until the caches are reset.
#pragma once

#include "draw/draw_font.h"
#include "draw/gdi/gdi_font_source.h"
#include "draw/gdiplus/gdip_font_source.h"
#include "foundation/xstring.h"

class CGdipFontHolder;
class ISurfaceGdiPlus;
struct STGdipFont;

class CDrawFontGDI final : public CDrawFont, public IGdiFontSource, public IGdipFontSource {
public:
    explicit CDrawFontGDI(CImageLibrary* owner) : CDrawFont(owner, false) {}

    void SetFromLogFont(const LOGFONTW* logFont) override;
    // The LOGFONT for no device context: sizes at the screen's DPI.
    void GetLogFont(LOGFONTW* out) override;
    bool bGetFontFileData(CMemBlock* out) override;
    const WCHAR* pGetFaceName() override;
    void GetCharExtent(IDrawContext* context, int32_t character, int32_t code,
                       STCharExtent* out) override;
    bool bGetGlyphIndices(IDrawContext* context, const WCHAR* text, WORD* out,
                          int32_t count) override;
    bool bGetGlyphMetrics(IDrawContext* context, uint32_t glyph, RECT* box,
                          POINT* advance) override;
    bool bGetCharacterPlacement(IDrawContext* context, const WCHAR* text, int32_t* advances,
                                int32_t count) override;
    CDrawFont* pClone() override;
    void GetDesc(CFontDesc* out) override;
    void GetMetrics(STFontMetrics* out, IDrawSurface* surface, int32_t flags) override;
    double dGetDpiScale() override;
    void ResetCaches() override;

    HFONT hGetFont(HDC dc) override;
    void GetLogFontForDC(LOGFONTW* out, HDC dc) override;
    // The DPI sizes are made for: the override, the window's DPI, or the DC's LOGPIXELSY.
    int32_t nGetDeviceDpi(HDC dc) const;
    // The unrounded LOGFONT height for a DPI.
    double dLogFontHeight(int32_t dpi) const;
    // The GDI+ size in points for a surface of that DPI.
    double dGdipPoints(int32_t surfaceDpi) const;
    // The GDI+ font for the side's resolution (the font keeps it; a null handle or a status
    // other than 0: none could be made), with its size (the holder's) in `size`.
    const STGdipFont* pGetGdipFont(ISurfaceGdiPlus* side, double* size) override;

private:
    ~CDrawFontGDI() override;
    // An empty face of size 0 stands for the system's default GUI font.
    void ApplyDefaultGuiFont();
    CGdipFontHolder* pMakeGdipHolder(ISurfaceGdiPlus* side);
    // GDI+ metrics of a bitmap target; false when its font or the family's metrics cannot be
    // had (the DC's metrics serve then).
    bool bGdipMetrics(ISurfaceGdiPlus* side, STFontMetrics* out);

    CXString m_sSelectedFace;
    bool m_bSelectedFaceKnown = false;
    HFONT m_hFont = nullptr;
    CGdipFontHolder* m_pGdipHolder = nullptr;  // referenced
    int32_t m_nEffectiveDpi = -1;
    int32_t m_nSurfaceDpi = -1;
};
