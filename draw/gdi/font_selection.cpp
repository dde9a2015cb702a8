/*
 * Selects a font's handle into a device context and remembers what it displaced. A non-null
 * m_hFont marks an active selection, so Restore can be called repeatedly.
 */
#include "draw/gdi/font_selection.h"

#include "draw/draw_font.h"
#include "draw/gdi/gdi_font_source.h"
#include "platform/win32/gdi.h"

IGdiFontSource* pGdiFontSource(CDrawFont* font) {
    return dynamic_cast<IGdiFontSource*>(font);
}

CFontSelection::CFontSelection(HDC dc, CDrawFont* font) {
    Select(dc, font, 0);
}

void CFontSelection::Select(HDC dc, CDrawFont* font, int32_t tag) {
    // Runs before the checks, so a Select that finds no font handle still ends the earlier
    // selection and leaves the tag at 0.
    Restore();
    if (dc == nullptr || font == nullptr) return;
    IGdiFontSource* source = pGdiFontSource(font);
    HFONT handle = source != nullptr ? source->hGetFont(dc) : nullptr;
    if (handle == nullptr) return;
    m_hDC = dc;
    m_hFont = handle;
    m_hPrevious = SelectObject(dc, handle);
    m_nTag = tag;
}

void CFontSelection::Restore() {
    if (m_hFont == nullptr) return;
    SelectObject(m_hDC, m_hPrevious);
    m_hDC = nullptr;
    m_hFont = nullptr;
    m_hPrevious = nullptr;
    m_nTag = 0;
}
