// Uniscribe over the font system. The string analysis shapes a line of text in the font
// selected in a DC (HarfBuzz, with per-script fallback faces and bidirectional ordering),
// measures it per character and draws it back through GDI's text output. The item calls split
// text into items of one script and level (FriBidi), shape an item in the cached font alone
// (no fallback), place, measure and draw its glyphs.
#pragma once

#include "platform/win32/gdi_text.h"
#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

typedef void* SCRIPT_STRING_ANALYSIS;

#define SSA_FALLBACK 0x00000020
#define SSA_GLYPHS 0x00000080
#define USP_E_SCRIPT_NOT_IN_FONT ((HRESULT)0x80040200L)
#ifndef E_PENDING
#define E_PENDING ((HRESULT)0x8000000AL)
#endif

// Script numbers of SCRIPT_ANALYSIS::eScript are the engine's own; 0 is text of no script.
#define SCRIPT_UNDEFINED 0

// The font and the last shaping of an item; made by the first call with a DC.
typedef void* SCRIPT_CACHE;

struct SCRIPT_CONTROL {
    DWORD uDefaultLanguage : 16;
    DWORD fContextDigits : 1;
    DWORD fInvertPreBoundDir : 1;
    DWORD fInvertPostBoundDir : 1;
    DWORD fLinkStringBefore : 1;
    DWORD fLinkStringAfter : 1;
    DWORD fNeutralOverride : 1;
    DWORD fNumericOverride : 1;
    DWORD fLegacyBidiClass : 1;
    DWORD fMergeNeutralItems : 1;
    DWORD fReserved : 7;
};

struct SCRIPT_STATE {
    WORD uBidiLevel : 5;
    WORD fOverrideDirection : 1;
    WORD fInhibitSymSwap : 1;
    WORD fCharShape : 1;
    WORD fDigitSubstitute : 1;
    WORD fInhibitLigate : 1;
    WORD fDisplayZWG : 1;
    WORD fArabicNumContext : 1;
    WORD fGcpClusters : 1;
    WORD fReserved : 1;
    WORD fEngineReserved : 2;
};

struct SCRIPT_ANALYSIS {
    WORD eScript : 10;
    WORD fRTL : 1;
    WORD fLayoutRTL : 1;
    WORD fLinkBefore : 1;
    WORD fLinkAfter : 1;
    WORD fLogicalOrder : 1;
    WORD fNoGlyphIndex : 1;
    SCRIPT_STATE s;
};

struct SCRIPT_ITEM {
    int iCharPos;
    SCRIPT_ANALYSIS a;
};

struct SCRIPT_VISATTR {
    WORD uJustification : 4;
    WORD fClusterStart : 1;
    WORD fDiacritic : 1;
    WORD fZeroWidth : 1;
    WORD fReserved : 1;
    WORD fShapeReserved : 8;
};

struct GOFFSET {
    LONG du;
    LONG dv;  // up
};

struct SCRIPT_FONTPROPERTIES {
    int cBytes;
    WORD wgBlank;
    WORD wgDefault;
    WORD wgInvalid;
    WORD wgKashida;
    int iKashidaWidth;
};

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

// ---- Items ----
// Items of one script and one bidirectional level (the paragraph's base level from the
// state, left to right without one); writes *count + 1 items, the last giving the end.
// E_OUTOFMEMORY when the text needs more than maxItems items.
QX_PLATFORM_API HRESULT WINAPI ScriptItemize(const WCHAR* text, int length, int maxItems,
                                             const SCRIPT_CONTROL* control,
                                             const SCRIPT_STATE* state, SCRIPT_ITEM* items,
                                             int* count);
// Visual-to-logical and logical-to-visual orders of runs from their levels (either may be null).
QX_PLATFORM_API HRESULT WINAPI ScriptLayout(int runs, const BYTE* levels, int* visualToLogical,
                                            int* logicalToVisual);
// Glyphs of an item in visual order in the cache's font (the DC's selected font when the cache
// is empty; E_PENDING without a DC then). Clusters: per character, the index of its cluster's
// first glyph in reading order. A face lacking a glyph fails with USP_E_SCRIPT_NOT_IN_FONT for
// a complex script and gives the default glyph for a simple one.
QX_PLATFORM_API HRESULT WINAPI ScriptShape(HDC dc, SCRIPT_CACHE* cache, const WCHAR* chars,
                                           int count, int maxGlyphs, SCRIPT_ANALYSIS* analysis,
                                           WORD* glyphs, WORD* clusters, SCRIPT_VISATTR* attributes,
                                           int* glyphCount);
// Whole-pixel advances, offsets and the ABC width of shaped glyphs (those of the cache's last
// shaping; other glyphs get their plain advances).
QX_PLATFORM_API HRESULT WINAPI ScriptPlace(HDC dc, SCRIPT_CACHE* cache, const WORD* glyphs,
                                           int glyphCount, const SCRIPT_VISATTR* attributes,
                                           SCRIPT_ANALYSIS* analysis, int* advances,
                                           GOFFSET* offsets, ABC* abc);
QX_PLATFORM_API HRESULT WINAPI ScriptGetFontProperties(HDC dc, SCRIPT_CACHE* cache,
                                                       SCRIPT_FONTPROPERTIES* properties);
// x of a character's leading (or trailing) edge within its item; the characters of a cluster
// share its edges, and a right-to-left character leads at its right edge. Positions before
// the item answer its leading end, positions past it its far end.
QX_PLATFORM_API HRESULT WINAPI ScriptCPtoX(int cp, BOOL trailing, int count, int glyphCount,
                                           const WORD* clusters, const SCRIPT_VISATTR* attributes,
                                           const int* advances, const SCRIPT_ANALYSIS* analysis,
                                           int* x);
// Draws glyphs of the DC's selected font from (x, y) with the DC's alignment, colour and
// background mode; `justify` replaces the advances when given.
QX_PLATFORM_API HRESULT WINAPI ScriptTextOut(HDC dc, SCRIPT_CACHE* cache, int x, int y,
                                             UINT options, const RECT* rect,
                                             const SCRIPT_ANALYSIS* analysis, const WCHAR* reserved,
                                             int reservedCount, const WORD* glyphs, int glyphCount,
                                             const int* advances, const int* justify,
                                             const GOFFSET* offsets);
QX_PLATFORM_API HRESULT WINAPI ScriptCacheGetHeight(HDC dc, SCRIPT_CACHE* cache, LONG* height);
QX_PLATFORM_API HRESULT WINAPI ScriptFreeCache(SCRIPT_CACHE* cache);
