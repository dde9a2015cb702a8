/*
 * Checks NaN and the range before the cast, whose result would otherwise be undefined: 2.9 gives
 * 2, -2.9 gives -2 and 3e9 gives 2147483647.
 */
#include "draw/gdi/gdi_coordinates.h"

#include <cmath>
#include <limits>

int32_t nTruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}
