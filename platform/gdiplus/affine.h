// A 2-D affine transform in GDI+ element order: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
// GDI+ keeps the elements as floats; Stored() rounds a result the same way.
#pragma once

#include <cmath>

namespace qx::gdip {

struct Affine {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    static Affine Translation(double x, double y) { return Affine{1, 0, 0, 1, x, y}; }
    static Affine Scaling(double x, double y) { return Affine{x, 0, 0, y, 0, 0}; }
    static Affine Rotation(double degrees) {
        const double r = degrees * (M_PI / 180.0);
        const double c = std::cos(r), s = std::sin(r);
        return Affine{c, s, -s, c, 0, 0};
    }

    void Apply(double x, double y, double* ox, double* oy) const {
        *ox = m11 * x + m21 * y + dx;
        *oy = m12 * x + m22 * y + dy;
    }
    void ApplyVector(double x, double y, double* ox, double* oy) const {
        *ox = m11 * x + m21 * y;
        *oy = m12 * x + m22 * y;
    }
    // This transform, then `next`.
    Affine Then(const Affine& next) const {
        return Affine{
            m11 * next.m11 + m12 * next.m21,         m11 * next.m12 + m12 * next.m22,
            m21 * next.m11 + m22 * next.m21,         m21 * next.m12 + m22 * next.m22,
            dx * next.m11 + dy * next.m21 + next.dx, dx * next.m12 + dy * next.m22 + next.dy};
    }
    double Determinant() const { return m11 * m22 - m12 * m21; }
    bool Invertible() const {
        const double d = Determinant();
        return std::isfinite(d) && std::fabs(d) > 1e-12;
    }
    Affine Inverse() const {
        const double d = Determinant();
        Affine r{m22 / d, -m12 / d, -m21 / d, m11 / d, 0, 0};
        r.dx = -(dx * r.m11 + dy * r.m21);
        r.dy = -(dx * r.m12 + dy * r.m22);
        return r;
    }
    bool IsIdentity() const {
        return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0;
    }
    bool AxisAligned() const { return m12 == 0 && m21 == 0; }
    Affine Stored() const {
        auto f = [](double v) { return static_cast<double>(static_cast<float>(v)); };
        return Affine{f(m11), f(m12), f(m21), f(m22), f(dx), f(dy)};
    }
};

// Combines `base` with `other` as GDI+ orders it: prepend applies `other` first.
inline Affine Combine(const Affine& base, const Affine& other, bool append) {
    return (append ? base.Then(other) : other.Then(base)).Stored();
}

}  // namespace qx::gdip
