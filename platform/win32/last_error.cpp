// The last-error slot. It lives in this shared library only, so the module, the VM stand-in
// and the tests of one process all see the same slot of a thread.
#include "platform/win32/kernel.h"

namespace {
thread_local DWORD tLastError = ERROR_SUCCESS;
}

DWORD WINAPI GetLastError() {
    return tLastError;
}

void WINAPI SetLastError(DWORD code) {
    tLastError = code;
}
