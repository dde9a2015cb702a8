// Uniscribe's string analysis over the font system: a line of text shaped in the font
// selected in a DC (HarfBuzz, with per-script fallback faces and bidirectional ordering),
// measured per character and drawn back through GDI's text output.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

typedef void* SCRIPT_STRING_ANALYSIS;

#define SSA_FALLBACK 0x00000020
#define SSA_GLYPHS 0x00000080
#define USP_E_SCRIPT_NOT_IN_FONT ((HRESULT)0x80040200L)

// The control, state, tab and class arguments are accepted and not read: the analysis uses
// the default paragraph (left to right, no tabs).
QX_PLATFORM_API HRESULT WINAPI ScriptStringAnalyse(HDC dc, const void* text, int length, int glyphs,
                                                   int charset, DWORD flags, int requestedWidth,
                                                   const void* control, const void* state,
                                                   const int* dx, const void* tabs,
                                                   const BYTE* inClass,
                                                   SCRIPT_STRING_ANALYSIS* out);
// Width of the line and height of the font; null for a null analysis.
QX_PLATFORM_API const SIZE* WINAPI ScriptString_pSize(SCRIPT_STRING_ANALYSIS analysis);
// x of the character's leading (or trailing) edge; a right-to-left character leads at its
// right edge.
QX_PLATFORM_API HRESULT WINAPI ScriptStringCPtoX(SCRIPT_STRING_ANALYSIS analysis, int cp,
                                                 BOOL trailing, int* x);
// The character under x, and 1 in *trailing when x lies in its trailing half; before the
// line -1, after it the length.
QX_PLATFORM_API HRESULT WINAPI ScriptStringXtoCP(SCRIPT_STRING_ANALYSIS analysis, int x, int* cp,
                                                 int* trailing);
// Draws the line at (x, y) on the DC it was analysed on, with that DC's alignment, colour and
// background mode.
QX_PLATFORM_API HRESULT WINAPI ScriptStringOut(SCRIPT_STRING_ANALYSIS analysis, int x, int y,
                                               UINT options, const RECT* clip, int selectionMin,
                                               int selectionMax, BOOL disabled);
QX_PLATFORM_API HRESULT WINAPI ScriptStringFree(SCRIPT_STRING_ANALYSIS* analysis);
