// printf for 8-bit formats with the conventions of the original platform's narrow printf:
// "%s" and "%hs" take const char*, "%S", "%ls" and "%ws" const WCHAR* (written in code page
// 1252), "%c" a char, "%C" and "%lc" a WCHAR; integers are 32 bits unless "ll"/"I64" (64)
// or "z"/"I" (pointer-sized); "%p" prints the pointer as uppercase hex of pointer width;
// "%n" stores nothing.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/win32/types.h"

// Appends the result to `out`; the argument list is copied, not consumed. 0, or 108 when
// the result would exceed the string limit.
int32_t nFormatNarrowV(std::string& out, LPCSTR format, va_list args);
