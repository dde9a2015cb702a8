// A real number as an EXIF rational: the continued-fraction convergent of at most 10 terms,
// the last one whose numerator and denominator both fit a signed 32-bit value.
#pragma once

#include <cstdint>

void DoubleToRational(int32_t* numerator, int32_t* denominator, double value);
