// The rectangle helpers of the user interface.
#include <algorithm>

#include "platform/win32/user.h"

namespace {

// Reversed rectangles count as empty too, as do those with no width or no height.
bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

QX_PLATFORM_API BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

QX_PLATFORM_API BOOL WINAPI CopyRect(LPRECT dest, const RECT* source) {
    if (dest == nullptr || source == nullptr) return FALSE;
    *dest = *source;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI IsRectEmpty(const RECT* rect) {
    // A null pointer counts as an empty rectangle.
    return rect == nullptr || Empty(*rect) ? TRUE : FALSE;
}

QX_PLATFORM_API BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
    // Null equals nothing, not even another null.
    if (a == nullptr || b == nullptr) return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

QX_PLATFORM_API BOOL WINAPI PtInRect(const RECT* rect, POINT point) {
    if (rect == nullptr) return FALSE;
    // The right and bottom edges are outside: 0 to 10 contains 9 but not 10, so adjoining
    // rectangles share no point.
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}

QX_PLATFORM_API BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    // Negative amounts shrink, and nothing stops the edges from crossing: 10 to 14 with dx -3
    // becomes 13 to 11, which then counts as empty.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
    // Worked out in a local first, so dest may be the same rectangle as a or b. 0 to 10 with 5 to
    // 15 gives 5 to 10; 0 to 10 with 10 to 20 only touch, which gives an empty result and FALSE.
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (Empty(r)) {
        *dest = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
    if (Empty(*a) && Empty(*b)) {
        *dest = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // An empty rectangle is ignored rather than merged, otherwise its coordinates would stretch
    // the result: an empty one at 0, 0 adds nothing to one at 50, 50.
    if (Empty(*a)) {
        *dest = *b;
    } else if (Empty(*b)) {
        *dest = *a;
    } else {
        *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                     std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}
