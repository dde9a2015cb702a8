// The user-interface text calls: formatted text in a rectangle (DrawTextW, DrawTextExW) and
// text with tab stops (GetTabbedTextExtentW, TabbedTextOutW), over the GDI text calls.
#pragma once

#include "platform/win32/gdi_text.h"

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;  // in average character widths
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;  // out: characters processed, line breaks included
};
typedef DRAWTEXTPARAMS* LPDRAWTEXTPARAMS;

// Answers the height of the text (with DT_VCENTER or DT_BOTTOM, the offset from the
// rectangle's top to the bottom of the text), 0 on failure. With DT_MODIFYSTRING and an
// ellipsis the shortened text is written back: the buffer must hold count + 4 characters.
QX_PLATFORM_API int WINAPI DrawTextW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format);
QX_PLATFORM_API int WINAPI DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format,
                                       LPDRAWTEXTPARAMS params);
// Width in the low word, height in the high word; 0 on failure.
QX_PLATFORM_API DWORD WINAPI GetTabbedTextExtentW(HDC dc, LPCWSTR text, int count, int tabCount,
                                                  const INT* tabStops);
QX_PLATFORM_API LONG WINAPI TabbedTextOutW(HDC dc, int x, int y, LPCWSTR text, int count,
                                           int tabCount, const INT* tabStops, int tabOrigin);
