/*
 * Scales an integer by a fraction, working on magnitudes in 64 bits and putting the sign back
 * last.
 */
#include "platform/win32/mul_div.h"

#include <climits>

QX_PLATFORM_API int WINAPI MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t product = static_cast<int64_t>(number) * numerator;
    const int64_t half = (denominator < 0 ? -static_cast<int64_t>(denominator) : denominator) / 2;
    // Rounded half away from zero.
    const bool negative = (product < 0) != (denominator < 0);
    // Adding half the divisor before the truncating division does the rounding: for 7 * 1 / -2, (7
    // + 1) / 2 is 4, answered as -4.
    const int64_t magnitude = (product < 0 ? -product : product) + half;
    const int64_t divisor = denominator < 0 ? -static_cast<int64_t>(denominator) : denominator;
    const int64_t result = negative ? -(magnitude / divisor) : magnitude / divisor;
    if (result > INT_MAX || result < INT_MIN) return -1;
    return static_cast<int>(result);
}
