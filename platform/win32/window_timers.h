// Window timers and window properties of the stand-in, with a virtual clock: timers fire only
// when the host advances the clock, in due order, so tests never sleep.
#pragma once

#include "platform/win32/gdi_types.h"

#define WM_TIMER 0x0113

typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// Receives the messages the stand-in sends to a window (WM_TIMER: wParam is the timer id).
typedef void (*QXWINDOWHANDLER)(void* context, HWND window, UINT message, WPARAM wParam,
                                LPARAM lParam);

// Interval clamped to [10, 0x7FFFFFFF]; setting an id the window already has replaces it. The
// callback is not supported (null only). Answers the id (1 for id 0), 0 on failure.
QX_PLATFORM_API UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT ms, TIMERPROC callback);
QX_PLATFORM_API BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

QX_PLATFORM_API BOOL WINAPI SetPropW(HWND window, LPCWSTR name, HANDLE value);
QX_PLATFORM_API HANDLE WINAPI GetPropW(HWND window, LPCWSTR name);
QX_PLATFORM_API HANDLE WINAPI RemovePropW(HWND window, LPCWSTR name);

// The window's message handler (null removes it); the host's controls install theirs.
QX_PLATFORM_API BOOL QxSetWindowMessageHandler(HWND window, QXWINDOWHANDLER handler, void* context);
// Advances the virtual clock by `ms`, delivering WM_TIMER for every timer that falls due, in
// due order (a timer set longer ago first on a tie). Answers the ticks delivered.
QX_PLATFORM_API int QxAdvanceTimerClock(DWORD ms);
// The virtual clock in milliseconds since the process started.
QX_PLATFORM_API ULONGLONG QxGetTimerClock();
// The window's running timers (ids and intervals, up to `capacity`); answers their count.
QX_PLATFORM_API int QxGetWindowTimers(HWND window, UINT_PTR* ids, UINT* intervals, int capacity);
// The rectangles InvalidateRect recorded for the window since the last call (up to
// `capacity`, a null rectangle recorded as the client area); answers their count and forgets them.
QX_PLATFORM_API int QxTakeInvalidatedRects(HWND window, RECT* rects, int capacity);

// Drops the window's timers, properties and handler (DestroyWindow calls it).
void QxForgetWindowTimers(HWND window);
