// MulDiv: a * b / c with a 64-bit intermediate, rounded half away from zero.
#pragma once

#include "platform/win32/types.h"

// -1 when c is 0 or the result does not fit in an int.
QX_PLATFORM_API int WINAPI MulDiv(int number, int numerator, int denominator);
