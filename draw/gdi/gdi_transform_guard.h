// CGdiTransformGuard: puts a device context's world transform back as it was when the guard
// was made; optionally draws in device pixels meanwhile (identity transform).
#pragma once

#include "platform/win32/gdi_types.h"

class CGdiTransformGuard {
public:
    // With `reset`, reads the world transform and, when that works, sets the identity.
    CGdiTransformGuard(HDC dc, bool reset);
    ~CGdiTransformGuard();
    CGdiTransformGuard(const CGdiTransformGuard&) = delete;
    CGdiTransformGuard& operator=(const CGdiTransformGuard&) = delete;

    // Reads the world transform now (when not read yet); true when it could be read.
    bool bSave();

private:
    HDC m_hDc;
    XFORM m_saved{};
    bool m_bSaved = false;
};
