// The 2-D graphics interface: device contexts, bitmaps, blits, pens, brushes, shapes, paths,
// regions, clipping, coordinate spaces and device capabilities. Everything is drawn by the
// stand-in's software renderer with the pixel rules of the real system: shapes leave out the
// right and bottom edge of their box, no antialiasing, and 32-bit pixels keep 0 in their alpha
// byte.
#pragma once

#include "platform/win32/gdi_types.h"

// ---- Results ----
#define ERROR 0
// The region and clipping calls that return int answer with these: empty, one rectangle, or more
// than one. ERROR shares the value 0 with FALSE, so NULLREGION is a success even though nothing is
// left.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
// Meant for comparison with a DWORD result. Where long has 64 bits this literal is a positive
// number and does not equal an int of -1.
#define GDI_ERROR 0xFFFFFFFFL
// All bits set, so a test for null alone does not catch it.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))
// The last error of a path call made out of order.
#ifndef ERROR_CAN_NOT_COMPLETE
#define ERROR_CAN_NOT_COMPLETE 1003L
#endif

// ---- Object types (GetObjectType, GetCurrentObject) ----
#define OBJ_PEN 1
// GetObjectType answers 0 for a handle it does not know, which is why the numbering starts at 1.
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

// ---- Stock objects ----
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// The same object under two names: a shape drawn with it keeps its interior unpainted.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// The numbering skips 9, so these indexes cannot be walked as an unbroken range.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
// Unlike the other stock brushes and pens, DC_BRUSH and DC_PEN have no fixed colour: they paint
// with what SetDCBrushColor and SetDCPenColor last set on the DC.
#define DC_BRUSH 18
#define DC_PEN 19

// ---- Ternary raster operations (BitBlt, StretchBlt, PatBlt) ----
#define SRCCOPY 0x00CC0020
// Bits 16 to 23 are the truth table of the operation, with pattern 0xF0, source 0xCC and
// destination 0xAA. SRCPAINT is source OR destination: 0xCC | 0xAA = 0xEE.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
// Source AND NOT destination: 0xCC & 0x55 = 0x44.
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
// The pattern, the inverted source and the destination combined with OR: 0xF0 | 0x33 | 0xAA =
// 0xFB.
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
// This and CAPTUREBLT are flags above the operation byte and are combined with a code by OR:
// CAPTUREBLT | SRCCOPY is 0x40CC0020. Code that looks up the operation has to mask them off first.
#define NOMIRRORBITMAP 0x80000000
#define CAPTUREBLT 0x40000000

// ---- Binary raster operations (SetROP2) ----
#define R2_BLACK 1
// Each code is a four-bit truth table plus 1, with pen 1100 and destination 1010. R2_XORPEN is
// 0110, which is 6, plus 1 = 7; R2_COPYPEN is 1100, which is 12, plus 1 = 13.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// ---- Drawing attributes ----
#define TRANSPARENT 1
#define OPAQUE 2

// Polygon fill modes. ALTERNATE fills where a ray crosses an odd number of edges, WINDING where
// the crossings do not cancel out; the middle of a five-pointed star drawn in one stroke is filled
// only by WINDING.
#define ALTERNATE 1
#define WINDING 2

// Says what happens to pixels dropped when shrinking: the first two combine them with AND or OR,
// COLORONCOLOR discards them and HALFTONE averages them.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// Used by the arc-drawing calls to choose which of the two arcs between the end points is meant.
#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// Changes the meaning of the colour given to ExtFloodFill: here it is the boundary at which
// filling stops, with FLOODFILLSURFACE it is the colour being replaced.
#define FLOODFILLBORDER 0
#define FLOODFILLSURFACE 1

// ---- Pens ----
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
// A pen style packs four fields into one DWORD. PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT |
// PS_DASH is 0x00012201, and this mask takes the 1 (PS_DASH) out of it.
#define PS_STYLE_MASK 0x0000000F
// Zero, like PS_JOIN_ROUND and PS_COSMETIC, so it cannot be found with a bit test: mask the field
// and compare.
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// ---- Brushes ----
#define BS_SOLID 0
#define BS_NULL 1
// Same value as BS_NULL, so a switch over brush styles can hold only one of the two names.
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8

// Hatch numbers start at 0, so a zero hatch is a real pattern and not "none".
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// ---- Regions ----
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// The only mode here in which the order of the sources matters: it keeps the first region minus
// the second.
#define RGN_DIFF 4
// Takes the first source alone; the second is ignored.
#define RGN_COPY 5

// ---- Coordinate spaces ----
#define GM_COMPATIBLE 1
// World transforms need this mode; under GM_COMPATIBLE, SetWorldTransform fails.
#define GM_ADVANCED 2

#define MWT_IDENTITY 1
// Points are row vectors, so the left matrix acts first: MWT_LEFTMULTIPLY applies the new
// transform before the current one, MWT_RIGHTMULTIPLY after it.
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

#define MM_TEXT 1
// From here to MM_TWIPS the units are physical and y grows upwards, the reverse of MM_TEXT;
// drawing below the origin needs negative y values.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
// Uses one scale for both axes, so the viewport extent may be shrunk to fit. Set the window extent
// before the viewport extent.
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

#define LAYOUT_RTL 0x00000001
#define LAYOUT_BTT 0x00000002
#define LAYOUT_VBH 0x00000004
#define LAYOUT_BITMAPORIENTATIONPRESERVED 0x00000008

// ---- Device capabilities (GetDeviceCaps) ----
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
// Pixels per logical inch, the usual base for turning points into pixels: 12 points at 96 per inch
// are 12 * 96 / 72 = 16 pixels.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define VREFRESH 116
// Vertical comes before horizontal here, the other way round from HORZRES and VERTRES.
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define BLTALIGNMENT 119
#define SHADEBLENDCAPS 120

#define DT_RASDISPLAY 1

// Bits of the RASTERCAPS answer, to be tested with & because several can be set at once.
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// Bits of the SHADEBLENDCAPS answer; not to be confused with RASTERCAPS bits of the same value.
#define SB_CONST_ALPHA 0x00000001
#define SB_PIXEL_ALPHA 0x00000002
#define SB_PREMULT_ALPHA 0x00000004
#define SB_GRAD_RECT 0x00000010
#define SB_GRAD_TRI 0x00000020

// CreateDIBitmap: initialise the bitmap from the given bits.
#define CBM_INIT 0x04

// ---- Device contexts and objects ----
QX_PLATFORM_API HDC WINAPI CreateCompatibleDC(HDC dc);
// For DCs made by CreateCompatibleDC. Select the original objects back in first, so that the
// caller's own can be deleted.
QX_PLATFORM_API BOOL WINAPI DeleteDC(HDC dc);
// Returns the object that was replaced, which the caller should keep and select back before
// deleting its own. For a region the result is a region code instead, with HGDI_ERROR on failure.
QX_PLATFORM_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
// An object must not be deleted while it is selected into a DC. Stock objects need no deletion.
QX_PLATFORM_API BOOL WINAPI DeleteObject(HGDIOBJ object);
QX_PLATFORM_API HGDIOBJ WINAPI GetStockObject(int index);
QX_PLATFORM_API HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);
QX_PLATFORM_API DWORD WINAPI GetObjectType(HGDIOBJ object);
// With a null buffer it returns the size needed. The structure written depends on the kind of
// object, so `size` has to match that kind.
QX_PLATFORM_API int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
QX_PLATFORM_API int WINAPI SaveDC(HDC dc);
// A positive number is a value SaveDC returned, a negative one counts back from the newest: -1
// undoes the last SaveDC. States saved after the restored one are dropped too.
QX_PLATFORM_API BOOL WINAPI RestoreDC(HDC dc, int saved);
QX_PLATFORM_API int WINAPI GetDeviceCaps(HDC dc, int index);
// Call it before touching the pixels of a DIB section directly, so that drawing still queued has
// reached them.
QX_PLATFORM_API BOOL WINAPI GdiFlush();

// ---- Bitmaps ----
QX_PLATFORM_API HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage,
                                                void** bits, HANDLE section, DWORD offset);
// Takes its format from what `dc` has selected. A new memory DC holds a 1 by 1 monochrome bitmap,
// so pass the DC it was made from to get colour.
QX_PLATFORM_API HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
// Rows here are padded to 2 bytes, while DIB rows are padded to 4: three 24-bit pixels take 10
// bytes in this call and 12 in a DIB.
QX_PLATFORM_API HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitCount,
                                            const void* bits);
QX_PLATFORM_API HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init,
                                              const void* bits, const BITMAPINFO* info, UINT usage);
QX_PLATFORM_API LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG bytes, LPVOID bits);
// With null `bits` it only fills in the header, which lets the caller work out the buffer size.
// The result is a number of scan lines, with 0 for failure.
QX_PLATFORM_API int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                                     LPBITMAPINFO info, UINT usage);
QX_PLATFORM_API int WINAPI SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines,
                                     const void* bits, const BITMAPINFO* info, UINT usage);
// Copies without scaling. `startScan` and `lines` describe the part of the image held in `bits`,
// so a large image can be sent in bands.
QX_PLATFORM_API int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width,
                                             DWORD height, int xSrc, int ySrc, UINT startScan,
                                             UINT lines, const void* bits, const BITMAPINFO* info,
                                             UINT usage);
QX_PLATFORM_API int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int destWidth,
                                         int destHeight, int xSrc, int ySrc, int srcWidth,
                                         int srcHeight, const void* bits, const BITMAPINFO* info,
                                         UINT usage, DWORD rop);

// ---- Blits ----
QX_PLATFORM_API BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source,
                                   int xSrc, int ySrc, DWORD rop);
// Source and destination sizes of opposite sign mirror the image along that axis.
QX_PLATFORM_API BOOL WINAPI StretchBlt(HDC dest, int xDest, int yDest, int destWidth,
                                       int destHeight, HDC source, int xSrc, int ySrc, int srcWidth,
                                       int srcHeight, DWORD rop);
// There is no source DC, so only operations that ignore the source fit, such as PATCOPY,
// PATINVERT, DSTINVERT, BLACKNESS and WHITENESS.
QX_PLATFORM_API BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
QX_PLATFORM_API int WINAPI SetStretchBltMode(HDC dc, int mode);
QX_PLATFORM_API int WINAPI GetStretchBltMode(HDC dc);
// Moves the point where brush patterns start. Call it after choosing HALFTONE stretching, which
// can otherwise leave the brush misaligned.
QX_PLATFORM_API BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
QX_PLATFORM_API BOOL WINAPI GetBrushOrgEx(HDC dc, LPPOINT origin);

// ---- Pens and brushes ----
QX_PLATFORM_API HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
// The width sits in the x member of a POINT; y is not used.
QX_PLATFORM_API HPEN WINAPI CreatePenIndirect(const LOGPEN* pen);
// A cosmetic pen must have width 1. `styles` holds dash and gap lengths and counts only with
// PS_USERSTYLE; otherwise pass 0 and null.
QX_PLATFORM_API HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush,
                                         DWORD styleCount, const DWORD* styles);
QX_PLATFORM_API HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
QX_PLATFORM_API HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF colour);
QX_PLATFORM_API HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
QX_PLATFORM_API HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);
QX_PLATFORM_API COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF colour);
QX_PLATFORM_API COLORREF WINAPI GetDCBrushColor(HDC dc);
QX_PLATFORM_API COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF colour);
QX_PLATFORM_API COLORREF WINAPI GetDCPenColor(HDC dc);

// ---- Attributes ----
QX_PLATFORM_API int WINAPI SetROP2(HDC dc, int rop2);
QX_PLATFORM_API int WINAPI GetROP2(HDC dc);
QX_PLATFORM_API int WINAPI SetBkMode(HDC dc, int mode);
QX_PLATFORM_API int WINAPI GetBkMode(HDC dc);
QX_PLATFORM_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour);
QX_PLATFORM_API COLORREF WINAPI GetBkColor(HDC dc);
// Kept with the rest of the DC state (SaveDC saves it); the text calls read it.
QX_PLATFORM_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);
QX_PLATFORM_API COLORREF WINAPI GetTextColor(HDC dc);
QX_PLATFORM_API UINT WINAPI SetTextAlign(HDC dc, UINT align);
QX_PLATFORM_API UINT WINAPI GetTextAlign(HDC dc);
QX_PLATFORM_API int WINAPI SetPolyFillMode(HDC dc, int mode);
QX_PLATFORM_API int WINAPI GetPolyFillMode(HDC dc);
QX_PLATFORM_API int WINAPI SetArcDirection(HDC dc, int direction);
QX_PLATFORM_API int WINAPI GetArcDirection(HDC dc);
QX_PLATFORM_API BOOL WINAPI SetMiterLimit(HDC dc, float limit, float* previous);
QX_PLATFORM_API BOOL WINAPI GetMiterLimit(HDC dc, float* limit);

// ---- Pixels ----
QX_PLATFORM_API COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour);
// Like SetPixel, but it does not report the colour actually set.
QX_PLATFORM_API BOOL WINAPI SetPixelV(HDC dc, int x, int y, COLORREF colour);
QX_PLATFORM_API COLORREF WINAPI GetPixel(HDC dc, int x, int y);

// ---- Lines and curves ----
QX_PLATFORM_API BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
QX_PLATFORM_API BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT position);
// Draws from the current position up to, but not including, the end point, then moves the position
// there. Joined segments therefore do not paint their shared pixel twice.
QX_PLATFORM_API BOOL WINAPI LineTo(HDC dc, int x, int y);
QX_PLATFORM_API BOOL WINAPI Polyline(HDC dc, const POINT* points, int count);
// Starts at the current position and moves it to the last point, whereas Polyline neither uses nor
// changes it.
QX_PLATFORM_API BOOL WINAPI PolylineTo(HDC dc, const POINT* points, DWORD count);
QX_PLATFORM_API BOOL WINAPI PolyPolyline(HDC dc, const POINT* points, const DWORD* counts,
                                         DWORD polylines);
// Needs 3n + 1 points for n curves, so two curves take 7. PolyBezierTo starts at the current
// position and takes 3n, here 6.
QX_PLATFORM_API BOOL WINAPI PolyBezier(HDC dc, const POINT* points, DWORD count);
QX_PLATFORM_API BOOL WINAPI PolyBezierTo(HDC dc, const POINT* points, DWORD count);
// The start and end points need not lie on the curve: lines from the centre of the box through
// them mark where the arc begins and ends.
QX_PLATFORM_API BOOL WINAPI Arc(HDC dc, int left, int top, int right, int bottom, int xStart,
                                int yStart, int xEnd, int yEnd);
// Unlike Arc, it first draws a line from the current position to the start of the arc, and leaves
// the position at its end.
QX_PLATFORM_API BOOL WINAPI ArcTo(HDC dc, int left, int top, int right, int bottom, int xStart,
                                  int yStart, int xEnd, int yEnd);

// ---- Filled shapes (outlined with the pen, filled with the brush) ----
QX_PLATFORM_API BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
// `width` and `height` are those of the corner ellipse, so 10 by 10 gives corners of radius 5.
QX_PLATFORM_API BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width,
                                      int height);
QX_PLATFORM_API BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
QX_PLATFORM_API BOOL WINAPI Pie(HDC dc, int left, int top, int right, int bottom, int xStart,
                                int yStart, int xEnd, int yEnd);
QX_PLATFORM_API BOOL WINAPI Chord(HDC dc, int left, int top, int right, int bottom, int xStart,
                                  int yStart, int xEnd, int yEnd);
// Closes the figure itself, so the first point need not be repeated.
QX_PLATFORM_API BOOL WINAPI Polygon(HDC dc, const POINT* points, int count);
// `counts` is signed here but DWORD in PolyPolyline. All figures are filled together, so overlaps
// follow the polygon fill mode.
QX_PLATFORM_API BOOL WINAPI PolyPolygon(HDC dc, const POINT* points, const INT* counts,
                                        int polygons);
QX_PLATFORM_API BOOL WINAPI ExtFloodFill(HDC dc, int x, int y, COLORREF colour, UINT type);
QX_PLATFORM_API BOOL WINAPI FloodFill(HDC dc, int x, int y, COLORREF colour);

// ---- Paths ----
QX_PLATFORM_API BOOL WINAPI BeginPath(HDC dc);
// Drawing calls after BeginPath are recorded, not painted. The path can be stroked, filled or
// turned into a region only once this has closed it.
QX_PLATFORM_API BOOL WINAPI EndPath(HDC dc);
QX_PLATFORM_API BOOL WINAPI AbortPath(HDC dc);
QX_PLATFORM_API BOOL WINAPI CloseFigure(HDC dc);
QX_PLATFORM_API BOOL WINAPI StrokePath(HDC dc);
QX_PLATFORM_API BOOL WINAPI FillPath(HDC dc);
// Needed when both are wanted: StrokePath and FillPath each use up the path, so the second of two
// separate calls would find none.
QX_PLATFORM_API BOOL WINAPI StrokeAndFillPath(HDC dc);
QX_PLATFORM_API HRGN WINAPI PathToRegion(HDC dc);
QX_PLATFORM_API BOOL WINAPI SelectClipPath(HDC dc, int mode);

// ---- Palettes ----
QX_PLATFORM_API HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette);
QX_PLATFORM_API UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                              LPPALETTEENTRY entries);
// Palettes are selected with this call; SelectObject does not take them.
QX_PLATFORM_API HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// The stand-in's display has no hardware palette: nothing is ever realized.
QX_PLATFORM_API UINT WINAPI RealizePalette(HDC dc);

// ---- Regions ----
QX_PLATFORM_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
QX_PLATFORM_API HRGN WINAPI CreateRectRgnIndirect(const RECT* rect);
QX_PLATFORM_API HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int width,
                                               int height);
QX_PLATFORM_API HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom);
QX_PLATFORM_API HRGN WINAPI CreateEllipticRgnIndirect(const RECT* rect);
QX_PLATFORM_API HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fillMode);
QX_PLATFORM_API HRGN WINAPI CreatePolyPolygonRgn(const POINT* points, const INT* counts,
                                                 int polygons, int fillMode);
// `dest` must already be a valid region; its old contents are replaced, and it may be one of the
// sources.
QX_PLATFORM_API int WINAPI CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode);
QX_PLATFORM_API int WINAPI OffsetRgn(HRGN region, int dx, int dy);
QX_PLATFORM_API int WINAPI GetRgnBox(HRGN region, LPRECT box);
QX_PLATFORM_API BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom);
QX_PLATFORM_API BOOL WINAPI PtInRegion(HRGN region, int x, int y);
QX_PLATFORM_API BOOL WINAPI RectInRegion(HRGN region, const RECT* rect);
QX_PLATFORM_API BOOL WINAPI EqualRgn(HRGN region1, HRGN region2);
// With null `data` it returns the number of bytes needed, so it is usually called twice.
QX_PLATFORM_API DWORD WINAPI GetRegionData(HRGN region, DWORD size, LPRGNDATA data);
QX_PLATFORM_API BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush);
QX_PLATFORM_API BOOL WINAPI PaintRgn(HDC dc, HRGN region);
QX_PLATFORM_API BOOL WINAPI FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
QX_PLATFORM_API BOOL WINAPI InvertRgn(HDC dc, HRGN region);

// ---- Clipping ----
QX_PLATFORM_API int WINAPI SelectClipRgn(HDC dc, HRGN region);
// A null region is accepted only with RGN_COPY, where it removes the clip region.
QX_PLATFORM_API int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode);
// Takes logical coordinates, unlike SelectClipRgn, and can only make the clip area smaller.
QX_PLATFORM_API int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
QX_PLATFORM_API int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
QX_PLATFORM_API int WINAPI OffsetClipRgn(HDC dc, int dx, int dy);
// 1 and a copy of the clip region in `region`, 0 when the DC has no clip region, -1 on error.
QX_PLATFORM_API int WINAPI GetClipRgn(HDC dc, HRGN region);
QX_PLATFORM_API int WINAPI GetClipBox(HDC dc, LPRECT box);
QX_PLATFORM_API BOOL WINAPI RectVisible(HDC dc, const RECT* rect);
QX_PLATFORM_API BOOL WINAPI PtVisible(HDC dc, int x, int y);

// ---- Coordinate spaces ----
QX_PLATFORM_API int WINAPI SetGraphicsMode(HDC dc, int mode);
QX_PLATFORM_API int WINAPI GetGraphicsMode(HDC dc);
QX_PLATFORM_API BOOL WINAPI SetWorldTransform(HDC dc, const XFORM* transform);
QX_PLATFORM_API BOOL WINAPI GetWorldTransform(HDC dc, LPXFORM transform);
QX_PLATFORM_API BOOL WINAPI ModifyWorldTransform(HDC dc, const XFORM* transform, DWORD mode);
// The result applies `first` and then `second`; swapping them gives a different transform unless
// the two commute.
QX_PLATFORM_API BOOL WINAPI CombineTransform(LPXFORM result, const XFORM* first,
                                             const XFORM* second);
QX_PLATFORM_API int WINAPI SetMapMode(HDC dc, int mode);
QX_PLATFORM_API int WINAPI GetMapMode(HDC dc);
// Window values are logical, viewport values are device units: device = (logical - window origin)
// * viewport extent / window extent + viewport origin. With origins 10 and 5 and extents 100 and
// 200, x = 50 maps to 40 * 200 / 100 + 5 = 85.
QX_PLATFORM_API BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
QX_PLATFORM_API BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT origin);
QX_PLATFORM_API BOOL WINAPI OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
QX_PLATFORM_API BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
QX_PLATFORM_API BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT origin);
QX_PLATFORM_API BOOL WINAPI OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
// Extents take effect only in MM_ISOTROPIC and MM_ANISOTROPIC; the other mapping modes fix their
// own scale.
QX_PLATFORM_API BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous);
QX_PLATFORM_API BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE extent);
QX_PLATFORM_API BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous);
QX_PLATFORM_API BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE extent);
// Converts the points in place, so keep a copy if the logical values are still needed. A RECT can
// be passed as two points.
QX_PLATFORM_API BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count);
QX_PLATFORM_API BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count);
QX_PLATFORM_API DWORD WINAPI SetLayout(HDC dc, DWORD layout);
QX_PLATFORM_API DWORD WINAPI GetLayout(HDC dc);
