// Glyph metrics by index and the font file behind the selected font.
#pragma once

#include "platform/win32/gdi_types.h"

#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_NATIVE 2
#define GGO_GLYPH_INDEX 0x0080

struct FIXED {
    WORD fract;
    short value;
};

struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};

struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;  // y upward from the baseline
    short gmCellIncX;
    short gmCellIncY;
};
typedef GLYPHMETRICS* LPGLYPHMETRICS;

// Only GGO_METRICS (with or without GGO_GLYPH_INDEX) under the identity matrix is served; the
// answer is 0 then (no buffer needed). Other formats and matrices fail with GDI_ERROR.
QX_PLATFORM_API DWORD WINAPI GetGlyphOutlineW(HDC dc, UINT glyph, UINT format,
                                              LPGLYPHMETRICS metrics, DWORD bufferSize,
                                              void* buffer, const MAT2* matrix);
// Table 0 only: the whole file of the face the selected font resolved to, from `offset`. A
// null buffer asks the size that remains.
QX_PLATFORM_API DWORD WINAPI GetFontData(HDC dc, DWORD table, DWORD offset, void* buffer,
                                         DWORD size);
