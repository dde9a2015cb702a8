// Doubles handed to GDI are truncated toward zero; values beyond the 32-bit range are clamped
// and NaN becomes 0, so that no conversion is undefined.
#pragma once

#include <cstdint>

int32_t nTruncateToInt(double value);
