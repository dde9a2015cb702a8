#include "draw/model/matrix.h"

#include <cmath>
#include <limits>

CMatrix& CMatrix::Init(int32_t dimension) {
    nDimension = dimension >= 0 && dimension <= kMaxDimension ? dimension : 0;
    for (int i = 0; i < nDimension * nDimension; ++i)
        dElements[i] = 0.0;
    return *this;
}

CMatrix& CMatrix::Assign(const CMatrix& other) {
    if (&other == this) return *this;
    nDimension = other.nSafeDimension();
    for (int i = 0; i < nDimension * nDimension; ++i)
        dElements[i] = other.dElements[i];
    return *this;
}

const CMatrix* CMatrix::pIdentity() {
    static const CMatrix identity = [] {
        CMatrix m;
        m.Init(3);
        m.dElements[0] = m.dElements[4] = m.dElements[8] = 1.0;
        return m;
    }();
    return &identity;
}

const CMatrix* CMatrix::pZero() {
    static const CMatrix zero = [] {
        CMatrix m;
        m.Init(3);
        return m;
    }();
    return &zero;
}

CMatrix* CMatrix::Multiply(CMatrix* out, const CMatrix& right) const {
    const int n = nSafeDimension();
    // Through a temporary, so that out may be either operand.
    CMatrix product;
    product.Init(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += dElements[i * n + k] * right.dElements[k * n + j];
            product.dElements[i * n + j] = sum;
        }
    }
    out->Assign(product);
    return out;
}

CMatrix* CMatrix::MultiplyBy(CMatrix* copy, const CMatrix& right) {
    Multiply(this, right);
    if (copy) copy->Assign(*this);
    return copy;
}

CMatrix& CMatrix::SetTranslation(double tx, double ty) {
    Assign(*pIdentity());
    dElements[2] = tx;
    dElements[5] = ty;
    return *this;
}

CMatrix& CMatrix::SetScaling(double sx, double sy) {
    Assign(*pIdentity());
    dElements[0] = sx;
    dElements[4] = sy;
    return *this;
}

bool CMatrix::bIsIdentity() const {
    const int n = nDimension == 3 ? 3 : 4;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (dElements[i * n + j] != (i == j ? 1.0 : 0.0)) return false;
    return true;
}

bool CMatrix::bGetScaleFactors(double* sx, double* sy) const {
    *sx = 0;
    *sy = 0;
    const double m00 = At(0, 0);
    const double m01 = At(0, 1);
    const double m10 = At(1, 0);
    const double m11 = At(1, 1);
    if (!(std::fabs(m00) > 1e-6 && std::fabs(m11) > 1e-6)) return false;
    if (!(std::fabs(m01 / m11 + m10 / m00) < 1e-6)) return false;
    if (std::fabs(m10) < 1e-6 && std::fabs(m01) < 1e-6) {
        *sx = std::fabs(m00);
        *sy = std::fabs(m11);
        return true;
    }
    *sx = std::copysign(std::sqrt(m00 * m00 + m10 * m10), m00);
    *sy = std::copysign(std::sqrt(m01 * m01 + m11 * m11), m11);
    return true;
}

bool CMatrix::bIsInvertibleAffine() const {
    if (nDimension != 3 && nDimension != 4) return false;
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            if (!(std::fabs(At(row, column)) <= kFloatMax)) return false;
    const double ad = At(0, 0) * At(1, 1);
    const double bc = At(1, 0) * At(0, 1);
    return std::fabs(ad - bc) > (std::fabs(ad) + std::fabs(bc)) * 1e-12;
}
