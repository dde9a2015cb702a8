// Upper bounds of printf results, walked over the format and its arguments before
// formatting. The argument list is copied, not consumed.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform/win32/types.h"

int32_t nEstimateFormatLengthW(LPCWSTR format, va_list args);
int32_t nEstimateFormatLengthA(LPCSTR format, va_list args);
