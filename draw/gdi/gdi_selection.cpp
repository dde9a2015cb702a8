/*
 * Holds one created GDI object in a device context and undoes that selection before taking the
 * next.
 */
#include "draw/gdi/gdi_selection.h"

#include "platform/win32/gdi.h"

void CGdiSelection::Select(HDC dc, HGDIOBJ created, int32_t tag) {
    Restore();
    if (created == nullptr) return;
    if (dc == nullptr) {
        DeleteObject(created);
        return;
    }
    HGDIOBJ previous = SelectObject(dc, created);
    if (previous == nullptr || previous == HGDI_ERROR) {
        DeleteObject(created);
        return;
    }
    m_hDc = dc;
    m_hCreated = created;
    m_hPrevious = previous;
    m_nTag = tag;
}

void CGdiSelection::Restore() {
    if (m_hCreated == nullptr) return;
    // The displaced object goes back first, because GDI does not delete a pen or brush that is
    // still selected.
    SelectObject(m_hDc, m_hPrevious);
    DeleteObject(m_hCreated);
    m_hDc = nullptr;
    m_hCreated = nullptr;
    m_hPrevious = nullptr;
    m_nTag = 0;
}
