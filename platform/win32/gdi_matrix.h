// An affine transform in the layout of XFORM, computed in doubles:
// x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
#pragma once

#include <cmath>

#include "platform/raster/geometry.h"
#include "platform/win32/gdi_types.h"

namespace qx::gdi {

struct Matrix {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    static Matrix FromXform(const XFORM& x) {
        return Matrix{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
    }
    XFORM ToXform() const {
        return XFORM{static_cast<float>(m11), static_cast<float>(m12), static_cast<float>(m21),
                     static_cast<float>(m22), static_cast<float>(dx),  static_cast<float>(dy)};
    }
    raster::PointD Apply(double x, double y) const {
        return raster::PointD{x * m11 + y * m21 + dx, x * m12 + y * m22 + dy};
    }
    // This transform followed by `then`.
    Matrix Then(const Matrix& then) const {
        return Matrix{
            m11 * then.m11 + m12 * then.m21,         m11 * then.m12 + m12 * then.m22,
            m21 * then.m11 + m22 * then.m21,         m21 * then.m12 + m22 * then.m22,
            dx * then.m11 + dy * then.m21 + then.dx, dx * then.m12 + dy * then.m22 + then.dy};
    }
    double Determinant() const { return m11 * m22 - m12 * m21; }
    bool Invert(Matrix* inverse) const {
        const double det = Determinant();
        if (det == 0 || !std::isfinite(det)) return false;
        *inverse = Matrix{m22 / det,
                          -m12 / det,
                          -m21 / det,
                          m11 / det,
                          (m21 * dy - m22 * dx) / det,
                          (m12 * dx - m11 * dy) / det};
        return true;
    }
    // No rotation or shear: rectangles stay rectangles.
    bool AxisAligned() const { return m12 == 0 && m21 == 0; }
};

}  // namespace qx::gdi
