// One session for the whole machine; processes are looked up through the kernel's own table.
#include "platform/win32/session.h"

#include <signal.h>

#include <atomic>
#include <cerrno>

#include "platform/win32/kernel.h"

namespace {
std::atomic<DWORD> gnSessionId{1};

bool bProcessExists(DWORD processId) {
    if (processId == GetCurrentProcessId()) return true;
    // 0 would reach a whole process group through kill(); ids past pid_t are no process.
    if (processId == 0 || processId > 0x7FFFFFFF) return false;
    return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}
}  // namespace

BOOL WINAPI ProcessIdToSessionId(DWORD processId, DWORD* sessionId) {
    if (sessionId == nullptr || !bProcessExists(processId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *sessionId = gnSessionId.load();
    return TRUE;
}

void QxSetSessionId(DWORD sessionId) {
    gnSessionId.store(sessionId);
}
