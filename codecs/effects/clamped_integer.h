// Doubles that become integers: held to the range in floating point first, so that huge,
// infinite or NaN values never reach a conversion that is undefined for them.
#pragma once

#include <cmath>
#include <cstdint>

// trunc(value) held to low..high; NaN gives `fallback`.
inline int64_t nClampedTrunc(double value, int64_t low, int64_t high, int64_t fallback) {
    if (std::isnan(value)) return fallback;
    if (value <= static_cast<double>(low)) return low;
    if (value >= static_cast<double>(high)) return high;
    return static_cast<int64_t>(value);
}
