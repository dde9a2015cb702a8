// CGdiSelection: a GDI object created for a device context and selected into it, with the
// object it displaced. Restore selects the displaced object back and deletes the created one.
// The tag records the saved-state depth at which the selection was made, so that restoring
// that saved state undoes it.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class CGdiSelection {
public:
    CGdiSelection() = default;
    // A drawing-time selection, undone when the object goes.
    CGdiSelection(HDC dc, HGDIOBJ created) { Select(dc, created, 0); }
    ~CGdiSelection() { Restore(); }
    CGdiSelection(const CGdiSelection&) = delete;
    CGdiSelection& operator=(const CGdiSelection&) = delete;

    // Restores what this held, then selects `created` (owned from now on) into `dc`. A null
    // device context or object leaves the selection empty (and deletes `created`).
    void Select(HDC dc, HGDIOBJ created, int32_t tag);
    void Restore();

    bool bIsEmpty() const { return m_hCreated == nullptr; }
    int32_t nGetTag() const { return m_nTag; }
    HGDIOBJ hGetObject() const { return m_hCreated; }

private:
    HDC m_hDc = nullptr;
    HGDIOBJ m_hCreated = nullptr;
    HGDIOBJ m_hPrevious = nullptr;
    int32_t m_nTag = 0;
};
