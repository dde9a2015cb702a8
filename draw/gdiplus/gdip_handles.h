// Owners of the GDI+ paths and matrices one drawing operation makes, and the copies of
// integer points GDI+ is given.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/gdiplus_types.h"
#include "platform/win32/gdi_types.h"

class CMatrix;

class CGdipPathHandle {
public:
    explicit CGdipPathHandle(GpFillMode mode = FillModeAlternate);
    ~CGdipPathHandle();
    CGdipPathHandle(const CGdipPathHandle&) = delete;
    CGdipPathHandle& operator=(const CGdipPathHandle&) = delete;

    GpPath* hGet() const { return m_hPath; }

private:
    GpPath* m_hPath = nullptr;
};

class CGdipMatrixHandle {
public:
    CGdipMatrixHandle();  // the identity
    // x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12.
    explicit CGdipMatrixHandle(const CMatrix& matrix);
    ~CGdipMatrixHandle();
    CGdipMatrixHandle(const CGdipMatrixHandle&) = delete;
    CGdipMatrixHandle& operator=(const CGdipMatrixHandle&) = delete;

    GpMatrix* hGet() const { return m_hMatrix; }
    // The six elements back into a 3x3 matrix.
    void CopyTo(CMatrix* out) const;

private:
    GpMatrix* m_hMatrix = nullptr;
};

// Image attributes that scale the drawn image's alpha by opacity / 255; none (null) at 255.
class CGdipOpacityAttributes {
public:
    explicit CGdipOpacityAttributes(uint8_t opacity);
    ~CGdipOpacityAttributes();
    CGdipOpacityAttributes(const CGdipOpacityAttributes&) = delete;
    CGdipOpacityAttributes& operator=(const CGdipOpacityAttributes&) = delete;

    GpImageAttributes* hGet() const { return m_hAttributes; }

private:
    GpImageAttributes* m_hAttributes = nullptr;
};

// The points as GDI+ integer points; empty for null or a count of 0 or less.
std::vector<GpPoint> CopyPoints(const POINT* points, int32_t count);
