// Case-insensitive comparisons of UTF-16 names (font faces, family names) by simple case
// folding, without the locale: what GDI and GDI+ do with face names.
#pragma once

#include "platform/win32/types.h"

// Equal ignoring case; null counts as "".
bool bEqualsNoCase(const WCHAR* a, const WCHAR* b);
// `text` begins with `prefix` ignoring case; null counts as "".
bool bStartsWithNoCase(const WCHAR* text, const WCHAR* prefix);
