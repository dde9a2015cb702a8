/*
 * Builds, multiplies and examines small square matrices stored row after row without gaps. The
 * stride follows nDimension, so the dimension has to be set before elements are addressed; the
 * setters do this by starting from the shared identity. Multiplication goes through a temporary,
 * which is what lets MultiplyBy write its result over its own operand.
 */
#include "draw/model/matrix.h"

#include <cmath>
#include <initializer_list>

CMatrix& CMatrix::Init(int32_t dimension) {
    nDimension = dimension >= 0 && dimension <= kMaxDimension ? dimension : 0;
    // Only the elements in use are cleared; those beyond them keep their old values.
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
    // Built once, on the first call, and shared by all callers afterwards.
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
    // The right operand is indexed with this matrix's dimension too, so both must have the same
    // one; a 3x3 operand would be read with the wrong row starts in a 4x4 product.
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

CMatrix& CMatrix::SetAffine(double a, double b, double c, double d, double e, double f) {
    // Comes first because it sets dimension 3, on which At depends. The arguments run down the
    // columns: 1, 2, 3, 4, 5, 6 give the rows 1 3 5, 2 4 6 and 0 0 1.
    SetTranslation(e, f);
    At(0, 0) = a;
    At(1, 0) = b;
    At(0, 1) = c;
    At(1, 1) = d;
    return *this;
}

bool CMatrix::bIsInvertibleAffine() const {
    if (nDimension != 3 && nDimension != 4) return false;
    const double a = At(0, 0), c = At(0, 1), e = At(0, 2);
    const double b = At(1, 0), d = At(1, 1), f = At(1, 2);
    for (const double value : {a, b, c, d, e, f})
        if (!std::isfinite(value)) return false;
    const double determinant = a * d - b * c;
    // Finite elements can still overflow here, as 1e200 * 1e200 does, or underflow to 0; both are
    // refused.
    return std::isfinite(determinant) && determinant != 0.0;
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
    // Keeps the divisions below away from zero. The negated form of both tests also refuses NaN.
    if (!(std::fabs(m00) > 1e-6 && std::fabs(m11) > 1e-6)) return false;
    // The columns are perpendicular when these ratios cancel. With m00 = 3, m10 = 4, m01 = -8 and
    // m11 = 6 the sum is -4/3 + 4/3 = 0, and the factors are 5 and 10.
    if (!(std::fabs(m01 / m11 + m10 / m00) < 1e-6)) return false;
    // Without rotation the signs are dropped, so a diagonal of -2 and 3 gives 2 and 3; the rotated
    // case below takes its signs from the diagonal.
    if (std::fabs(m10) < 1e-6 && std::fabs(m01) < 1e-6) {
        *sx = std::fabs(m00);
        *sy = std::fabs(m11);
        return true;
    }
    *sx = std::copysign(std::sqrt(m00 * m00 + m10 * m10), m00);
    *sy = std::copysign(std::sqrt(m01 * m01 + m11 * m11), m11);
    return true;
}
