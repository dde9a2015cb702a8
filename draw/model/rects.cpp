/*
 * Converts between origin-and-size rectangles and the corner rectangles of Windows, and intersects
 * rectangles of both kinds. Integer sums and differences are formed in 64 bits and passed through
 * nClampToInt32, so extreme coordinates saturate instead of wrapping.
 */
#include "draw/model/rects.h"

#include <cmath>

namespace {

// Halves go up: 2.5 gives 3 and -2.5 gives -2.
int32_t nRoundToInt(double v) {
    const double r = std::floor(v + 0.5);
    // Written as a negation so that NaN, which fails every comparison, lands here and gives 0.
    // Both range tests must precede the cast, which is undefined for a value outside the 32-bit
    // range.
    if (!(r > -2147483649.0)) return r != r ? 0 : INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

// right - left without overflow: the difference is clamped to the 32-bit range.
int32_t nSpan(int32_t from, int32_t to) {
    // From -2000000000 to 2000000000 the difference is 4000000000, which becomes 2147483647.
    return nClampToInt32(static_cast<int64_t>(to) - from);
}

}  // namespace

int32_t nClampToInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A clamped corner does not convert back: x 2147483600 with width 100 gives right 2147483647, a
// span of only 47.
RECT CornersOf(const CIntRect& rect) {
    return RECT{rect.x, rect.y, nClampToInt32(int64_t{rect.x} + rect.width),
                nClampToInt32(int64_t{rect.y} + rect.height)};
}

CDblRect* CDblRect::Intersect(CDblRect* out, const CDblRect& other) const {
    const double right = x + width;
    const double bottom = y + height;
    const double otherRight = other.x + other.width;
    const double otherBottom = other.y + other.height;
    // Strict comparisons make rectangles that merely touch give all 0. The edges are in locals
    // before out is written, so out may be either input.
    if (!bIsEmpty() && !other.bIsEmpty() && x < otherRight && other.x < right && y < otherBottom &&
        other.y < bottom) {
        const double left = x > other.x ? x : other.x;
        const double top = y > other.y ? y : other.y;
        const double minRight = right < otherRight ? right : otherRight;
        const double minBottom = bottom < otherBottom ? bottom : otherBottom;
        *out = {left, top, minRight - left, minBottom - top};
    } else {
        *out = {};
    }
    return out;
}

CIntRect::CIntRect(const POINT* origin, int32_t w, int32_t h)
    : x(origin->x), y(origin->y), width(w), height(h) {}

CIntRect::CIntRect(const POINT* origin, const SIZE* size)
    : x(origin->x), y(origin->y), width(size->cx), height(size->cy) {}

CIntRect::CIntRect(const RECT* rect) {
    SetFromRect(rect);
}

void CIntRect::SetFromRect(const RECT* rect) {
    SetFromCorners(rect->left, rect->top, rect->right, rect->bottom);
}

void CIntRect::SetFromCorners(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    x = left;
    y = top;
    width = nSpan(left, right);
    height = nSpan(top, bottom);
}

// Position and size are rounded separately, so the right edge can differ from the rounded one: x
// 0.4 and width 0.4 give 0 and 0, although 0.8 would round to 1.
void CIntRect::SetRounded(const CDblRect* rect) {
    x = nRoundToInt(rect->x);
    y = nRoundToInt(rect->y);
    width = nRoundToInt(rect->width);
    height = nRoundToInt(rect->height);
}

bool bIntersectRect(RECT* out, const RECT* a, const RECT* b) {
    const bool nonEmpty =
        a->left < a->right && a->top < a->bottom && b->left < b->right && b->top < b->bottom;
    if (nonEmpty && a->left < b->right && b->left < a->right && a->top < b->bottom &&
        b->top < a->bottom) {
        // Through locals: out may be one of the inputs.
        const RECT overlap{a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
                           a->right < b->right ? a->right : b->right,
                           a->bottom < b->bottom ? a->bottom : b->bottom};
        *out = overlap;
        return true;
    }
    *out = RECT{0, 0, 0, 0};
    return false;
}

POINT* ZeroPoint(POINT* point) {
    point->x = 0;
    point->y = 0;
    return point;
}
