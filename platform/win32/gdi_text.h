// The text calls of the 2-D graphics interface: fonts as GDI objects, text metrics and
// extents, glyph indices, character placement, font enumeration and text output. Text is
// shaped and drawn by the stand-in's font system; metrics and advances are whole pixels, so
// that what is measured is what is drawn.
#pragma once

#include "platform/win32/gdi_types.h"

typedef int* LPINT;
typedef WORD* LPWORD;

// ---- Weights ----
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

// ---- Character sets ----
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238

// ---- Precision and quality ----
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define CLEARTYPE_NATURAL_QUALITY 6

// ---- Text alignment (SetTextAlign) ----
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
#define TA_MASK (TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING)

// ---- ExtTextOutW options ----
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080
#define ETO_IGNORELANGUAGE 0x1000
#define ETO_PDY 0x2000

// ---- Character placement and language information ----
#define GCP_DBCS 0x0001
#define GCP_REORDER 0x0002
#define GCP_USEKERNING 0x0008
#define GCP_GLYPHSHAPE 0x0010
#define GCP_LIGATE 0x0020
#define GCP_DIACRITIC 0x0100
#define GCP_KASHIDA 0x0400
#define GCP_ERROR 0x8000
#define GCP_JUSTIFY 0x00010000
#define GCP_CLASSIN 0x00080000
#define GCP_MAXEXTENT 0x00100000
#define FLI_MASK 0x103B
#define FLI_GLYPHS 0x00040000

#define GGI_MARK_NONEXISTING_GLYPHS 0x0001

// ---- tmPitchAndFamily bits (TMPF_FIXED_PITCH is set for variable-pitch fonts) ----
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_DEVICE 0x08
#define TMPF_TRUETYPE 0x04

// ---- Font enumeration ----
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
#define NTM_REGULAR 0x00000040
#define NTM_BOLD 0x00000020
#define NTM_ITALIC 0x00000001
#define NTM_TT_OPENTYPE 0x00020000

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICW* LPTEXTMETRICW;
typedef TEXTMETRICW* PTEXTMETRICW;

struct NEWTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};

struct FONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
};

struct NEWTEXTMETRICEXW {
    NEWTEXTMETRICW ntmTm;
    FONTSIGNATURE ntmFontSig;
};

struct ENUMLOGFONTEXW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[64];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE];
};
typedef ENUMLOGFONTEXW* LPENUMLOGFONTEXW;

// The callback receives an ENUMLOGFONTEXW (as a LOGFONTW) and a NEWTEXTMETRICEXW (as a
// TEXTMETRICW); a return of 0 ends the enumeration.
typedef int(CALLBACK* FONTENUMPROCW)(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM);

struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};
typedef ABC* LPABC;

struct GCP_RESULTSW {
    DWORD lStructSize;
    LPWSTR lpOutString;
    UINT* lpOrder;
    int* lpDx;
    int* lpCaretPos;
    LPSTR lpClass;
    LPWSTR lpGlyphs;
    UINT nGlyphs;
    int nMaxFit;
};
typedef GCP_RESULTSW* LPGCP_RESULTSW;

// ---- Fonts ----
QX_PLATFORM_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW* logFont);
// Test hook: from now on every logical font CreateFontIndirectW makes is also handed to
// `watcher` with `context` (null: none). Fonts are still made as before.
typedef void (*QxFontCreationWatcher)(const LOGFONTW* logFont, void* context);
QX_PLATFORM_API void QxWatchFontCreation(QxFontCreationWatcher watcher, void* context);
QX_PLATFORM_API HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation,
                                         int weight, DWORD italic, DWORD underline, DWORD strikeOut,
                                         DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                                         DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
// The face the selected font resolved to (a face that is not installed reports the one used).
QX_PLATFORM_API int WINAPI GetTextFaceW(HDC dc, int count, LPWSTR face);
QX_PLATFORM_API BOOL WINAPI GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
QX_PLATFORM_API int WINAPI EnumFontFamiliesExW(HDC dc, LOGFONTW* logFont, FONTENUMPROCW proc,
                                               LPARAM param, DWORD flags);

// ---- Measuring ----
QX_PLATFORM_API BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
// Bytes in the DC's code page (the ANSI code page here).
QX_PLATFORM_API BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size);
QX_PLATFORM_API BOOL WINAPI GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent,
                                                  LPINT fit, LPINT extents, LPSIZE size);
QX_PLATFORM_API BOOL WINAPI GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths);
QX_PLATFORM_API BOOL WINAPI GetCharABCWidthsW(HDC dc, UINT first, UINT last, LPABC widths);
QX_PLATFORM_API DWORD WINAPI GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, LPWORD glyphs,
                                              DWORD flags);
QX_PLATFORM_API DWORD WINAPI GetCharacterPlacementW(HDC dc, LPCWSTR text, int count, int maxExtent,
                                                    LPGCP_RESULTSW results, DWORD flags);
QX_PLATFORM_API DWORD WINAPI GetFontLanguageInfo(HDC dc);
QX_PLATFORM_API int WINAPI SetTextCharacterExtra(HDC dc, int extra);
QX_PLATFORM_API int WINAPI GetTextCharacterExtra(HDC dc);

// ---- Output ----
QX_PLATFORM_API BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect,
                                        LPCWSTR text, UINT count, const INT* dx);
QX_PLATFORM_API BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
