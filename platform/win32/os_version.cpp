/*
 * Fills a caller's version record from three atomics that QxSetOsVersion overwrites. The caller
 * must set the size field before asking.
 */
#include "platform/win32/os_version.h"

#include <atomic>

namespace {

std::atomic<DWORD> gnMajor{10};
std::atomic<DWORD> gnMinor{0};
std::atomic<DWORD> gnBuild{19041};

constexpr NTSTATUS kStatusInvalidParameter = static_cast<NTSTATUS>(0xC000000D);
constexpr DWORD kPlatformNt = 2;

}  // namespace

NTSTATUS WINAPI RtlGetVersion(OSVERSIONINFOW* info) {
    if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW))
        return kStatusInvalidParameter;
    info->dwMajorVersion = gnMajor.load();
    info->dwMinorVersion = gnMinor.load();
    info->dwBuildNumber = gnBuild.load();
    info->dwPlatformId = kPlatformNt;
    // The record is not cleared as a whole: the size field and the text after this terminator keep
    // what the caller had there.
    info->szCSDVersion[0] = 0;
    return 0;
}

void QxSetOsVersion(DWORD major, DWORD minor, DWORD build) {
    gnMajor.store(major);
    gnMinor.store(minor);
    gnBuild.store(build);
}
