// Icons made from icon resources (a DIB of doubled height: colour table, XOR rows, AND rows):
// an icon holds a colour bitmap and a 1-bit mask; GetIconInfo hands out copies of both.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

QX_DECLARE_HANDLE(HICON);

#ifndef LR_DEFAULTCOLOR
#define LR_DEFAULTCOLOR 0x0000
#endif

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;  // the caller deletes both
    HBITMAP hbmColor;
};

// Null for a resource whose sizes do not fit its bytes, and for PNG resources. The icon keeps
// the resource's own size: other cx, cy are not stretched to.
QX_PLATFORM_API HICON WINAPI CreateIconFromResourceEx(BYTE* bytes, DWORD size, BOOL icon,
                                                      DWORD version, int cx, int cy, UINT flags);
QX_PLATFORM_API HICON WINAPI CreateIconFromResource(BYTE* bytes, DWORD size, BOOL icon,
                                                    DWORD version);
QX_PLATFORM_API BOOL WINAPI DestroyIcon(HICON icon);
QX_PLATFORM_API BOOL WINAPI GetIconInfo(HICON icon, ICONINFO* info);
