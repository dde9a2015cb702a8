// printf for UTF-16 formats with the conventions of the original platform's wide printf:
// "%s", "%ls", "%ws" take const WCHAR*, "%hs" and "%S" const char* (code page 1252),
// "%c" a WCHAR, "%hc" and "%C" a char; integers are 32 bits unless "ll"/"I64" (64) or
// "z"/"I" (pointer-sized); "L" is ignored (double); "%p" prints the pointer as uppercase hex
// of pointer width; "%n" stores nothing. Output is bounded by construction.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/win32/types.h"

// Appends the result to `out`; the argument list is copied, not consumed. 0, or 108 when
// the result would exceed the string limit.
int32_t nFormatWideV(std::u16string& out, LPCWSTR format, va_list args);
