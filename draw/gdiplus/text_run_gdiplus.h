// CTextRunGdiPlus: the text run of the GDI+ context. Every prefix of the text is measured by
// GDI+ once, at creation, so that caret positions match what GDI+ draws; positive letter
// spacing is added to them and drawn character by character.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "draw/destructible.h"
#include "draw/text_run.h"
#include "foundation/xstring.h"
#include "platform/gdiplus/gdiplus_types.h"

class CDrawContextGdiPlus;
class CTextStyle;
struct CDblPoint;

class CTextRunGdiPlus final : public ITextRun, public IDestructible {
public:
    // A run with one reference. Length -1: up to the text's terminating zero (0 for a null
    // text). flags bit 0: keep the caller's text, which outlives the run.
    static CTextRunGdiPlus* pCreate(CDrawContextGdiPlus* context, CDrawFont* font,
                                    const WCHAR* text, int32_t length, int32_t flags);

    int32_t AddRef() override { return ++m_nRefs; }
    int32_t Release() override;
    void DeleteThis() override { delete this; }
    void GetSize(double out[2]) override;
    double CharToX(int32_t index) override;
    int32_t nXToChar(double x, int32_t* trailing) override;
    void* pGetStringAnalysis() override { return nullptr; }
    CDrawFont* pGetFont() override { return m_pFont; }
    int32_t nGetLength() override { return m_nLength; }
    void GetText(CXString& out) override;
    double GetScale() override { return 1.0; }
    CTextRunDWrite* pAsDWriteRun() override { return nullptr; }
    CTextRunGdiPlus* pAsGdiPlusRun() override { return this; }
    CTextRunUniscribe* pAsUniscribeRun() override { return nullptr; }

    // Draws the run with its baseline at the origin.
    void Draw(CDrawContextGdiPlus* context, const CTextStyle* style, const CDblPoint* origin);

private:
    CTextRunGdiPlus(CDrawFont* font, const WCHAR* text, int32_t length, bool keepText);
    ~CTextRunGdiPlus() override;
    void Measure(CDrawContextGdiPlus* context);
    // Generic typographic, near, no wrap, trailing spaces measured; made on first use.
    GpStringFormat* pGetStringFormat();
    // Letter spacing in pixels (0 when not positive).
    double dSpacing() const;

    std::atomic<int32_t> m_nRefs{1};
    std::vector<double> m_carets;  // one per character
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    CXString m_ownedText;
    const WCHAR* m_pText = nullptr;
    CDrawFont* m_pFont = nullptr;  // referenced
    GpStringFormat* m_pFormat = nullptr;
    int32_t m_nLength = 0;
};
