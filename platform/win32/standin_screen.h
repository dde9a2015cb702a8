// Controls of the stand-in's screen and windows, for tests and the host. The screen is one
// pixel surface (GetDC(NULL) draws on it); a stand-in window is a rectangle of the screen whose
// DCs draw into its client area.
#pragma once

#include "platform/win32/gdi_types.h"

// Resizes the screen (cleared to black); bits per pixel 16, 24 or 32. The default is
// 1920x1080 at 32 bits. DCs of the old screen keep drawing on it until released.
QX_PLATFORM_API BOOL QxSetScreen(int width, int height, int bitsPerPixel);
// A window at `windowRect` (screen coordinates) whose client area is `clientRect` (screen
// coordinates, inside the window rectangle). DestroyWindow ends it.
QX_PLATFORM_API HWND QxCreateStandInWindow(const RECT* windowRect, const RECT* clientRect);
// An invisible resize border of `pixels` on the window's left, right and bottom edges (0 by
// default): inside the window rectangle but outside its extended frame bounds.
QX_PLATFORM_API BOOL QxSetWindowInvisibleBorder(HWND window, int pixels);
// The window's invisible border; 0 for an unknown window.
QX_PLATFORM_API int QxGetWindowInvisibleBorder(HWND window);
// Whether GetSystemMetrics(SM_REMOTESESSION) reports a remote desktop session (default: no).
QX_PLATFORM_API void QxSetRemoteSession(BOOL remote);
