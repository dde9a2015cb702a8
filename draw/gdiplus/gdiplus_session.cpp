/*
 * Decides from the Windows version and the session number whether GDI+ may be used, and caches the
 * answer in an atomic.
 */
#include "draw/gdiplus/gdiplus_session.h"

#include <atomic>

#include "foundation/windows_version.h"
#include "platform/win32/kernel.h"
#include "platform/win32/session.h"

namespace {

// -1 not computed yet, else 0 or 1.
std::atomic<int> gnAllowed{-1};

bool bCompute() {
    if (!bIsWindowsVistaOrLater() || bIsWindows10OrLater()) return true;
    DWORD session = 0;
    // An unreadable session number counts as allowed; only session 0, where services run, is
    // refused.
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) return true;
    return session != 0;
}

}  // namespace

bool bGdiPlusAllowedInSession() {
    int answer = gnAllowed.load();
    if (answer < 0) {
        answer = bCompute() ? 1 : 0;
        gnAllowed.store(answer);
    }
    return answer == 1;
}

void ForgetGdiPlusSessionAnswer() {
    gnAllowed.store(-1);
}
