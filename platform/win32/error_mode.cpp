// The process's error mode. There are no critical-error boxes to suppress here; the mode
// is kept so that callers that save and restore it see their own values.
#include <atomic>

#include "platform/win32/files.h"

namespace {
std::atomic<UINT> gErrorMode{0};
}

UINT WINAPI SetErrorMode(UINT mode) {
    return gErrorMode.exchange(mode);
}

UINT WINAPI GetErrorMode() {
    return gErrorMode.load();
}
