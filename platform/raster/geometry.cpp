#include "platform/raster/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qx::raster {

namespace {

double Distance(PointD a, PointD b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Clamped while still a double: huge or infinite lengths would overflow the conversion, and
// NaN (from NaN coordinates) takes the fewest steps.
int StepCount(double wanted, int fewest, int most) {
    if (!(wanted > fewest)) return fewest;
    if (wanted >= most) return most;
    return static_cast<int>(std::ceil(wanted));
}

}  // namespace

void FlattenBezier(PointD p0, PointD p1, PointD p2, PointD p3, std::vector<PointD>* out) {
    const double length = Distance(p0, p1) + Distance(p1, p2) + Distance(p2, p3);
    const int steps = StepCount(length / 2.0, 1, 1000);
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double u = 1.0 - t;
        const double a = u * u * u;
        const double b = 3.0 * u * u * t;
        const double c = 3.0 * u * t * t;
        const double d = t * t * t;
        out->push_back(PointD{a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                              a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

PointD Ellipse::At(double angle) const {
    return PointD{cx + rx * std::cos(angle), cy - ry * std::sin(angle)};
}

double Ellipse::AngleTowards(PointD p) const {
    const double dx = p.x - cx;
    const double dy = cy - p.y;
    if (rx <= 0 || ry <= 0) return std::atan2(dy, dx);
    // Direction (dx, dy) meets the ellipse at parameter t with (cos t, sin t) ~ (dx/rx, dy/ry).
    return std::atan2(dy / ry, dx / rx);
}

void Ellipse::AppendArc(double start, double sweep, std::vector<PointD>* out) const {
    const double radius = std::max(rx, ry);
    const double length = std::abs(sweep) * radius;
    const int steps = StepCount(length / 1.5, 4, 4000);
    for (int i = 0; i <= steps; ++i)
        out->push_back(At(start + sweep * i / steps));
}

void WalkLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const Box& limit,
              const std::function<void(int, int, int64_t)>& plot) {
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t ady = dy < 0 ? -dy : dy;
    if (adx == 0 && ady == 0) return;
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady;
    const int64_t minor = xMajor ? ady : adx;
    const int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t majorStart = xMajor ? x0 : y0;
    const int64_t minorStart = xMajor ? y0 : x0;
    // Only the steps whose major coordinate lies inside the limit are walked.
    const int64_t lo = xMajor ? limit.left : limit.top;
    const int64_t hi = (xMajor ? limit.right : limit.bottom) - 1;
    int64_t first = 0;
    int64_t last = major - 1;
    if (majorStep > 0) {
        first = std::max(first, lo - majorStart);
        last = std::min(last, hi - majorStart);
    } else {
        first = std::max(first, majorStart - hi);
        last = std::min(last, majorStart - lo);
    }
    for (int64_t i = first; i <= last; ++i) {
        // Halfway cases round towards the start of the line. Both factors reach 2^32 for
        // lines across the 32-bit range, so the product takes 128 bits.
        const auto offset =
            static_cast<int64_t>((static_cast<__int128>(2 * i) * minor + major - 1) / (2 * major));
        const int64_t a = majorStart + majorStep * i;
        const int64_t b = minorStart + minorStep * offset;
        const int64_t x = xMajor ? a : b;
        const int64_t y = xMajor ? b : a;
        if (x < limit.left || x >= limit.right || y < limit.top || y >= limit.bottom) continue;
        plot(static_cast<int>(x), static_cast<int>(y), i);
    }
}

}  // namespace qx::raster
