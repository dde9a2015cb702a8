/*
 * Reads the world transform at most once and writes it back on destruction only if that read
 * worked, so a failed read changes nothing.
 */
#include "draw/gdi/gdi_transform_guard.h"

#include "platform/win32/gdi.h"

CGdiTransformGuard::CGdiTransformGuard(HDC dc, bool reset) : m_hDc(dc) {
    if (reset && bSave()) ModifyWorldTransform(m_hDc, nullptr, MWT_IDENTITY);
}

bool CGdiTransformGuard::bSave() {
    if (!m_bSaved && m_hDc != nullptr) m_bSaved = GetWorldTransform(m_hDc, &m_saved) != FALSE;
    return m_bSaved;
}

CGdiTransformGuard::~CGdiTransformGuard() {
    if (m_bSaved) SetWorldTransform(m_hDc, &m_saved);
}
