// CTextRunEmpty: the run the GDI context answers for a text of no characters.
#pragma once

#include <atomic>

#include "draw/text_run.h"

class CTextRunEmpty final : public ITextRun, public IDestructible {
public:
    // A new run with one reference; holds a reference on the font (may be null).
    static CTextRunEmpty* pCreate(CDrawFont* font);

    int32_t AddRef() override;
    int32_t Release() override;
    void DeleteThis() override { delete this; }
    void GetSize(double out[2]) override;
    double CharToX(int32_t) override { return -1.0; }
    int32_t nXToChar(double, int32_t* trailing) override;
    void* pGetStringAnalysis() override { return nullptr; }
    CDrawFont* pGetFont() override { return m_pFont; }
    int32_t nGetLength() override { return 0; }
    void GetText(CXString& out) override;
    double GetScale() override { return 1.0; }
    CTextRunDWrite* pAsDWriteRun() override { return nullptr; }
    CTextRunGdiPlus* pAsGdiPlusRun() override { return nullptr; }
    CTextRunUniscribe* pAsUniscribeRun() override { return nullptr; }

    ~CTextRunEmpty() override;

private:
    explicit CTextRunEmpty(CDrawFont* font);

    std::atomic<int32_t> m_nRefs{1};
    CDrawFont* m_pFont;
};
