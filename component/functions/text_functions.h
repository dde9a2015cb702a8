// Helpers of the text and font functions, also used by their tests.
#pragma once

#include "platform/win32/gdi_types.h"

class CFontDesc;

// The first line of the text (up to its first line feed, a carriage return before it
// dropped), at most 1024 characters: with `box` by DrawTextW in the rectangle on one line
// without clipping, else by TextOutW at its top-left corner.
void DrawTextLine(HDC dc, LPCWSTR text, RECT* rect, bool box);
// A font description from a font value of the language (STVMFontValue): sizes in points
// become logical heights at 96 DPI, rounded.
void FontDescFromValue(const void* value, CFontDesc* out);
