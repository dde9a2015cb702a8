#include "draw/text_run_empty.h"

#include "draw/draw_font.h"
#include "foundation/xstring.h"

CTextRunEmpty* CTextRunEmpty::pCreate(CDrawFont* font) {
    return new CTextRunEmpty(font);
}

CTextRunEmpty::CTextRunEmpty(CDrawFont* font) : m_pFont(font) {
    if (m_pFont) m_pFont->AddRef();
}

CTextRunEmpty::~CTextRunEmpty() {
    if (m_pFont) m_pFont->Release();
}

int32_t CTextRunEmpty::AddRef() {
    return ++m_nRefs;
}

int32_t CTextRunEmpty::Release() {
    int32_t left = --m_nRefs;
    if (left == 0) DeleteThis();
    return left;
}

void CTextRunEmpty::GetSize(double out[2]) {
    out[0] = 0.0;
    out[1] = 0.0;
}

int32_t CTextRunEmpty::nXToChar(double, int32_t* trailing) {
    if (trailing) *trailing = 0;
    return -1;
}

void CTextRunEmpty::GetText(CXString& out) {
    out.Empty();
}
