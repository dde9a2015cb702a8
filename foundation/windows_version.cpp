/*
 * Answers version questions by asking ntdll's RtlGetVersion on each call and comparing major, then
 * minor number; nothing is cached.
 */
#include "foundation/windows_version.h"

#include "platform/win32/kernel.h"
#include "platform/win32/ntdll.h"

namespace {

using PFN_RtlGetVersion = NTSTATUS(WINAPI*)(PRTL_OSVERSIONINFOW);

bool bRtlGetVersion(RTL_OSVERSIONINFOW* info) {
    *info = RTL_OSVERSIONINFOW{};
    // RtlGetVersion reads this size to know which structure it was given, so it must be set first.
    info->dwOSVersionInfoSize = sizeof(RTL_OSVERSIONINFOW);
    HMODULE ntdll = LoadLibraryW(u"ntdll.dll");
    if (ntdll == nullptr) return false;
    const auto getVersion = reinterpret_cast<PFN_RtlGetVersion>(
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
    const bool got = getVersion != nullptr && getVersion(info) == STATUS_SUCCESS;
    // Released only after the call, as getVersion points into the library.
    FreeLibrary(ntdll);
    return got;
}

bool bAtLeast(DWORD major, DWORD minor) {
    RTL_OSVERSIONINFOW info;
    if (!bRtlGetVersion(&info)) return false;
    // The minor number counts only for equal majors: 10.0 passes a test for 6.1.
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
