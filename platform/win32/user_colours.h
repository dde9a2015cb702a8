// System colours of the user interface, as GetSysColor answers them. The stand-in has no
// desktop theme: it answers the classic default scheme, the same on every call.
#pragma once

#include "platform/win32/types.h"

typedef DWORD COLORREF;

#define COLOR_SCROLLBAR 0
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_BTNTEXT 18
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24

// 0x00BBGGRR; 0 for an index the system does not know.
QX_PLATFORM_API DWORD WINAPI GetSysColor(int index);
