// The GDI+ version the context's alpha triangle gradients need, and the text it is read from.
#pragma once

#include <string>

#include "platform/win32/types.h"

// True when the dotted version text starts with numbers at least 5.1.3102.2758, compared in
// order as unsigned integers (a missing number counts as 0, anything after the fourth is
// ignored). False for null or empty text.
bool bGdiPlusVersionTextOk(const WCHAR* text);

// The FileVersion text of "gdiplus.dll" in its first translation (or US English, code page
// 1252); empty when the version block or the text cannot be read.
std::u16string ReadGdiPlusVersionText();
