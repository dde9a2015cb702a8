// The one conversion from an SVG double to an integer: clamped in floating point first, so
// that huge, infinite or NaN values never reach an undefined conversion.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// NaN gives `fallback`; other values are truncated toward zero within the int32 range.
inline int32_t nSvgDoubleToInt(double value, int32_t fallback = 0) {
    if (std::isnan(value)) return fallback;
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    if (value <= kLow) return std::numeric_limits<int32_t>::min();
    if (value >= kHigh) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}
