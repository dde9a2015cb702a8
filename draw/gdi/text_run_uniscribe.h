// CTextRunUniscribe: the text run of the GDI context, shaped with Uniscribe on the context's
// device context: as a whole string (Uniscribe's own font fallback), or item by item when the
// font has letter spacing. CUniscribeTextHelper makes and draws these runs for the context.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "draw/gdi/uniscribe_item_layout.h"
#include "draw/text_run.h"
#include "foundation/xstring.h"
#include "platform/usp/usp10.h"

class CDrawContextGdi;
class CTextStyle;
struct CDblPoint;

class CTextRunUniscribe final : public ITextRun, public IDestructible {
public:
    // Shaped as a string (analysis) or item by item (itemLayout); neither when shaping failed.
    CTextRunUniscribe(SCRIPT_STRING_ANALYSIS analysis,
                      std::unique_ptr<CUniscribeItemLayout> itemLayout, CDrawFont* font,
                      const WCHAR* text, int32_t length, HDC dc, bool keepText);
    ~CTextRunUniscribe() override;

    int32_t AddRef() override { return ++m_nRefs; }
    int32_t Release() override;
    void DeleteThis() override { delete this; }
    void GetSize(double out[2]) override;
    double CharToX(int32_t index) override;
    int32_t nXToChar(double x, int32_t* trailing) override;
    void* pGetStringAnalysis() override { return m_analysis; }
    CDrawFont* pGetFont() override { return m_pFont; }
    int32_t nGetLength() override { return m_nLength; }
    void GetText(CXString& out) override;
    double GetScale() override { return 1.0; }
    CTextRunDWrite* pAsDWriteRun() override { return nullptr; }
    CTextRunGdiPlus* pAsGdiPlusRun() override { return nullptr; }
    CTextRunUniscribe* pAsUniscribeRun() override { return this; }

    CUniscribeItemLayout* pGetItemLayout() const { return m_pItemLayout.get(); }
    const WCHAR* pGetTextPointer() const { return m_pText; }
    HDC hGetShapedDC() const { return m_hDC; }

private:
    std::atomic<int32_t> m_nRefs{1};
    SCRIPT_STRING_ANALYSIS m_analysis;
    std::unique_ptr<CUniscribeItemLayout> m_pItemLayout;
    CDrawFont* m_pFont;
    int32_t m_nLength;
    HDC m_hDC;
    CXString m_ownedText;
    const WCHAR* m_pText;
};

class CUniscribeTextHelper {
public:
    // A run with one reference: the empty run for no characters. flags bit 0: keep the
    // caller's text (the caller keeps it alive as long as the run).
    static ITextRun* pCreateRun(const CDrawContextGdi* context, CDrawFont* font, const WCHAR* text,
                                int32_t length, int32_t flags);
    // Draws the run with its origin on the baseline.
    static void DrawRun(const CDrawContextGdi* context, CTextRunUniscribe* run,
                        const CTextStyle* style, const CDblPoint* origin);
};

// The fallback face of a script (ICU script code) at an index, or null past the script's list.
const WCHAR* GetFallbackFontName(int32_t script, int32_t index);
// The script of the first character with a non-zero script (pairs as one code point); 0 when
// none has one or without the runtime's "UnicodeManager" component.
int32_t nGetTextScript(const WCHAR* text, int32_t length);
