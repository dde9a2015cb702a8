// Test helpers for layouts and runs: a font with fixed metrics (ascent 16, height 20, average
// width 10) and a GDI context whose runs are 10 units per character and 20 high.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "draw/draw_font.h"
#include "draw/model/dbl_point.h"
#include "draw/text_run.h"
#include "foundation/xstring.h"
#include "tests/draw/gdi_canvas.h"

namespace qx_test {

class FixedFont final : public CDrawFont {
public:
    FixedFont() : CDrawFont(nullptr, false) {}
    void GetLogFont(LOGFONTW*) override {}
    bool bGetFontFileData(CMemBlock*) override { return false; }
    const WCHAR* pGetFaceName() override { return u"Fixed"; }
    void GetCharExtent(IDrawContext*, int32_t, int32_t, STCharExtent*) override {}
    bool bGetGlyphIndices(IDrawContext*, const WCHAR*, WORD*, int32_t) override { return false; }
    bool bGetGlyphMetrics(IDrawContext*, uint32_t, RECT*, POINT*) override { return false; }
    bool bGetCharacterPlacement(IDrawContext*, const WCHAR*, int32_t*, int32_t) override {
        return false;
    }
    CDrawFont* pClone() override {
        auto* clone = new FixedFont();
        clone->CopyCommon(*this);
        return clone;
    }
    void GetMetrics(STFontMetrics* out, IDrawSurface*, int32_t) override {
        *out = STFontMetrics{};
        if (!bFillsMetrics) return;
        out->dAscent = 16;
        out->dDescent = 4;
        out->dHeight = 20;
        out->dAverageWidth = 10;
    }
    void ResetCaches() override {}
    bool bFillsMetrics = true;
    void SetLetterSpacing(double spacing) { m_desc.dLetterSpacing = spacing; }
    void SetDecorations(int32_t underline, int32_t strikeOut) {
        m_desc.nUnderline = underline;
        m_desc.nStrikeOut = strikeOut;
    }
};

// 10 units per character, 20 high; CharToX answers -1 past the run.
class FixedRun final : public ITextRun {
public:
    FixedRun(CDrawFont* font, const WCHAR* text, int32_t length) : m_pFont(font) {
        if (length < 0) length = static_cast<int32_t>(std::char_traits<WCHAR>::length(text));
        m_text.assign(text, static_cast<size_t>(length));
    }
    int32_t AddRef() override { return ++m_nRefs; }
    int32_t Release() override {
        const int32_t left = --m_nRefs;
        if (left == 0) DeleteThis();
        return left;
    }
    void DeleteThis() override { delete this; }
    void GetSize(double out[2]) override {
        out[0] = 10.0 * static_cast<double>(m_text.size());
        out[1] = 20.0;
    }
    double CharToX(int32_t index) override {
        if (index < 0 || index >= nGetLength()) return -1.0;
        return 10.0 * index;
    }
    int32_t nXToChar(double x, int32_t* trailing) override {
        *trailing = 0;
        return x < 0 || x >= 10.0 * nGetLength() ? -1 : static_cast<int32_t>(x / 10.0);
    }
    void* pGetStringAnalysis() override { return nullptr; }
    CDrawFont* pGetFont() override { return m_pFont; }
    int32_t nGetLength() override { return static_cast<int32_t>(m_text.size()); }
    void GetText(CXString& out) override {
        out.Empty();
        out.nAssignN(m_text.data(), nGetLength());
    }
    double GetScale() override { return 1.0; }
    CTextRunDWrite* pAsDWriteRun() override { return nullptr; }
    CTextRunGdiPlus* pAsGdiPlusRun() override { return nullptr; }
    CTextRunUniscribe* pAsUniscribeRun() override { return nullptr; }

    std::u16string m_text;

private:
    virtual ~FixedRun() = default;
    std::atomic<int32_t> m_nRefs{1};
    CDrawFont* m_pFont;
};

struct DrawnRun {
    std::u16string text;
    CDblPoint origin;
};

// A GDI context that makes fixed runs and records the runs it is asked to draw.
class FixedRunContext final : public CDrawContextGdi {
public:
    FixedRunContext() : CDrawContextGdi(nullptr) {}
    ITextRun* pCreateTextRun(CDrawFont* font, const WCHAR* text, int32_t length, int32_t) override {
        return new FixedRun(font, text, length);
    }
    void DrawTextRun(ITextRun* run, const CTextStyle*, const CDblPoint* origin) override {
        CXString text;
        run->GetText(text);
        drawn.push_back(
            {std::u16string(text.pGetText(), static_cast<size_t>(text.nGetLength())), *origin});
    }
    std::vector<DrawnRun> drawn;
};

}  // namespace qx_test
