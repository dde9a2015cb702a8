// File-version resources of the libraries the stand-in offers ("Version.dll"): a library
// whose version text is registered answers a version block laid out as a system resource
// (fixed file information, the string table of one translation and the translation list).
#pragma once

#include "platform/win32/types.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_DLL 0x00000002L

QX_PLATFORM_API DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
QX_PLATFORM_API BOOL WINAPI GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size,
                                                LPVOID data);
QX_PLATFORM_API BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer,
                                           UINT* length);

// Gives a stand-in library (by file name, e.g. u"gdiplus.dll") a version resource whose
// FileVersion is `fileVersion` ("major.minor.build.revision", optionally followed by a
// space and a tag); null removes it.
QX_PLATFORM_API BOOL QxSetStandInFileVersion(LPCWSTR libraryName, LPCWSTR fileVersion);
