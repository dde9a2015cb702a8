// Rectangle arithmetic of the drawing bodies, on {left, top, right, bottom}.
#pragma once

#include <algorithm>

#include "platform/win32/gdi_types.h"

inline bool IsEmptyRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The common part of two rectangles; empty ones come out with right <= left or bottom <= top.
inline RECT IntersectOf(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

inline bool bTouches(const RECT& a, const RECT& b) {
    return !IsEmptyRect(IntersectOf(a, b));
}
