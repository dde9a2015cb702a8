// The Windows-1252 code page towards UTF-16, the module's own table. The five bytes the code
// page leaves undefined map to the C1 control of the same value.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

WCHAR nCp1252ToUnicode(BYTE byte);
// Converts `count` bytes (-1: to the terminator, terminator included) until the count or
// the capacity is reached; answers the units written, or the units needed when `dest` is
// null or `capacity` is 0.
int32_t nCp1252ToUnicodeText(LPCSTR bytes, int32_t count, LPWSTR dest, int32_t capacity);
