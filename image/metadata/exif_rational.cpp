#include "image/metadata/exif_rational.h"

#include <cmath>

namespace {
constexpr int32_t kMaxTerms = 10;
constexpr double kRemainderEnd = 1e-6;
constexpr int64_t kLimit = INT32_MAX;
}  // namespace

void DoubleToRational(int32_t* numerator, int32_t* denominator, double value) {
    double y = std::fabs(value);
    if (!std::isfinite(y) || y >= static_cast<double>(kLimit)) {
        // Beyond the pair's range (or not a number): the nearest value it can hold.
        *numerator = std::isnan(y) ? 0 : (value < 0 ? -INT32_MAX : INT32_MAX);
        *denominator = 1;
        return;
    }
    // Convergents h/k built forwards: the same fraction the backward evaluation gives, with
    // each step checked against the range.
    int64_t h = 1, k = 0, hPrevious = 0, kPrevious = 1;
    for (int32_t i = 0; i < kMaxTerms; ++i) {
        const double whole = std::floor(y);
        const auto term = static_cast<int64_t>(whole);
        const int64_t hNext = term * h + hPrevious;
        const int64_t kNext = term * k + kPrevious;
        if (hNext > kLimit || kNext > kLimit) break;
        hPrevious = h;
        kPrevious = k;
        h = hNext;
        k = kNext;
        y -= whole;
        if (y <= kRemainderEnd) break;
        y = 1.0 / y;
        if (y >= static_cast<double>(kLimit)) break;
    }
    *numerator = static_cast<int32_t>(value < 0 ? -h : h);
    *denominator = static_cast<int32_t>(k);
}
