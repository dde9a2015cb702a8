// CMatrix: a 3x3 or 4x4 matrix of doubles, row-major, acting on column vectors: a 3x3 matrix
// maps (x, y) to (m00 x + m01 y + m02, m10 x + m11 y + m12), so m02 and m12 translate.
#pragma once

#include <cstdint>

class CMatrix {
public:
    static constexpr int kMaxDimension = 4;

    // Only the first dimension x dimension elements mean anything; row i starts at
    // i x dimension.
    double dElements[kMaxDimension * kMaxDimension] = {};
    int32_t nDimension = 0;  // 3 or 4; 0 while not set

    CMatrix() = default;

    // Sets the dimension (0, or 1 to 4; anything else counts as 0) and clears its elements.
    CMatrix& Init(int32_t dimension);
    CMatrix& Assign(const CMatrix& other);

    // The shared 3x3 identity and zero matrices.
    static const CMatrix* pIdentity();
    static const CMatrix* pZero();

    // out = this x right (applied to a point: right first, then this), in this dimension.
    CMatrix* Multiply(CMatrix* out, const CMatrix& right) const;
    // this := this x right (right may be this); then copy := this when copy is given.
    CMatrix* MultiplyBy(CMatrix* copy, const CMatrix& right);

    // 3x3 identities with a translation or a scaling.
    CMatrix& SetTranslation(double tx, double ty);
    CMatrix& SetScaling(double sx, double sy);
    // The 3x3 affine matrix x' = a x + c y + e, y' = b x + d y + f.
    CMatrix& SetAffine(double a, double b, double c, double d, double e, double f);

    // Every element exactly that of the identity of this dimension (3, or 4 otherwise).
    bool bIsIdentity() const;
    // A 3x3 or 4x4 matrix whose plane part (the six affine elements) is finite and has a
    // non-zero determinant: one a drawing context can take without losing its state.
    bool bIsInvertibleAffine() const;
    // Scale factors of a matrix without skew: false (both 0) with skew or a near-zero
    // diagonal; the absolute diagonal without rotation, else the signed column lengths.
    bool bGetScaleFactors(double* sx, double* sy) const;

    double At(int row, int column) const { return dElements[row * nStride() + column]; }
    double& At(int row, int column) { return dElements[row * nStride() + column]; }

private:
    // Dimension as an index stride: 4 for a 4x4 matrix, else 3.
    int nStride() const { return nDimension == 4 ? 4 : 3; }
    int nSafeDimension() const {
        return nDimension >= 0 && nDimension <= kMaxDimension ? nDimension : 0;
    }
};
