// Window attributes of the desktop window manager: the stand-in answers the extended frame
// bounds, the window rectangle less its invisible resize border.
#pragma once

#include "platform/win32/gdi_types.h"

#define DWMWA_EXTENDED_FRAME_BOUNDS 9
#define E_HANDLE ((HRESULT)0x80070006L)

// Attribute 9 into a RECT (size 16); E_HANDLE for a window that does not exist, E_INVALIDARG
// for another attribute or size.
QX_PLATFORM_API HRESULT WINAPI DwmGetWindowAttribute(HWND window, DWORD attribute, void* value,
                                                     DWORD size);
