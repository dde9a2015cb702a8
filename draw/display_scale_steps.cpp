/*
 * Converts between scale factors and their places in one ascending table, rounding up.
 */
#include "draw/display_scale_steps.h"

#include <iterator>

namespace {

constexpr double kScales[] = {1.0, 1.5, 2.0, 3.0, 4.0};

}  // namespace

double dScaleFromIndex(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(std::size(kScales))) return 1.0;
    return kScales[index];
}

int32_t nScaleToIndex(double scale) {
    for (int32_t index = 0; index < static_cast<int32_t>(std::size(kScales)); ++index) {
        // The ascending order makes the first match the smallest sufficient step: 1.25 gives index
        // 1.
        if (scale <= kScales[index]) return index;
    }
    return 0;  // above 4.0, and NaN, which compares false everywhere
}
