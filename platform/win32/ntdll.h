// The system's version as the kernel reports it: the stand-in is Windows 10, build 19041,
// unless a test picks another.
#pragma once

#include "platform/win32/types.h"

typedef LONG NTSTATUS;
#define STATUS_SUCCESS ((NTSTATUS)0)
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000DL)

struct RTL_OSVERSIONINFOW {
    ULONG dwOSVersionInfoSize;
    ULONG dwMajorVersion;
    ULONG dwMinorVersion;
    ULONG dwBuildNumber;
    ULONG dwPlatformId;
    WCHAR szCSDVersion[128];
};
typedef RTL_OSVERSIONINFOW* PRTL_OSVERSIONINFOW;

// STATUS_INVALID_PARAMETER unless the record's size field is at least that of the record.
QX_PLATFORM_API NTSTATUS WINAPI RtlGetVersion(PRTL_OSVERSIONINFOW info);

// The kernel's own answer, the same version in the same record.
typedef RTL_OSVERSIONINFOW OSVERSIONINFOW;
QX_PLATFORM_API BOOL WINAPI GetVersionExW(OSVERSIONINFOW* info);

// Test hook: the version RtlGetVersion reports from now on.
QX_PLATFORM_API void QxSetOsVersion(DWORD major, DWORD minor, DWORD build);
