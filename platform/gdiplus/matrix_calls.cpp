// The matrix calls of the flat interface.
#include <cmath>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/startup.h"

using namespace qx::gdip;

namespace {

bool ValidOrder(GpMatrixOrder order) {
    return order == MatrixOrderPrepend || order == MatrixOrderAppend;
}

// Shared by the multiply, translate, scale, rotate and shear calls, which differ only in the
// matrix they pass. It checks the matrix and the order for all of them before it changes anything.
// In GDI+, prepend applies the new operation to a point before the existing matrix and append
// applies it after: with a scaling by 2, a prepended shift by 10 moves the origin to 20, an
// appended one to 10.
GpStatus Apply(GpMatrix* matrix, const Affine& other, GpMatrixOrder order) {
    if (matrix == nullptr || !ValidOrder(order)) return InvalidParameter;
    Impl(matrix)->value = Combine(Impl(matrix)->value, other, order == MatrixOrderAppend);
    return Ok;
}

}  // namespace

QX_GDIP GdipCreateMatrix(GpMatrix** matrix) {
    return GdipCreateMatrix2(1, 0, 0, 1, 0, 0, matrix);
}

// The start check and the allocation are done here for GdipCreateMatrix and GdipCreateMatrix3 as
// well. The caller's pointer is written last and stays as it was on failure. The elements are not
// checked, so a matrix without an inverse can be created.
QX_GDIP GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy,
                          GpMatrix** matrix) {
    if (matrix == nullptr) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    MatrixImpl* m = MakeObject<MatrixImpl>();
    if (m == nullptr) return OutOfMemory;
    m->value = Affine{m11, m12, m21, m22, dx, dy};
    *matrix = m;
    return Ok;
}

// Builds the matrix that maps the rectangle's top left, top right and bottom left corners to p[0],
// p[1] and p[2]; the fourth corner follows from these.
QX_GDIP GdipCreateMatrix3(const GpRectF* rect, const GpPointF* p, GpMatrix** matrix) {
    if (rect == nullptr || p == nullptr || matrix == nullptr) return InvalidParameter;
    // Both sizes are divisors below.
    if (rect->Width == 0 || rect->Height == 0) return InvalidParameter;
    const double m11 = (p[1].X - p[0].X) / rect->Width, m12 = (p[1].Y - p[0].Y) / rect->Width;
    const double m21 = (p[2].X - p[0].X) / rect->Height, m22 = (p[2].Y - p[0].Y) / rect->Height;
    const GpStatus status = GdipCreateMatrix(matrix);
    if (status != Ok) return status;
    // The offset is chosen so that the rectangle's own corner lands on p[0]. For a rectangle at
    // (10, 20) sized 100 by 50 and the points (0, 0), (200, 0), (0, 100), both scales are 2 and
    // the offset is (-20, -40); the corner (110, 20) then goes to (200, 0).
    Impl(*matrix)->value = Affine{m11,
                                  m12,
                                  m21,
                                  m22,
                                  p[0].X - m11 * rect->X - m21 * rect->Y,
                                  p[0].Y - m12 * rect->X - m22 * rect->Y}
                               .Stored();
    return Ok;
}

QX_GDIP GdipCloneMatrix(GpMatrix* matrix, GpMatrix** clone) {
    if (matrix == nullptr || clone == nullptr) return InvalidParameter;
    MatrixImpl* m = MakeObject<MatrixImpl>(*Impl(matrix));
    if (m == nullptr) return OutOfMemory;
    *clone = m;
    return Ok;
}

QX_GDIP GdipDeleteMatrix(GpMatrix* matrix) {
    if (matrix == nullptr) return InvalidParameter;
    FreeObject(Impl(matrix));
    return Ok;
}

QX_GDIP GdipSetMatrixElements(GpMatrix* matrix, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx,
                              REAL dy) {
    if (matrix == nullptr) return InvalidParameter;
    Impl(matrix)->value = Affine{m11, m12, m21, m22, dx, dy};
    return Ok;
}

// The caller's array must have room for six values. The elements are held as doubles and are
// narrowed to REAL on the way out.
QX_GDIP GdipGetMatrixElements(const GpMatrix* matrix, REAL* e) {
    if (matrix == nullptr || e == nullptr) return InvalidParameter;
    const Affine& a = Impl(matrix)->value;
    e[0] = static_cast<REAL>(a.m11);
    e[1] = static_cast<REAL>(a.m12);
    e[2] = static_cast<REAL>(a.m21);
    e[3] = static_cast<REAL>(a.m22);
    e[4] = static_cast<REAL>(a.dx);
    e[5] = static_cast<REAL>(a.dy);
    return Ok;
}

QX_GDIP GdipMultiplyMatrix(GpMatrix* matrix, GpMatrix* other, GpMatrixOrder order) {
    // `other` is dereferenced to build the argument, so it has to be tested before Apply gets to
    // test `matrix`.
    if (other == nullptr) return InvalidParameter;
    return Apply(matrix, Impl(other)->value, order);
}

QX_GDIP GdipTranslateMatrix(GpMatrix* matrix, REAL dx, REAL dy, GpMatrixOrder order) {
    return Apply(matrix, Affine::Translation(dx, dy), order);
}

QX_GDIP GdipScaleMatrix(GpMatrix* matrix, REAL sx, REAL sy, GpMatrixOrder order) {
    return Apply(matrix, Affine::Scaling(sx, sy), order);
}

QX_GDIP GdipRotateMatrix(GpMatrix* matrix, REAL angle, GpMatrixOrder order) {
    return Apply(matrix, Affine::Rotation(angle), order);
}

// The y shear goes in the m12 place and the x shear in m21, because x' = x + shearX * y and y' =
// shearY * x + y. With shearX 2 and shearY 0, the point (3, 4) becomes (11, 4).
QX_GDIP GdipShearMatrix(GpMatrix* matrix, REAL shearX, REAL shearY, GpMatrixOrder order) {
    return Apply(matrix, Affine{1, shearY, shearX, 1, 0, 0}, order);
}

QX_GDIP GdipInvertMatrix(GpMatrix* matrix) {
    if (matrix == nullptr) return InvalidParameter;
    const Affine& a = Impl(matrix)->value;
    // A matrix without an inverse is reported and left unchanged.
    if (!a.Invertible()) return InvalidParameter;
    Impl(matrix)->value = a.Inverse().Stored();
    return Ok;
}

// Works in place: each point is calculated in double precision into two locals, so the old X is
// still there when Y is worked out. A count of zero is an error.
QX_GDIP GdipTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count) {
    if (matrix == nullptr || points == nullptr || count <= 0) return InvalidParameter;
    for (INT i = 0; i < count; ++i) {
        double x, y;
        Impl(matrix)->value.Apply(points[i].X, points[i].Y, &x, &y);
        points[i] = GpPointF{static_cast<REAL>(x), static_cast<REAL>(y)};
    }
    return Ok;
}

QX_GDIP GdipTransformMatrixPointsI(GpMatrix* matrix, GpPoint* points, INT count) {
    if (matrix == nullptr || points == nullptr || count <= 0) return InvalidParameter;
    for (INT i = 0; i < count; ++i) {
        double x, y;
        Impl(matrix)->value.Apply(points[i].X, points[i].Y, &x, &y);
        // Rounds to the nearest integer with halves away from zero: 2.5 becomes 3 and -2.5 becomes
        // -3.
        points[i] = GpPoint{static_cast<INT>(std::lround(x)), static_cast<INT>(std::lround(y))};
    }
    return Ok;
}

// Treats the points as directions, so the matrix's offset is left out: a pure translation does not
// change them.
QX_GDIP GdipVectorTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count) {
    if (matrix == nullptr || points == nullptr || count <= 0) return InvalidParameter;
    for (INT i = 0; i < count; ++i) {
        double x, y;
        Impl(matrix)->value.ApplyVector(points[i].X, points[i].Y, &x, &y);
        points[i] = GpPointF{static_cast<REAL>(x), static_cast<REAL>(y)};
    }
    return Ok;
}

QX_GDIP GdipIsMatrixIdentity(const GpMatrix* matrix, BOOL* result) {
    if (matrix == nullptr || result == nullptr) return InvalidParameter;
    *result = Impl(matrix)->value.Stored().IsIdentity() ? TRUE : FALSE;
    return Ok;
}

QX_GDIP GdipIsMatrixInvertible(const GpMatrix* matrix, BOOL* result) {
    if (matrix == nullptr || result == nullptr) return InvalidParameter;
    *result = Impl(matrix)->value.Invertible() ? TRUE : FALSE;
    return Ok;
}

// Compares element by element with no tolerance, but on the Stored() form of both sides, as the
// identity test does, not on the raw doubles.
QX_GDIP GdipIsMatrixEqual(const GpMatrix* matrix, const GpMatrix* other, BOOL* result) {
    if (matrix == nullptr || other == nullptr || result == nullptr) return InvalidParameter;
    const Affine a = Impl(matrix)->value.Stored(), b = Impl(other)->value.Stored();
    *result = a.m11 == b.m11 && a.m12 == b.m12 && a.m21 == b.m21 && a.m22 == b.m22 &&
                      a.dx == b.dx && a.dy == b.dy
                  ? TRUE
                  : FALSE;
    return Ok;
}
