// CFontSelection: a font's HFONT selected into a device context, the previous object selected
// back when it goes.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class CDrawFont;

class CFontSelection {
public:
    CFontSelection() = default;
    // Selects the font (nothing for a null DC or a font without an HFONT).
    CFontSelection(HDC dc, CDrawFont* font);
    ~CFontSelection() { Restore(); }
    CFontSelection(const CFontSelection&) = delete;
    CFontSelection& operator=(const CFontSelection&) = delete;

    // Restores what is selected, then selects the font's HFONT into the DC.
    void Select(HDC dc, CDrawFont* font, int32_t tag);
    void Restore();
    bool bSelected() const { return m_hFont != nullptr; }
    int32_t nGetTag() const { return m_nTag; }

private:
    HDC m_hDC = nullptr;
    HFONT m_hFont = nullptr;
    HGDIOBJ m_hPrevious = nullptr;
    int32_t m_nTag = 0;
};
