#include "foundation/windows_version.h"

#include "platform/win32/os_version.h"

namespace {

bool bAtLeast(DWORD major, DWORD minor) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (RtlGetVersion(&info) != 0) return false;
    return info.dwMajorVersion > major ||
           (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
}

}  // namespace

bool bIsWindowsVistaOrLater() {
    return bAtLeast(6, 0);
}

bool bIsWindows10OrLater() {
    return bAtLeast(10, 0);
}
