// "Msimg32.dll": alpha blending and gradient fills. The module loads it by name and looks the
// calls up with GetProcAddress; these declarations give the calls' types (and let tests call
// them directly).
#pragma once

#include "platform/win32/gdi_types.h"

// Per-pixel sources (AC_SRC_ALPHA) are premultiplied 32-bit pixels.
QX_PLATFORM_API BOOL WINAPI AlphaBlend(HDC dest, int xDest, int yDest, int destWidth,
                                       int destHeight, HDC source, int xSrc, int ySrc, int srcWidth,
                                       int srcHeight, BLENDFUNCTION blend);
QX_PLATFORM_API BOOL WINAPI GradientFill(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, void* mesh,
                                         ULONG meshCount, ULONG mode);

typedef BOOL(WINAPI* QxAlphaBlendProc)(HDC, int, int, int, int, HDC, int, int, int, int,
                                       BLENDFUNCTION);
typedef BOOL(WINAPI* QxGradientFillProc)(HDC, PTRIVERTEX, ULONG, void*, ULONG, ULONG);
