// The reader of SVG transformation lists: translate, scale, rotate (about a point), skewX,
// skewY and matrix, multiplied onto a running matrix in document order.
#pragma once

class CMatrix;

// Multiplies each accepted function onto *matrix from the right (a 3x3 matrix; callers start
// from the identity). True when at least one function was accepted; a null text is false.
bool bParseTransformList(CMatrix* matrix, const char* text);
// True for a matrix that cannot be drawn through: a zero determinant, or an element or the
// determinant not finite. An element with such a transform is not drawn.
bool bIsSingularSvgTransform(const CMatrix& matrix);
