/*
 * Answers version queries from three process-wide atomics, which QxSetOsVersion can replace at run
 * time. GetVersionExW goes through RtlGetVersion, so both report the same numbers. RtlGetVersion
 * can also be found by name, through a resolver registered during static initialisation.
 */
#include "platform/win32/ntdll.h"

#include <atomic>
#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/kernel.h"
#include "platform/win32/standin_libraries.h"

namespace {

std::atomic<ULONG> gnMajor{10};
std::atomic<ULONG> gnMinor{0};
std::atomic<ULONG> gnBuild{19041};

}  // namespace

QX_PLATFORM_API NTSTATUS WINAPI RtlGetVersion(PRTL_OSVERSIONINFOW info) {
    if (info == nullptr || info->dwOSVersionInfoSize < sizeof(RTL_OSVERSIONINFOW))
        return STATUS_INVALID_PARAMETER;
    // The caller's size is saved because the memset clears that field too. A size larger than the
    // record is accepted and handed back unchanged, but nothing past the record is written.
    const ULONG size = info->dwOSVersionInfoSize;
    std::memset(info, 0, sizeof(RTL_OSVERSIONINFOW));
    info->dwOSVersionInfoSize = size;
    info->dwMajorVersion = gnMajor.load();
    info->dwMinorVersion = gnMinor.load();
    info->dwBuildNumber = gnBuild.load();
    info->dwPlatformId = 2;  // VER_PLATFORM_WIN32_NT
    return STATUS_SUCCESS;
}

QX_PLATFORM_API BOOL WINAPI GetVersionExW(OSVERSIONINFOW* info) {
    if (RtlGetVersion(info) == STATUS_SUCCESS) return TRUE;
    // The status code is not passed on: failure becomes FALSE plus the last error.
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

QX_PLATFORM_API void QxSetOsVersion(DWORD major, DWORD minor, DWORD build) {
    gnMajor.store(major);
    gnMinor.store(minor);
    gnBuild.store(build);
}

namespace {

void* ResolveNtdll(const char* procName) {
    if (procName != nullptr && std::strcmp(procName, "RtlGetVersion") == 0)
        return reinterpret_cast<void*>(&RtlGetVersion);
    return nullptr;
}

// "ntdll.dll" as a stand-in library, so that callers can look RtlGetVersion up by name.
const bool kRegistered = QxRegisterStandInLibrary(u"ntdll.dll", &ResolveNtdll) != FALSE;

}  // namespace
