/*
 * Ties GDI+ objects to C++ lifetimes: each constructor makes one through the flat API and the
 * destructor deletes it. A failed creation is not reported but leaves a null handle, so hGet can
 * answer null.
 */
#include "draw/gdiplus/gdip_handles.h"

#include "draw/model/matrix.h"
#include "platform/gdiplus/gdiplus_flat.h"

CGdipPathHandle::CGdipPathHandle(GpFillMode mode) {
    if (GdipCreatePath(mode, &m_hPath) != Ok) m_hPath = nullptr;
}

CGdipPathHandle::~CGdipPathHandle() {
    if (m_hPath) GdipDeletePath(m_hPath);
}

CGdipOpacityAttributes::CGdipOpacityAttributes(uint8_t opacity) {
    if (opacity == 255 || GdipCreateImageAttributes(&m_hAttributes) != Ok) {
        m_hAttributes = nullptr;
        return;
    }
    ColorMatrix scale{};
    for (int i = 0; i < 5; ++i)
        scale.m[i][i] = 1.0f;
    // The matrix is the identity except for the alpha factor, so colours stay as they are: opacity
    // 128 multiplies alpha by about 0.502.
    scale.m[3][3] = opacity / 255.0f;
    GdipSetImageAttributesColorMatrix(m_hAttributes, ColorAdjustTypeDefault, TRUE, &scale, nullptr,
                                      ColorMatrixFlagsDefault);
}

CGdipOpacityAttributes::~CGdipOpacityAttributes() {
    if (m_hAttributes) GdipDisposeImageAttributes(m_hAttributes);
}

CGdipMatrixHandle::CGdipMatrixHandle() {
    if (GdipCreateMatrix(&m_hMatrix) != Ok) m_hMatrix = nullptr;
}

CGdipMatrixHandle::CGdipMatrixHandle(const CMatrix& matrix) {
    // A matrix of dimension 0 has no elements to read and counts as the identity.
    const CMatrix& m = matrix.nDimension == 0 ? *CMatrix::pIdentity() : matrix;
    // GDI+ takes the elements column by column, the translation last: a shift by (5, 7) has 5 at
    // (0, 2) and 7 at (1, 2), which go in as the fifth and sixth values.
    if (GdipCreateMatrix2(static_cast<REAL>(m.At(0, 0)), static_cast<REAL>(m.At(1, 0)),
                          static_cast<REAL>(m.At(0, 1)), static_cast<REAL>(m.At(1, 1)),
                          static_cast<REAL>(m.At(0, 2)), static_cast<REAL>(m.At(1, 2)),
                          &m_hMatrix) != Ok)
        m_hMatrix = nullptr;
}

CGdipMatrixHandle::~CGdipMatrixHandle() {
    if (m_hMatrix) GdipDeleteMatrix(m_hMatrix);
}

void CGdipMatrixHandle::CopyTo(CMatrix* out) const {
    // Starts as the identity, which is what a null handle gives.
    REAL e[6] = {1, 0, 0, 1, 0, 0};
    if (m_hMatrix) GdipGetMatrixElements(m_hMatrix, e);
    out->Init(3);
    out->At(0, 0) = e[0];
    out->At(1, 0) = e[1];
    out->At(0, 1) = e[2];
    out->At(1, 1) = e[3];
    out->At(0, 2) = e[4];
    out->At(1, 2) = e[5];
    out->At(2, 2) = 1.0;
}

std::vector<GpPoint> CopyPoints(const POINT* points, int32_t count) {
    std::vector<GpPoint> out;
    // A negative count must not reach the cast below, which would make it a huge size.
    if (points == nullptr || count <= 0) return out;
    out.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        out.push_back(GpPoint{points[i].x, points[i].y});
    return out;
}
