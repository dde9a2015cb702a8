// The user-interface calls the drawing code makes: window DCs, rectangle fills and frames,
// system colours and metrics, window rectangles and rectangle helpers.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/mul_div.h"
#include "platform/win32/user_colours.h"

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_SWAPBUTTON 23
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84
#define SM_REMOTESESSION 0x1000

// A null window means the whole screen.
QX_PLATFORM_API HDC WINAPI GetDC(HWND window);
QX_PLATFORM_API HDC WINAPI GetWindowDC(HWND window);
QX_PLATFORM_API int WINAPI ReleaseDC(HWND window, HDC dc);
QX_PLATFORM_API HWND WINAPI WindowFromDC(HDC dc);
// 96 for a window, 0 for anything else. Also served by the "user32.dll" stand-in library.
QX_PLATFORM_API UINT WINAPI GetDpiForWindow(HWND window);
QX_PLATFORM_API BOOL WINAPI IsWindow(HWND window);
// Stand-in windows are always shown.
QX_PLATFORM_API BOOL WINAPI IsWindowVisible(HWND window);
QX_PLATFORM_API BOOL WINAPI DestroyWindow(HWND window);
QX_PLATFORM_API HWND WINAPI GetDesktopWindow();
QX_PLATFORM_API BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
QX_PLATFORM_API BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
QX_PLATFORM_API BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
QX_PLATFORM_API BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
// Records the rectangle (a null one as the client area) for QxTakeInvalidatedRects.
QX_PLATFORM_API BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);

// Fills and frames with a brush; the rectangle excludes its right and bottom edge. A brush
// value from 1 to 31 stands for the system colour one less than it.
QX_PLATFORM_API int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
QX_PLATFORM_API int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
QX_PLATFORM_API BOOL WINAPI InvertRect(HDC dc, const RECT* rect);
QX_PLATFORM_API HBRUSH WINAPI GetSysColorBrush(int index);
QX_PLATFORM_API int WINAPI GetSystemMetrics(int index);

QX_PLATFORM_API BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
QX_PLATFORM_API BOOL WINAPI SetRectEmpty(LPRECT rect);
QX_PLATFORM_API BOOL WINAPI CopyRect(LPRECT dest, const RECT* source);
QX_PLATFORM_API BOOL WINAPI IsRectEmpty(const RECT* rect);
QX_PLATFORM_API BOOL WINAPI EqualRect(const RECT* a, const RECT* b);
QX_PLATFORM_API BOOL WINAPI PtInRect(const RECT* rect, POINT point);
QX_PLATFORM_API BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
QX_PLATFORM_API BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
QX_PLATFORM_API BOOL WINAPI IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
QX_PLATFORM_API BOOL WINAPI UnionRect(LPRECT dest, const RECT* a, const RECT* b);
