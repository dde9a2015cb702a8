// CXErrorModeGuard: suppresses the system's critical-error boxes around a file-system call
// (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX). Leaving the scope restores the previous
// mode and puts back the last error that the call left.
#pragma once

#include "platform/win32/files.h"
#include "platform/win32/kernel.h"

class CXErrorModeGuard {
public:
    CXErrorModeGuard()
        : m_nPreviousMode(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~CXErrorModeGuard() {
        const DWORD lastError = GetLastError();
        SetErrorMode(m_nPreviousMode);
        SetLastError(lastError);
    }
    CXErrorModeGuard(const CXErrorModeGuard&) = delete;
    CXErrorModeGuard& operator=(const CXErrorModeGuard&) = delete;

private:
    UINT m_nPreviousMode;
};
