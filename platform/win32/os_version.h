// The operating system's version as the kernel reports it. The stand-in is Windows 10.0,
// build 19041, unless a test picks another.
#pragma once

#include "platform/win32/types.h"

typedef LONG NTSTATUS;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};

// 0 (success); STATUS_INVALID_PARAMETER (0xC000000D) for null or a size below the record's.
QX_PLATFORM_API NTSTATUS WINAPI RtlGetVersion(OSVERSIONINFOW* info);

// Test hook: the version reported from now on.
QX_PLATFORM_API void QxSetOsVersion(DWORD major, DWORD minor, DWORD build);
